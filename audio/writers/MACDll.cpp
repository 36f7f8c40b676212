#include "writers/MACDll.h"

#include <map>

namespace {

bool ResolveMACDll(const TSharedLibrary& library, TMACDllApi& api) {
    bool ok = true;
    LORVANE_MACDLL_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TMACDllApi>& MACDllBinding() {
    static TLibraryBinding<TMACDllApi> binding(kMACDllLibraryFile, ResolveMACDll);
    return binding;
}

void LoadMACDllLibrary() { MACDllBinding().Load(); }
void UnloadMACDllLibrary() noexcept { MACDllBinding().Unload(); }

std::string APEErrorText(int code) {
    static const std::map<int, const char*> texts = {
        {0, "OK"},
        {1000, "I/O read error"},
        {1001, "I/O write error"},
        {1002, "invalid input file"},
        {1003, "invalid output file"},
        {1004, "input file file too large"},
        {1005, "input file unsupported bit depth"},
        {1006, "input file unsupported sample rate"},
        {1007, "input file unsupported channel count"},
        {1008, "input file too small"},
        {1009, "invalid checksum"},
        {1010, "decompressing frame"},
        {1011, "initializing unmac"},
        {1012, "invalid function parameter"},
        {1013, "unsupported file type"},
        {2000, "insufficient memory"},
        {3000, "loading MAC.dll"},
        {3001, "loading MACinfo.dll"},
        {3002, "loading UnMAC.dll"},
        {4000, "user stopped processing"},
        {4001, "skipped..."},
        {5000, "bad parameter"},
        {6000, "APE compress too much data"},
    };
    const auto found = texts.find(code);
    return found != texts.end() ? found->second : "undefined (" + std::to_string(code) + ")";
}

EAPEException::EAPEException(int code) : std::runtime_error("MACDll error: " + APEErrorText(code)), code_(code) {}

TAPECompress::TAPECompress() {
    handle_ = MACDll().c_APECompress_Create(&errorCode_);
    if (errorCode_ != 0) {
        if (handle_) MACDll().c_APECompress_Destroy(handle_);
        throw EAPEException(errorCode_);
    }
}

TAPECompress::~TAPECompress() {
    if (handle_) MACDll().c_APECompress_Destroy(handle_);
}

int TAPECompress::Start(const std::string& fileName, const WAVEFORMATEX* format, int maxAudioBytes,
                        int compressionLevel, const void* headerData, int headerBytes) {
    return MACDll().c_APECompress_Start(handle_, fileName.c_str(), format, maxAudioBytes,
                                        compressionLevel, headerData, headerBytes);
}

int TAPECompress::Finish(unsigned char* terminatingData, int terminatingBytes, int wavTerminatingBytes) {
    return MACDll().c_APECompress_Finish(handle_, terminatingData, terminatingBytes, wavTerminatingBytes);
}

unsigned char* TAPECompress::LockBuffer(int& bytesAvailable) {
    return MACDll().c_APECompress_LockBuffer(handle_, &bytesAvailable);
}

int TAPECompress::UnlockBuffer(int bytesAdded) {
    return MACDll().c_APECompress_UnlockBuffer(handle_, bytesAdded, 1);
}
