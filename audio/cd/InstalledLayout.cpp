#include "cd/InstalledLayout.h"

#include <filesystem>

#include "inifile/RegisterImage.h"

std::optional<std::string> InstalledDataFolder(const std::string& programFolder) {
    std::error_code error;
    const std::filesystem::path data =
        (std::filesystem::path(programFolder) / ".." / "share" / "lorvane").lexically_normal();
    if (!std::filesystem::is_directory(data, error)) return std::nullopt;
    return data.string() + "/";
}

void OfferShippedDemoDisc(const std::string& iniPath, const std::string& dataFolder) {
    std::error_code error;
    if (std::filesystem::exists(iniPath, error) || error) return;
    for (const char* disc : {ShippedDemoDisc, ShippedScratchedDemoDisc}) {
        const std::string cuePath = dataFolder + disc;
        // A disc that cannot be listed is only not offered: the program runs on.
        if (std::filesystem::is_regular_file(cuePath, error)) RegisterImage(iniPath, cuePath);
    }
}
