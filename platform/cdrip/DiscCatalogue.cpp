#include "DiscCatalogue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "inifile/IniFile.h"

namespace {

std::string CanonicalPath(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

// Counts the sheet's TRACK commands, stopping at the first one too many.
bool HasTooManyTracks(const std::string& cuePath) {
    std::ifstream cue(cuePath);
    int tracks = 0;
    for (std::string word; cue >> word;) {
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (word == "TRACK" && ++tracks > kMaxDiscTracks) return true;
    }
    return false;
}

}  // namespace

TDiscCatalogue::TDiscCatalogue(const std::string& settingsPath) {
    for (std::string& device : PhysicalDriveDevices()) sources_.push_back({std::move(device), {}});
    const TIniFile settings(settingsPath);
    for (const std::string& key : settings.Keys("Images"))
        if (const auto path = settings.Value("Images", key); path && !path->empty()) AddImage(*path);
}

int32_t TDiscCatalogue::AddImage(const std::string& cuePath) {
    std::string path = CanonicalPath(cuePath);
    const auto listed = std::find_if(sources_.begin(), sources_.end(),
                                     [&](const TDiscSource& source) { return source.IsImage() && source.Path == path; });
    if (listed != sources_.end()) return static_cast<int32_t>(listed - sources_.begin());
    TOpenedImage image = OpenDiscImage(path);
    if (!image) return -1;
    sources_.push_back({std::move(path), std::move(image)});
    return Count() - 1;
}

std::vector<std::string> PhysicalDriveDevices() {
    std::vector<std::string> devices;
    char** list = cdio_get_devices(DRIVER_DEVICE);
    for (char** device = list; device != nullptr && *device != nullptr; ++device) devices.emplace_back(*device);
    cdio_free_device_list(list);
    return devices;
}

TOpenedImage OpenDiscImage(const std::string& cuePath) {
    std::error_code error;
    // A missing file never reaches libcdio, which would warn about it.
    if (!std::filesystem::is_regular_file(cuePath, error) || HasTooManyTracks(cuePath)) return {};
    TOpenedImage image;
    image.StandIn = TCueStandIn::ForSheet(cuePath, BinPathOf(cuePath));
    const std::string parsed = image.StandIn ? image.StandIn->CuePath() : cuePath;
    image.Disc.reset(cdio_open(parsed.c_str(), DRIVER_BINCUE));
    if (!image.Disc || cdio_get_num_tracks(image.Disc.get()) == CDIO_INVALID_TRACK) return {};
    return image;
}

std::string BinPathOf(const std::string& cuePath) {
    const auto dot = cuePath.find_last_of('.');
    const auto slash = cuePath.find_last_of('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? cuePath.substr(0, dot) : cuePath) + ".bin";
}
