#include "M3uPlaylist.h"

#include "naming/TextFile.h"

namespace {

// Line breaks would end the entry early.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string M3u8Text(const std::filesystem::path& folder, const std::vector<TPlaylistEntry>& entries) {
    std::string text = "#EXTM3U\n";
    for (const TPlaylistEntry& entry : entries) {
        text += "#EXTINF:" + std::to_string(entry.Seconds) + "," + OneLine(entry.Title) + "\n";
        text += entry.File.lexically_relative(folder).generic_string() + "\n";
    }
    return text;
}

void WriteM3u8Playlist(const std::filesystem::path& playlist, const std::vector<TPlaylistEntry>& entries) {
    WriteTextFileWhole(playlist, M3u8Text(playlist.parent_path(), entries), "playlist");
}

std::filesystem::path CommonFolder(const std::vector<std::filesystem::path>& files) {
    if (files.empty()) return {};
    std::filesystem::path common = files.front().parent_path();
    for (const std::filesystem::path& file : files) {
        const std::filesystem::path folder = file.parent_path();
        std::filesystem::path shared;
        for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common;
}
