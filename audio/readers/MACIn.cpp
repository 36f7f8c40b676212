#include "readers/MACIn.h"

#include <algorithm>
#include <climits>

#include "readers/MACDecompress.h"

void TMACIn::THandleDeleter::operator()(void* handle) const noexcept { MACDecompress().c_APEDecompress_Destroy(handle); }

TMACIn::TMACIn() = default;

TMACIn::~TMACIn() { DetachFromHolders(); }

void TMACIn::OpenFile() {
    LoadMACDecompressLibrary();
    if (!MACDecompressLoaded()) Fail(MACDecompressBinding().NotLoadedMessage());
    const TMACDecompressApi& api = MACDecompress();
    int error = 0;
    handle_.reset(api.c_APEDecompress_Create(FileName.c_str(), &error));
    if (!handle_) Fail("MACDll error: " + APEErrorText(error));
    FormatRate = static_cast<int32_t>(api.c_APEDecompress_GetInfo(handle_.get(), APE_INFO_SAMPLE_RATE));
    FormatChannels = static_cast<int32_t>(api.c_APEDecompress_GetInfo(handle_.get(), APE_INFO_CHANNELS));
    TotalSamples = static_cast<int32_t>(
        std::min<int64_t>(api.c_APEDecompress_GetInfo(handle_.get(), APE_INFO_TOTAL_BLOCKS), INT32_MAX));
}

void TMACIn::CloseFile() noexcept { handle_.reset(); }

void TMACIn::SeekTo(int32_t sample) {
    const int error = MACDecompress().c_APEDecompress_Seek(handle_.get(), sample);
    if (error != 0) Fail("MACDll error: " + APEErrorText(error));
}

int32_t TMACIn::DecodePiece(std::vector<int16_t>& samples) {
    constexpr int kBlocks = 4096;
    samples.resize(std::size_t(kBlocks) * FormatChannels);
    int got = 0;
    const int error = MACDecompress().c_APEDecompress_GetData(handle_.get(), reinterpret_cast<char*>(samples.data()),
                                                              kBlocks, &got);
    if (error != 0) Fail("MACDll error: " + APEErrorText(error));
    return got;
}
