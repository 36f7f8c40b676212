// A stand-in for libMACDll.so, for the APE writer's tests: it exports every
// entry point the writer binds, starts and finishes fine, but never offers
// room in its buffer.
#include "MACDllApi.h"

namespace {
int compressor;  // the one handle handed out
}

extern "C" {

APE_COMPRESS_HANDLE c_APECompress_Create(int* error_code) {
    *error_code = 0;
    return &compressor;
}
void c_APECompress_Destroy(APE_COMPRESS_HANDLE) {}
int c_APECompress_Start(APE_COMPRESS_HANDLE, const char*, const WAVEFORMATEX*, int, int, const void*, int) {
    return 0;
}
int c_APECompress_AddData(APE_COMPRESS_HANDLE, unsigned char*, int) { return 0; }
int c_APECompress_GetBufferBytesAvailable(APE_COMPRESS_HANDLE) { return 0; }
unsigned char* c_APECompress_LockBuffer(APE_COMPRESS_HANDLE, int* bytes_available) {
    static unsigned char buffer[4];
    *bytes_available = 0;
    return buffer;
}
int c_APECompress_UnlockBuffer(APE_COMPRESS_HANDLE, int, int) { return 0; }
int c_APECompress_Finish(APE_COMPRESS_HANDLE, unsigned char*, int, int) { return 0; }
int c_APECompress_Kill(APE_COMPRESS_HANDLE) { return 0; }
int FillWaveFormatEx(WAVEFORMATEX*, int, int, int) { return 0; }
int GetVersionNumber(void) { return 3990; }
}
