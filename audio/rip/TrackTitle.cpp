#include "rip/TrackTitle.h"

#include <filesystem>

std::optional<std::string> TitleProblem(std::string_view title) {
    const std::string text(title);
    if (text.empty()) return "is empty";
    if (text == "." || text == "..") return "cannot be \"" + text + "\"";
    if (text.find('/') != std::string::npos) return "cannot contain \"/\": \"" + text + "\"";
    if (text.find('\0') != std::string::npos) return "cannot contain a NUL character";
    return std::nullopt;
}

std::string TrackFilePath(const std::string& folder, const std::string& title, const std::string& extension) {
    return (std::filesystem::path(folder) / (title + extension)).string();
}
