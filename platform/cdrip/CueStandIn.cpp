#include "CueStandIn.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

std::string SheetWithoutMark(const std::string& cuePath) {
    std::ifstream sheet(cuePath, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(sheet), std::istreambuf_iterator<char>()};
    return text.starts_with(Utf8Mark) ? text.substr(Utf8Mark.size()) : std::string();
}

// A new folder only this user can enter; empty when none can be made.
std::filesystem::path PrivateFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "lorvane-cue-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

TCueStandIn::~TCueStandIn() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<TCueStandIn> TCueStandIn::ForSheet(const std::string& cuePath, const std::string& binPath) {
    const std::string text = SheetWithoutMark(cuePath);
    if (text.empty()) return nullptr;
    const std::filesystem::path folder = PrivateFolder();
    if (folder.empty()) return nullptr;
    const std::filesystem::path cue = folder / std::filesystem::path(cuePath).filename();
    auto standIn = std::make_unique<TCueStandIn>(folder, cue);

    // libcdio looks for ".bin" beside ".cue" and ".BIN" beside ".CUE".
    const std::string binExtension = cue.extension() == ".CUE" ? ".BIN" : ".bin";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(binPath, error);
    if (!error) std::filesystem::create_symlink(target, folder / cue.stem().concat(binExtension), error);
    std::ofstream out(cue, std::ios::binary);
    out << text;
    out.close();
    return error || !out ? nullptr : std::move(standIn);
}
