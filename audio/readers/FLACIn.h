// TFLACIn: reads a FLAC file with libFLAC's stream decoder (bound at run
// time) as 16-bit PCM. The stream's MD5 signature is checked when the file
// is read from its start to its end without a seek: a mismatch fails the
// last read, so damaged audio is never delivered as complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/FileStream.h"
#include "readers/DecodedFileIn.h"

#include <FLAC/stream_decoder.h>

class TFLACIn final : public TDecodedFileIn {
public:
    TFLACIn();
    ~TFLACIn() override;

protected:
    void OpenFile() override;
    void CloseFile() noexcept override;
    int32_t DecodePiece(std::vector<int16_t>& samples) override;
    void SeekTo(int32_t sample) override;

private:
    struct TDecoderDeleter {
        void operator()(FLAC__StreamDecoder* decoder) const noexcept;
    };
    friend struct TFLACCallbacks;

    void FinishAndCheckMd5();

    std::unique_ptr<FLAC__StreamDecoder, TDecoderDeleter> decoder_;
    std::unique_ptr<TFileStream> file_;
    std::vector<int16_t>* target_ = nullptr;  // where the write callback puts a frame
    int32_t targetFrames_ = 0;
    std::vector<int16_t> afterSeek_;  // what a seek decoded, delivered first
    int32_t afterSeekFrames_ = 0;
    int64_t totalFromStream_ = 0;
    int64_t decoded_ = 0;  // samples decoded since the start or the last seek target
    int streamBits_ = 0;
    int streamChannels_ = 0;
    std::string error_;   // the decoder's error callback's text, if any
    bool md5Pending_ = false;
};
