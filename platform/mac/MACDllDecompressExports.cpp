// The decompression entry points of libMACDll.so: each one turns the
// decompressor's exceptions into the library's error codes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ApeDecompressor.h"
#include "ApeError.h"
#include "MACDllApi.h"

namespace {

using ape::TApeDecompressor;

// The handle is the pointer that c_APEDecompress_Create released, so a null handle gives a null
// decompressor.
TApeDecompressor* FromHandle(APE_DECOMPRESS_HANDLE handle) { return static_cast<TApeDecompressor*>(handle); }

// Maps exceptions to codes: a TApeError gives its own code, bad_alloc gives insufficient memory,
// and anything else gives ERROR_DECOMPRESSING_FRAME. It keeps no failure state between calls.
template <typename Action>
int Guarded(Action action) {
    try {
        action();
        return ERROR_SUCCESS_APE;
    } catch (const ape::TApeError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return ERROR_INSUFFICIENT_MEMORY;
    } catch (...) {
        return ERROR_DECOMPRESSING_FRAME;
    }
}

}  // namespace

extern "C" {

APE_DECOMPRESS_HANDLE c_APEDecompress_Create(const char* input_file, int* error_code) {
    // If construction throws, this stays empty, so the caller gets a null handle along with the
    // error code.
    std::unique_ptr<TApeDecompressor> decompressor;
    const int code = Guarded([&] {
        if (!input_file) throw ape::TApeError(ERROR_INVALID_FUNCTION_PARAMETER);
        decompressor = std::make_unique<TApeDecompressor>(input_file);
    });
    // error_code is optional and is written on success as well as failure.
    if (error_code) *error_code = code;
    return decompressor.release();  // owned by the caller until c_APEDecompress_Destroy
}

void c_APEDecompress_Destroy(APE_DECOMPRESS_HANDLE handle) {
    // Deleting through unique_ptr. A null handle deletes nothing.
    std::unique_ptr<TApeDecompressor> owned(FromHandle(handle));
}

int c_APEDecompress_GetData(APE_DECOMPRESS_HANDLE handle, char* buffer, int blocks, int* blocks_retrieved) {
    // Zeroed first, so every early return or thrown failure reports that no blocks were retrieved.
    if (blocks_retrieved) *blocks_retrieved = 0;
    TApeDecompressor* decompressor = FromHandle(handle);
    if (!decompressor || !buffer || blocks < 0) return ERROR_INVALID_FUNCTION_PARAMETER;
    return Guarded([&] {
        // A buffer not aligned for 16-bit samples is filled through a copy.
        int64_t got = 0;
        if (reinterpret_cast<uintptr_t>(buffer) % alignof(int16_t) == 0) {
            got = decompressor->GetData(reinterpret_cast<int16_t*>(buffer), blocks);
        } else {
            const std::size_t channels = decompressor->Header().Channels;
            std::vector<int16_t> aligned(std::size_t(blocks) * channels);
            got = decompressor->GetData(aligned.data(), blocks);
            // Only the blocks GetData reported are copied: 100 stereo blocks come to 100 × 2 × 2 =
            // 400 bytes.
            std::memcpy(buffer, aligned.data(), std::size_t(got) * channels * sizeof(int16_t));
        }
        if (blocks_retrieved) *blocks_retrieved = static_cast<int>(got);
    });
}

int c_APEDecompress_Seek(APE_DECOMPRESS_HANDLE handle, int64_t block_offset) {
    TApeDecompressor* decompressor = FromHandle(handle);
    if (!decompressor) return ERROR_INVALID_FUNCTION_PARAMETER;
    return Guarded([&] { decompressor->Seek(block_offset); });
}

// Gives -1 for a null handle or an unknown field, in the same channel as the real values.
int64_t c_APEDecompress_GetInfo(APE_DECOMPRESS_HANDLE handle, int field) {
    const TApeDecompressor* decompressor = FromHandle(handle);
    if (!decompressor) return -1;
    const ape::TApeFileHeader& h = decompressor->Header();
    switch (field) {
        case APE_INFO_FILE_VERSION: return h.Version;
        case APE_INFO_COMPRESSION_LEVEL: return h.Level;
        case APE_INFO_SAMPLE_RATE: return h.SampleRate;
        case APE_INFO_BITS_PER_SAMPLE: return h.BitsPerSample;
        case APE_INFO_CHANNELS: return h.Channels;
        // Bytes per block: 2 channels of 16 bits give 2 × 2 = 4.
        case APE_INFO_BLOCK_ALIGN: return h.Channels * (h.BitsPerSample / 8);
        case APE_INFO_BLOCKS_PER_FRAME: return h.BlocksPerFrame;
        case APE_INFO_TOTAL_FRAMES: return h.TotalFrames;
        case APE_INFO_TOTAL_BLOCKS: return h.TotalBlocks();
        case APE_INFO_CURRENT_BLOCK: return decompressor->CurrentBlock();
        default: return -1;
    }
}

}  // extern "C"
