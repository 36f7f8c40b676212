// Decodes arbitrary bytes as an APE file with our Monkey's Audio decoder,
// then seeks into the middle and decodes again: every outcome must be audio
// or an error code, never a crash, a hang or a huge allocation.
// The decoded amount is capped per input: a few bytes of silent frames can
// legitimately stand for hours of audio, which is work, not a fault.
#include <cstdint>
#include <vector>

#include "FuzzFiles.h"
#include "MACDllApi.h"

namespace {

constexpr int kBlocksPerCall = 4096;
constexpr int64_t kMaxBlocks = 1 << 18;

struct TDecompressor {
    explicit TDecompressor(const std::string& path) : handle(c_APEDecompress_Create(path.c_str(), &error)) {}
    ~TDecompressor() { c_APEDecompress_Destroy(handle); }
    APE_DECOMPRESS_HANDLE handle;
    int error = 0;
};

void DecodeSome(APE_DECOMPRESS_HANDLE handle, std::vector<char>& buffer) {
    for (int64_t total = 0; total < kMaxBlocks;) {
        int got = 0;
        if (c_APEDecompress_GetData(handle, buffer.data(), kBlocksPerCall, &got) != 0 || got == 0) return;
        total += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFile("in.ape", data, size);
    TDecompressor decompressor(path);
    if (!decompressor.handle) return 0;
    std::vector<char> buffer(std::size_t(kBlocksPerCall) * 4);
    DecodeSome(decompressor.handle, buffer);
    const int64_t total = c_APEDecompress_GetInfo(decompressor.handle, APE_INFO_TOTAL_BLOCKS);
    if (c_APEDecompress_Seek(decompressor.handle, total / 2) == 0) DecodeSome(decompressor.handle, buffer);
    return 0;
}
