// The run-time binding of the CD-ripper library libcdrip.so: loads it, looks
// up its entry points by name, writes its settings file "cdr.ini" and starts
// it; de-initialises and unloads it once at the end.
//
// Thread safety: load and unload from one thread; the entry points may be
// called from any thread (the library serialises them).
#pragma once

#include <memory>
#include <string>

#include "cd/PlatformFamily.h"
#include "cdrip.h"

// One reference per entry point, resolved by name.
struct TCDRipEntries {
    decltype(&::CR_Init) CR_Init = nullptr;
    decltype(&::CR_DeInit) CR_DeInit = nullptr;
    decltype(&::CR_GetNumCDROM) CR_GetNumCDROM = nullptr;
    decltype(&::CR_SetActiveCDROM) CR_SetActiveCDROM = nullptr;
    decltype(&::CR_GetCDROMParameters) CR_GetCDROMParameters = nullptr;
    decltype(&::CR_ReadToc) CR_ReadToc = nullptr;
    decltype(&::CR_GetNumTocEntries) CR_GetNumTocEntries = nullptr;
    decltype(&::CR_GetTocEntry) CR_GetTocEntry = nullptr;
    decltype(&::CR_IsMediaLoaded) CR_IsMediaLoaded = nullptr;
    decltype(&::CR_IsAudioPlaying) CR_IsAudioPlaying = nullptr;
    decltype(&::CR_OpenRipper) CR_OpenRipper = nullptr;
    decltype(&::CR_RipChunk) CR_RipChunk = nullptr;
    decltype(&::CR_CloseRipper) CR_CloseRipper = nullptr;
    decltype(&::CR_EjectCD) CR_EjectCD = nullptr;
    decltype(&::CR_OpenImage) CR_OpenImage = nullptr;
    decltype(&::CR_GetCdText) CR_GetCdText = nullptr;
    decltype(&::CR_GetDriveSource) CR_GetDriveSource = nullptr;
};

class TCDRipBinding {
public:
    // A bare `libraryFile` is loaded from beside the executable, from ../lib,
    // or through the system's library search; one with a "/" by its path.
    explicit TCDRipBinding(std::string libraryFile = "libcdrip.so",
                           std::unique_ptr<TPlatformFamilyQuery> platform = std::make_unique<TSystemPlatformFamily>());
    TCDRipBinding(const TCDRipBinding&) = delete;
    TCDRipBinding& operator=(const TCDRipBinding&) = delete;
    ~TCDRipBinding();

    // Loads the library, writes the settings file in `folder` (or, when that
    // folder cannot be written, in the user's configuration folder) and calls
    // CR_Init. Does nothing when already loaded. A library that cannot be
    // loaded, or lacks an entry point, leaves RipperLoaded false and nothing
    // written or called.
    void LoadRipperLibrary(const std::string& folder);
    // CR_DeInit, then unloading; only when loaded, and only once.
    void Unload() noexcept;

    bool RipperLoaded() const noexcept { return handle_ != nullptr; }
    const TCDRipEntries& Entries() const noexcept { return entries_; }
    // The settings file handed to CR_Init; empty until loaded.
    const std::string& SettingsPath() const noexcept { return settingsPath_; }

private:
    struct TLibraryCloser {
        void operator()(void* handle) const noexcept;
    };

    bool ResolveEntries();
    void WriteSettings();

    std::string libraryFile_;
    std::unique_ptr<TPlatformFamilyQuery> platform_;
    std::unique_ptr<void, TLibraryCloser> handle_;
    TCDRipEntries entries_;
    std::string settingsPath_;
};

// The program's one binding. Once loaded, it is unloaded when the program
// exits, before the library's own state is torn down.
TCDRipBinding& CDRip();

// The folder of the running executable, ending with a separator.
std::string ProgramFolder();
// `folder` with the platform's path separator appended when it does not end in one.
std::string EnsureTrailingBackslash(std::string folder);
// Where "cdr.ini" goes for a program in `programFolder`: that folder when it
// can be written, else $XDG_CONFIG_HOME (default ~/.config) + "/Bramwick/".
std::string SettingsFolder(const std::string& programFolder);
