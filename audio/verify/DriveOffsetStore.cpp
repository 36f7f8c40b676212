#include "verify/DriveOffsetStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace verify {
namespace {

std::map<std::string, int32_t> ReadStore() {
    std::map<std::string, int32_t> offsets;
    std::ifstream file(DriveOffsetStorePath());
    for (std::string line; std::getline(file, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            std::size_t used = 0;
            const int value = std::stoi(line.substr(0, tab), &used);
            if (used == tab) offsets[line.substr(tab + 1)] = value;
        } catch (const std::exception&) {
            // A damaged line is skipped; the others still count.
        }
    }
    return offsets;
}

}  // namespace

std::string DriveOffsetStorePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string folder = config && *config ? config : std::string(home ? home : ".") + "/.config";
    return folder + "/Bramwick/read-offsets";
}

std::optional<int32_t> StoredReadOffset(const std::string& drive) {
    const auto offsets = ReadStore();
    const auto found = offsets.find(drive);
    if (found == offsets.end()) return std::nullopt;
    return found->second;
}

void StoreReadOffset(const std::string& drive, int32_t offset) {
    if (drive.find('\n') != std::string::npos) throw std::runtime_error("A drive name cannot hold a line break.");
    auto offsets = ReadStore();
    offsets[drive] = offset;
    const std::filesystem::path path = DriveOffsetStorePath();
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream file(temporary, std::ios::trunc);
        for (const auto& [name, value] : offsets) file << value << '\t' << name << '\n';
        file.close();
        if (!file) throw std::runtime_error("The read offsets could not be saved in " + path.string() + ".");
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw std::runtime_error("The read offsets could not be saved in " + path.string() + ".");
}

}  // namespace verify
