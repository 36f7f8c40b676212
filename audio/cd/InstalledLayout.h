// Where an installed program finds what it ships and where it keeps what it
// writes. A program counts as installed when "../share/lorvane/" exists
// beside its folder (the package's /usr/bin next to /usr/share/lorvane, or any
// `cmake --install` prefix). An installed program never writes beside
// itself, even when it could (root may write to /usr/bin): its settings go
// to the user's configuration folder. A build tree or a portable copy has no
// such folder and keeps "cdr.ini" beside the executables.
#pragma once

#include <optional>
#include <string>

// The folder of what an installed program ships ("<prefix>/share/lorvane/",
// ending with a separator), or nothing for a program that is not installed.
std::optional<std::string> InstalledDataFolder(const std::string& programFolder);

// The demo discs an installed program ships, within its data folder: the
// demo disc, and a short one scratched, in a simulated drive.
inline constexpr const char* ShippedDemoDisc = "demo-disc/Lorvane Demo Disc.cue";
inline constexpr const char* ShippedScratchedDemoDisc = "demo-disc/Lorvane Demo Disc (scratched).cue";

// First run of an installed program: when the settings file `iniPath` does
// not exist yet, lists the shipped demo discs (those `dataFolder` has) under
// [Images], so that a machine without a CD drive still offers a disc, and
// shows what a damaged one looks like. Once the file exists the user's list
// is left as it is.
void OfferShippedDemoDisc(const std::string& iniPath, const std::string& dataFolder);
