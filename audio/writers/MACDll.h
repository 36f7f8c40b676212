// Run-time binding of libMACDll.so, our Monkey's Audio library: the
// compressor entry points the APE writer calls, typed from the library's own
// header and resolved by name. Loaded at program start and freed at program end.
//
// TAPECompress owns one compressor handle; EAPEException turns the library's
// error codes into texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "MACDllApi.h"
#include "libraries/SharedLibrary.h"

inline constexpr const char* kMACDllLibraryFile = "libMACDll.so";

#define LORVANE_MACDLL_ENTRY_POINTS(X)                                                              \
    X(c_APECompress_Create) X(c_APECompress_Destroy) X(c_APECompress_Start)                         \
    X(c_APECompress_LockBuffer) X(c_APECompress_UnlockBuffer) X(c_APECompress_Finish)               \
    X(c_APECompress_GetBufferBytesAvailable) X(c_APECompress_AddData) X(c_APECompress_Kill)         \
    X(FillWaveFormatEx) X(GetVersionNumber)

struct TMACDllApi {
    LORVANE_MACDLL_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

TLibraryBinding<TMACDllApi>& MACDllBinding();
inline bool MACLoaded() { return MACDllBinding().Loaded(); }
inline const TMACDllApi& MACDll() { return MACDllBinding().Entries(); }
void LoadMACDllLibrary();
void UnloadMACDllLibrary() noexcept;

// The text of a library error code: "I/O write error", ..., "undefined (N)".
std::string APEErrorText(int code);

// A library error: "MACDll error: " and the code's text.
class EAPEException : public std::runtime_error {
public:
    explicit EAPEException(int code);
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// One compressor of the library. Each operation calls the entry point of the
// same name with the handle. Used by one thread at a time.
class TAPECompress {
public:
    // Throws EAPEException when the library reports an error on creation.
    TAPECompress();
    TAPECompress(const TAPECompress&) = delete;
    TAPECompress& operator=(const TAPECompress&) = delete;
    ~TAPECompress();

    int Start(const std::string& fileName, const WAVEFORMATEX* format, int maxAudioBytes,
              int compressionLevel, const void* headerData, int headerBytes);
    int Finish(unsigned char* terminatingData, int terminatingBytes, int wavTerminatingBytes);
    unsigned char* LockBuffer(int& bytesAvailable);
    // Always asks the library to process what it took.
    int UnlockBuffer(int bytesAdded);

    int ErrorCode() const noexcept { return errorCode_; }

private:
    APE_COMPRESS_HANDLE handle_ = nullptr;
    int errorCode_ = 0;
};
