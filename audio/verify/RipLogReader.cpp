#include "verify/RipLogReader.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace verify {
namespace {

uint32_t ParseHex32(const nlohmann::json& value) {
    const std::string text = value.get<std::string>();
    uint32_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, 16);
    if (text.size() != 8 || error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("\"" + text + "\" is not a checksum");
    return result;
}

// A file name never leads out of the log's folder.
void CheckFileName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw std::runtime_error("\"" + name + "\" is not a file name");
}

}  // namespace

RipLogContent ReadRipLogJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    RipLogContent log;
    try {
        const nlohmann::json document = nlohmann::json::parse(in);
        log.program = document.value("program", "");
        log.accurateRipId = document.value("accuraterip_id", "");
        log.readOffset = document.value("read_offset", int64_t{0});
        log.testAndCopy = document.value("test_and_copy", false);
        for (const nlohmann::json& entry : document.at("tracks")) {
            RipLogTrack track;
            track.number = entry.at("number").get<int>();
            track.file = entry.at("file").get<std::string>();
            track.samples = entry.at("samples").get<int64_t>();
            track.crc32 = ParseHex32(entry.at("crc32"));
            track.accurateRipV1 = ParseHex32(entry.at("accuraterip_v1"));
            track.accurateRipV2 = ParseHex32(entry.at("accuraterip_v2"));
            if (entry.contains("file_offset_samples")) track.fileOffset = entry.at("file_offset_samples").get<int64_t>();
            track.fileHoldsTrack = entry.value("file_holds_track", true);
            if (entry.contains("files"))
                for (const nlohmann::json& file : entry.at("files"))
                    if (file.get<std::string>() != track.file) track.otherFiles.push_back(file.get<std::string>());
            CheckFileName(track.file);
            for (const std::string& other : track.otherFiles) CheckFileName(other);
            log.tracks.push_back(std::move(track));
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": not a rip log (" + e.what() + ")");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": not a rip log (" + e.what() + ")");
    }
    return log;
}

int AudioTrackCount(const std::string& accurateRipId) {
    int count = 0;
    const auto [end, error] = std::from_chars(accurateRipId.data(), accurateRipId.data() + accurateRipId.size(), count);
    return error == std::errc() && end != accurateRipId.data() && *end == '-' ? count : 0;
}

}  // namespace verify
