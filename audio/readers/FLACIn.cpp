#include "readers/FLACIn.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "readers/FLACDecoder.h"

namespace {

// libFLAC's own texts are data symbols, out of reach of a run-time binding.
std::string ErrorText(FLAC__StreamDecoderErrorStatus status) {
    switch (status) {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "damaged FLAC data (lost sync)";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "damaged FLAC data (bad frame header)";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "damaged FLAC data (frame CRC mismatch)";
        default: return "damaged FLAC data (unparseable stream)";
    }
}

}  // namespace

// libFLAC's callbacks: `client` is the TFLACIn.
struct TFLACCallbacks {
    static TFLACIn& In(void* client) { return *static_cast<TFLACIn*>(client); }

    static FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* client) {
        try {
            *bytes = In(client).file_->Read(buffer, *bytes);
        } catch (const std::exception& e) {
            In(client).error_ = e.what();
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    static FLAC__StreamDecoderSeekStatus Seek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client) {
        try {
            In(client).file_->Seek(static_cast<int64_t>(offset));
        } catch (const std::exception&) {
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        }
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }
    static FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client) {
        *offset = static_cast<FLAC__uint64>(In(client).file_->Position());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus Length(const FLAC__StreamDecoder*, FLAC__uint64* length, void* client) {
        *length = static_cast<FLAC__uint64>(In(client).file_->Size());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool Eof(const FLAC__StreamDecoder*, void* client) {
        const TFLACIn& in = In(client);
        return in.file_->Position() >= in.file_->Size();
    }
    static FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const channels[], void* client) {
        TFLACIn& in = In(client);
        const uint32_t blocks = frame->header.blocksize;
        const int count = in.streamChannels_;
        if (int(frame->header.channels) != count || int(frame->header.bits_per_sample) != in.streamBits_) {
            in.error_ = "the FLAC stream changes its format midway";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        std::vector<int16_t>& out = *in.target_;
        const std::size_t base = std::size_t(in.targetFrames_) * count;
        out.resize(base + std::size_t(blocks) * count);
        for (uint32_t i = 0; i < blocks; ++i)
            for (int c = 0; c < count; ++c) out[base + std::size_t(i) * count + c] = static_cast<int16_t>(channels[c][i]);
        in.targetFrames_ += static_cast<int32_t>(blocks);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        TFLACIn& in = In(client);
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        in.streamBits_ = static_cast<int>(info.bits_per_sample);
        in.streamChannels_ = static_cast<int>(info.channels);
        in.FormatRate = static_cast<int32_t>(info.sample_rate);
        in.totalFromStream_ = static_cast<int64_t>(info.total_samples);
    }
    static void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client) {
        TFLACIn& in = In(client);
        if (in.error_.empty()) in.error_ = ErrorText(status);
    }
};

void TFLACIn::TDecoderDeleter::operator()(FLAC__StreamDecoder* decoder) const noexcept {
    FLACDecoder().FLAC__stream_decoder_delete(decoder);
}

TFLACIn::TFLACIn() = default;

TFLACIn::~TFLACIn() { DetachFromHolders(); }

void TFLACIn::OpenFile() {
    LoadFLACDecoderLibrary();
    if (!FLACDecoderLoaded()) Fail(FLACDecoderBinding().NotLoadedMessage());
    const TFLACDecoderApi& api = FLACDecoder();
    file_ = std::make_unique<TFileStream>(FileName, TFileStream::Mode::Read);
    decoder_.reset(api.FLAC__stream_decoder_new());
    if (!decoder_) Fail("the FLAC decoder could not be created");
    error_.clear();
    streamBits_ = streamChannels_ = 0;
    totalFromStream_ = 0;
    decoded_ = 0;
    api.FLAC__stream_decoder_set_md5_checking(decoder_.get(), true);
    if (api.FLAC__stream_decoder_init_stream(decoder_.get(), TFLACCallbacks::Read, TFLACCallbacks::Seek,
                                             TFLACCallbacks::Tell, TFLACCallbacks::Length, TFLACCallbacks::Eof,
                                             TFLACCallbacks::Write, TFLACCallbacks::Metadata, TFLACCallbacks::Error,
                                             this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        Fail("the FLAC decoder could not be started");
    if (!api.FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get()) || streamChannels_ == 0)
        Fail(error_.empty() ? "not a FLAC file" : error_);
    if (streamBits_ != 16) Fail("only 16-bit FLAC files can be read (this one has " + std::to_string(streamBits_) + " bits)");
    if (totalFromStream_ == 0) Fail("the FLAC file does not state its length");
    FormatChannels = streamChannels_;
    TotalSamples = static_cast<int32_t>(std::min<int64_t>(totalFromStream_, INT32_MAX));
    md5Pending_ = true;
}

void TFLACIn::CloseFile() noexcept {
    if (decoder_) FLACDecoder().FLAC__stream_decoder_finish(decoder_.get());
    decoder_.reset();
    file_.reset();
}

void TFLACIn::SeekTo(int32_t sample) {
    // libFLAC stops checking the MD5 once it has sought; seeking to the start
    // restarts from the beginning, where the check is still whole.
    if (sample == 0 && decoded_ == 0 && md5Pending_) return;
    md5Pending_ = false;
    decoded_ = sample;
    // The seek delivers the target's frame from the target on: it is kept
    // for the next piece.
    afterSeek_.clear();
    target_ = &afterSeek_;
    targetFrames_ = 0;
    const bool ok = FLACDecoder().FLAC__stream_decoder_seek_absolute(decoder_.get(), FLAC__uint64(sample));
    target_ = nullptr;
    if (!ok) Fail(error_.empty() ? "seeking failed" : error_);
    afterSeekFrames_ = targetFrames_;
}

int32_t TFLACIn::DecodePiece(std::vector<int16_t>& samples) {
    if (afterSeekFrames_ > 0) {
        samples.swap(afterSeek_);
        decoded_ += std::exchange(afterSeekFrames_, 0);
        return int32_t(samples.size() / FormatChannels);
    }
    const TFLACDecoderApi& api = FLACDecoder();
    samples.clear();
    target_ = &samples;
    targetFrames_ = 0;
    while (targetFrames_ == 0) {
        const bool ok = api.FLAC__stream_decoder_process_single(decoder_.get());
        const FLAC__StreamDecoderState state = api.FLAC__stream_decoder_get_state(decoder_.get());
        if (!ok || !error_.empty()) {
            target_ = nullptr;
            Fail(error_.empty() ? "the FLAC decoder failed (state " + std::to_string(int(state)) + ")" : error_);
        }
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM) break;
    }
    target_ = nullptr;
    decoded_ += targetFrames_;
    // The last sample of a file read whole ends the check, before it is delivered.
    if (md5Pending_ && decoded_ >= totalFromStream_) FinishAndCheckMd5();
    return targetFrames_;
}

// At the end of a file read whole: finish reports a wrong MD5 signature.
void TFLACIn::FinishAndCheckMd5() {
    md5Pending_ = false;
    if (!FLACDecoder().FLAC__stream_decoder_finish(decoder_.get()))
        Fail("the decoded audio does not match the file's MD5 signature");
}
