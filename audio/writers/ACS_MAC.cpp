#include "writers/ACS_MAC.h"

#include <algorithm>
#include <cstring>

// The library creates and writes the file itself.
TMACOut::TMACOut() : TACSFileOut(TDestination::Library) {
    if (!MACLoaded()) throw EACSException(MACDllBinding().NotLoadedMessage());
}

TMACOut::~TMACOut() {
    ShutdownWorker();
    ReleaseEncoder();
}

void TMACOut::SetCompressionLevel(int32_t level) noexcept {
    const bool known = level == 1000 || level == 2000 || level == 3000 || level == 4000;
    compressionLevel_ = known ? level : 2000;
}

void TMACOut::StartEncoder() {
    TACSInput& input = *Input();
    compressor_ = std::make_unique<TAPECompress>();
    MACDll().FillWaveFormatEx(&waveFormat_, input.SampleRate(), input.BitsPerSample(), input.Channels());
    const int result = compressor_->Start(FileName, &waveFormat_, maxAudioBytes_, compressionLevel_, nullptr, -1);
    if (result != 0) throw EACSException("Error starting APECompress.\r\n" + APEErrorText(result));
}

void TMACOut::EncodeChunk(int32_t bytes) {
    int32_t position = 0;
    int emptyPasses = 0;
    while (position < bytes) {
        int available = 0;
        unsigned char* target = compressor_->LockBuffer(available);
        const int32_t count = target ? std::clamp(available, 0, bytes - position) : 0;
        if (count > 0) std::memcpy(target, pcm_.data() + position, static_cast<std::size_t>(count));
        position += count;
        if (const int result = compressor_->UnlockBuffer(count); result != 0)
            throw EACSException("APECompress.UnlockBuffer Error: " + std::to_string(result));
        emptyPasses = count > 0 ? 0 : emptyPasses + 1;
        if (emptyPasses >= kMaxEmptyPasses)
            throw EACSException("APECompress.LockBuffer Error: the library offers no room for data.");
    }
}

void TMACOut::FinishEncoder() {
    if (const int result = compressor_->Finish(nullptr, 0, 0); result != 0) throw EAPEException(result);
}
