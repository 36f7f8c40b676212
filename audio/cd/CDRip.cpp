#include "cd/CDRip.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "inifile/IniFile.h"

static_assert(sizeof(CR_TOCENTRY) == 8, "a table-of-contents entry is 8 bytes");
static_assert(sizeof(CR_CDROMPARAMS) == 364, "the drive parameter record is 364 bytes");

void TCDRipBinding::TLibraryCloser::operator()(void* handle) const noexcept { dlclose(handle); }

TCDRipBinding::TCDRipBinding(std::string libraryFile, std::unique_ptr<TPlatformFamilyQuery> platform)
    : libraryFile_(std::move(libraryFile)), platform_(std::move(platform)) {}

TCDRipBinding::~TCDRipBinding() { Unload(); }

// A bare library name is looked for beside the executable first, then through
// the system's search, which includes the executable's RPATH (the installed
// library folder).
static void* OpenLibrary(const std::string& file) {
    if (file.find('/') == std::string::npos) {
        const std::string besideProgram = ProgramFolder() + file;
        if (access(besideProgram.c_str(), F_OK) == 0) return dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Entry>
static bool Resolve(void* handle, const char* name, Entry& entry) {
    entry = reinterpret_cast<Entry>(dlsym(handle, name));
    return entry != nullptr;
}

bool TCDRipBinding::ResolveEntries() {
    void* h = handle_.get();
    TCDRipEntries& e = entries_;
    // Every entry is resolved, so that none is left pointing at an old library.
    bool all = true;
    all = Resolve(h, "CR_Init", e.CR_Init) && all;
    all = Resolve(h, "CR_DeInit", e.CR_DeInit) && all;
    all = Resolve(h, "CR_GetNumCDROM", e.CR_GetNumCDROM) && all;
    all = Resolve(h, "CR_SetActiveCDROM", e.CR_SetActiveCDROM) && all;
    all = Resolve(h, "CR_GetCDROMParameters", e.CR_GetCDROMParameters) && all;
    all = Resolve(h, "CR_ReadToc", e.CR_ReadToc) && all;
    all = Resolve(h, "CR_GetNumTocEntries", e.CR_GetNumTocEntries) && all;
    all = Resolve(h, "CR_GetTocEntry", e.CR_GetTocEntry) && all;
    all = Resolve(h, "CR_IsMediaLoaded", e.CR_IsMediaLoaded) && all;
    all = Resolve(h, "CR_IsAudioPlaying", e.CR_IsAudioPlaying) && all;
    all = Resolve(h, "CR_OpenRipper", e.CR_OpenRipper) && all;
    all = Resolve(h, "CR_RipChunk", e.CR_RipChunk) && all;
    all = Resolve(h, "CR_CloseRipper", e.CR_CloseRipper) && all;
    all = Resolve(h, "CR_EjectCD", e.CR_EjectCD) && all;
    all = Resolve(h, "CR_OpenImage", e.CR_OpenImage) && all;
    all = Resolve(h, "CR_GetCdText", e.CR_GetCdText) && all;
    all = Resolve(h, "CR_GetDriveSource", e.CR_GetDriveSource) && all;
    return all;
}

void TCDRipBinding::WriteSettings() {
    // Failing to write the file is not fatal: the library then runs on its defaults.
    WriteProfileString(settingsPath_, "CD-ROM", "nActive", "0");
    switch (platform_->GetPlatformFamily()) {
        case TPlatformFamily::Windows9x: WriteProfileString(settingsPath_, "CD-ROM", "nTransportLayer", "0"); break;
        case TPlatformFamily::WindowsNT: WriteProfileString(settingsPath_, "CD-ROM", "nTransportLayer", "1"); break;
        case TPlatformFamily::None: break;
    }
}

void TCDRipBinding::LoadRipperLibrary(const std::string& folder) {
    if (RipperLoaded()) return;
    handle_.reset(OpenLibrary(libraryFile_));
    if (!handle_) return;
    if (!ResolveEntries()) {
        // A library without every entry point is as good as missing.
        handle_.reset();
        entries_ = {};
        return;
    }
    settingsPath_ = SettingsFolder(folder) + "cdr.ini";
    WriteSettings();
    entries_.CR_Init(settingsPath_.c_str());
    // The program's binding unloads at exit. Registered now, after the
    // library's own static state exists, so that it runs before that state
    // is destroyed.
    if (this == &CDRip()) std::atexit([] { CDRip().Unload(); });
}

void TCDRipBinding::Unload() noexcept {
    if (!handle_) return;
    entries_.CR_DeInit();
    handle_.reset();
    entries_ = {};
}

TCDRipBinding& CDRip() {
    static TCDRipBinding binding;
    return binding;
}

std::string EnsureTrailingBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return EnsureTrailingBackslash(error ? std::filesystem::current_path().string()
                                         : executable.parent_path().string());
}

std::string SettingsFolder(const std::string& programFolder) {
    if (access(programFolder.c_str(), W_OK) == 0) return EnsureTrailingBackslash(programFolder);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
    const std::string folder = EnsureTrailingBackslash(base) + "Bramwick/";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}
