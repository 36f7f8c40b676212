/* The C interface of libMACDll.so, our Monkey's Audio library: an APE
 * compressor that creates and writes the file itself and is fed through a
 * lock/unlock buffer protocol, and a decompressor that reads a file back as
 * PCM. Every function that returns int returns 0 on success or one of the
 * error codes below. */
#ifndef MACDLL_API_H
#define MACDLL_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MACDLL_EXPORT __attribute__((visibility("default")))

/* The Windows wave format record: 18 bytes, packed, little-endian. */
#pragma pack(push, 1)
typedef struct {
    uint16_t wFormatTag; /* 1: PCM */
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
} WAVEFORMATEX;
#pragma pack(pop)

typedef void* APE_COMPRESS_HANDLE;

enum {
    ERROR_SUCCESS_APE = 0,
    ERROR_IO_READ = 1000,
    ERROR_IO_WRITE = 1001,
    ERROR_INVALID_INPUT_FILE = 1002,
    ERROR_INVALID_OUTPUT_FILE = 1003,
    ERROR_INPUT_FILE_TOO_LARGE = 1004,
    ERROR_INPUT_FILE_UNSUPPORTED_BIT_DEPTH = 1005,
    ERROR_INPUT_FILE_UNSUPPORTED_SAMPLE_RATE = 1006,
    ERROR_INPUT_FILE_UNSUPPORTED_CHANNEL_COUNT = 1007,
    ERROR_INPUT_FILE_TOO_SMALL = 1008,
    ERROR_INVALID_CHECKSUM = 1009,
    ERROR_DECOMPRESSING_FRAME = 1010,
    ERROR_INITIALIZING_UNMAC = 1011,
    ERROR_INVALID_FUNCTION_PARAMETER = 1012,
    ERROR_UNSUPPORTED_FILE_TYPE = 1013,
    ERROR_INSUFFICIENT_MEMORY = 2000,
    ERROR_USER_STOPPED_PROCESSING = 4000,
    ERROR_BAD_PARAMETER = 5000,
    ERROR_APE_COMPRESS_TOO_MUCH_DATA = 6000
};

/* Creates a compressor; *error_code is 0 on success. */
MACDLL_EXPORT APE_COMPRESS_HANDLE c_APECompress_Create(int* error_code);
MACDLL_EXPORT void c_APECompress_Destroy(APE_COMPRESS_HANDLE handle);
/* Creates `output_file` and prepares compression of PCM in `format` at
 * `compression_level` (1000 to 5000). `max_audio_bytes` is the most audio that
 * will be fed, -1 when unknown. With `header_data` NULL and `header_bytes` -1
 * no WAV header is stored and a decoder makes one. */
MACDLL_EXPORT int c_APECompress_Start(APE_COMPRESS_HANDLE handle, const char* output_file,
                                      const WAVEFORMATEX* format, int max_audio_bytes,
                                      int compression_level, const void* header_data,
                                      int header_bytes);
/* Copies and compresses `bytes` bytes of PCM. */
MACDLL_EXPORT int c_APECompress_AddData(APE_COMPRESS_HANDLE handle, unsigned char* data, int bytes);
MACDLL_EXPORT int c_APECompress_GetBufferBytesAvailable(APE_COMPRESS_HANDLE handle);
/* Returns where up to *bytes_available bytes of PCM may be placed (NULL and 0 after a failure). */
MACDLL_EXPORT unsigned char* c_APECompress_LockBuffer(APE_COMPRESS_HANDLE handle,
                                                      int* bytes_available);
/* Takes `bytes_added` bytes placed in the locked buffer; with `process` set,
 * every full frame is compressed and written at once. */
MACDLL_EXPORT int c_APECompress_UnlockBuffer(APE_COMPRESS_HANDLE handle, int bytes_added,
                                             int process);
/* Compresses what is left, appends `terminating_bytes` of terminating data,
 * completes and closes the file. */
MACDLL_EXPORT int c_APECompress_Finish(APE_COMPRESS_HANDLE handle, unsigned char* terminating_data,
                                       int terminating_bytes, int wav_terminating_bytes);
/* Abandons the compression; the output file is left incomplete. */
MACDLL_EXPORT int c_APECompress_Kill(APE_COMPRESS_HANDLE handle);

typedef void* APE_DECOMPRESS_HANDLE;

/* What c_APEDecompress_GetInfo tells. */
enum {
    APE_INFO_FILE_VERSION = 1000,
    APE_INFO_COMPRESSION_LEVEL = 1001,
    APE_INFO_SAMPLE_RATE = 1002,
    APE_INFO_BITS_PER_SAMPLE = 1003,
    APE_INFO_CHANNELS = 1004,
    APE_INFO_BLOCK_ALIGN = 1005,
    APE_INFO_BLOCKS_PER_FRAME = 1006,
    APE_INFO_TOTAL_FRAMES = 1007,
    APE_INFO_TOTAL_BLOCKS = 1008,
    APE_INFO_CURRENT_BLOCK = 1009
};

/* Opens an APE file (version 3990 or later, 16-bit, 1 or 2 channels) and
 * checks its header; NULL with *error_code set when it cannot be read. */
MACDLL_EXPORT APE_DECOMPRESS_HANDLE c_APEDecompress_Create(const char* input_file, int* error_code);
MACDLL_EXPORT void c_APEDecompress_Destroy(APE_DECOMPRESS_HANDLE handle);
/* Decodes up to `blocks` blocks (one sample per channel) of interleaved
 * 16-bit little-endian PCM into `buffer`; *blocks_retrieved is 0 at the end.
 * Each frame's CRC is checked (ERROR_INVALID_CHECKSUM) and, after the last
 * frame of a file read from its start without a seek, the file's MD5. */
MACDLL_EXPORT int c_APEDecompress_GetData(APE_DECOMPRESS_HANDLE handle, char* buffer, int blocks,
                                          int* blocks_retrieved);
/* Positions at `block_offset`, from 0 to the total number of blocks. */
MACDLL_EXPORT int c_APEDecompress_Seek(APE_DECOMPRESS_HANDLE handle, int64_t block_offset);
/* One APE_INFO_* value; -1 for an unknown field or handle. */
MACDLL_EXPORT int64_t c_APEDecompress_GetInfo(APE_DECOMPRESS_HANDLE handle, int field);

MACDLL_EXPORT int FillWaveFormatEx(WAVEFORMATEX* format, int sample_rate, int bits_per_sample,
                                   int channels);
/* The file version this library writes (3990). */
MACDLL_EXPORT int GetVersionNumber(void);

#ifdef __cplusplus
}
#endif

#endif
