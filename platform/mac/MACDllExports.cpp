// The C interface of libMACDll.so: each entry point turns the compressor's
// exceptions into the library's error codes.
#include <cstring>
#include <memory>
#include <new>

#include "ApeCompressor.h"
#include "ApeError.h"
#include "ApeFormat.h"
#include "MACDllApi.h"

namespace {

using ape::TApeCompressor;
using ape::TApeError;

// The handle is the pointer that c_APECompress_Create released.
TApeCompressor* FromHandle(APE_COMPRESS_HANDLE handle) { return static_cast<TApeCompressor*>(handle); }

// Runs `action`; a failure is remembered by the compressor and returned as its code.
template <typename Action>
int Guarded(APE_COMPRESS_HANDLE handle, Action action) {
    TApeCompressor* compressor = FromHandle(handle);
    // A null handle is refused before the action runs, and no failure is recorded.
    if (!compressor) return ERROR_INVALID_FUNCTION_PARAMETER;
    // The code is kept outside the handlers so the failure recording below sees whichever
    // exception was caught.
    int code = ERROR_SUCCESS_APE;
    try {
        action(*compressor);
        return ERROR_SUCCESS_APE;
    } catch (const TApeError& e) {
        code = e.Code();
    } catch (const std::bad_alloc&) {
        code = ERROR_INSUFFICIENT_MEMORY;
    } catch (...) {
        // An exception of any other type is reported as ERROR_BAD_PARAMETER.
        code = ERROR_BAD_PARAMETER;
    }
    // A refused call (a misuse, or audio beyond the announced amount) leaves
    // the compression intact; any other failure ends it.
    if (code != ERROR_INVALID_FUNCTION_PARAMETER && code != ERROR_APE_COMPRESS_TOO_MUCH_DATA)
        compressor->SetFailure(code);
    return code;
}

}  // namespace

extern "C" {

APE_COMPRESS_HANDLE c_APECompress_Create(int* error_code) {
    // Only allocation failure is caught here: the handle is returned null and the code says out of
    // memory.
    try {
        auto compressor = std::make_unique<TApeCompressor>();
        if (error_code) *error_code = ERROR_SUCCESS_APE;
        return compressor.release();  // owned by the caller until c_APECompress_Destroy
    } catch (const std::bad_alloc&) {
        if (error_code) *error_code = ERROR_INSUFFICIENT_MEMORY;
        return nullptr;
    }
}

void c_APECompress_Destroy(APE_COMPRESS_HANDLE handle) {
    // unique_ptr deletes the compressor, and a null handle deletes nothing. The handle must not be
    // used afterwards.
    std::unique_ptr<TApeCompressor> owned(FromHandle(handle));
}

int c_APECompress_Start(APE_COMPRESS_HANDLE handle, const char* output_file,
                        const WAVEFORMATEX* format, int max_audio_bytes, int compression_level,
                        const void* header_data, int header_bytes) {
    // A null file name or format is refused before Guarded runs, so it never reaches SetFailure.
    if (!output_file || !format) return ERROR_INVALID_FUNCTION_PARAMETER;
    return Guarded(handle, [&](TApeCompressor& compressor) {
        std::vector<uint8_t> header;
        // The optional header is copied only when the pointer is non-null and the count is
        // positive; otherwise Start gets an empty vector.
        if (header_data && header_bytes > 0) {
            const auto* bytes = static_cast<const uint8_t*>(header_data);
            header.assign(bytes, bytes + header_bytes);
        }
        compressor.Start(output_file, *format, max_audio_bytes, compression_level,
                         std::move(header));
    });
}

int c_APECompress_AddData(APE_COMPRESS_HANDLE handle, unsigned char* data, int bytes) {
    return Guarded(handle, [&](TApeCompressor& compressor) { compressor.AddData(data, bytes); });
}

int c_APECompress_GetBufferBytesAvailable(APE_COMPRESS_HANDLE handle) {
    // The error code is discarded, so any failure reads as 0 bytes available.
    int available = 0;
    Guarded(handle, [&](TApeCompressor& compressor) { available = compressor.BytesAvailable(); });
    return available;
}

unsigned char* c_APECompress_LockBuffer(APE_COMPRESS_HANDLE handle, int* bytes_available) {
    // On failure, the caller gets a null buffer and 0 available bytes.
    unsigned char* buffer = nullptr;
    int available = 0;
    Guarded(handle,
            [&](TApeCompressor& compressor) { buffer = compressor.LockBuffer(available); });
    if (bytes_available) *bytes_available = available;
    return buffer;
}

int c_APECompress_UnlockBuffer(APE_COMPRESS_HANDLE handle, int bytes_added, int process) {
    return Guarded(handle, [&](TApeCompressor& compressor) {
        // Any nonzero process counts as true.
        compressor.UnlockBuffer(bytes_added, process != 0);
    });
}

int c_APECompress_Finish(APE_COMPRESS_HANDLE handle, unsigned char* terminating_data,
                         int terminating_bytes, int /*wav_terminating_bytes*/) {
    return Guarded(handle, [&](TApeCompressor& compressor) {
        compressor.Finish(terminating_data, terminating_bytes);
    });
}

int c_APECompress_Kill(APE_COMPRESS_HANDLE handle) {
    return Guarded(handle, [](TApeCompressor& compressor) { compressor.Kill(); });
}

int FillWaveFormatEx(WAVEFORMATEX* format, int sample_rate, int bits_per_sample, int channels) {
    if (!format) return ERROR_INVALID_FUNCTION_PARAMETER;
    // Zeroing first leaves every field not set below at 0.
    std::memset(format, 0, sizeof(*format));
    format->wFormatTag = 1;
    format->nChannels = static_cast<uint16_t>(channels);
    format->nSamplesPerSec = static_cast<uint32_t>(sample_rate);
    format->wBitsPerSample = static_cast<uint16_t>(bits_per_sample);
    // Bytes per block, with bits divided by 8 first: 16 bits × 2 channels give 4, and at 44100 Hz
    // that is 176400 bytes per second.
    format->nBlockAlign = static_cast<uint16_t>(bits_per_sample / 8 * channels);
    format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
    return ERROR_SUCCESS_APE;
}

int GetVersionNumber(void) { return ape::kFileVersion; }

}  // extern "C"
