// An extended M3U playlist in UTF-8 (.m3u8) of the files of a rip, in track
// order, each named by its path relative to the playlist's own folder, so
// that the folder can be moved or shared as a whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TPlaylistEntry {
    std::filesystem::path File;
    std::string Title;     // "Artist - Title" or just the title
    int32_t Seconds = -1;  // -1 when unknown
};

// Writes the playlist under a temporary name and renames it into place, so a
// failure never leaves a half-written playlist. Throws EACSException.
void WriteM3u8Playlist(const std::filesystem::path& playlist, const std::vector<TPlaylistEntry>& entries);

// The text of the playlist (what WriteM3u8Playlist writes).
std::string M3u8Text(const std::filesystem::path& folder, const std::vector<TPlaylistEntry>& entries);

// The deepest folder that holds all the files: where the playlist and the
// cover image go.
std::filesystem::path CommonFolder(const std::vector<std::filesystem::path>& files);
