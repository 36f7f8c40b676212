// Decodes an audio file with FFmpeg (the test oracle) to interleaved 16-bit
// little-endian PCM, with frame CRC checking that stops at the first bad frame.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"

struct TFfmpegResult {
    bool ok = false;      // exit status 0 and nothing on stderr
    std::string errors;   // what FFmpeg printed on stderr
    std::vector<char> pcm;
};

inline TFfmpegResult DecodeWithFfmpeg(const std::string& path) {
    TFfmpegResult result;
    const std::string errorFile = path + ".ffmpeg-errors";
    const std::string command = "ffmpeg -nostdin -v error -err_detect crccheck+explode -i '" + path +
                                "' -f s16le -acodec pcm_s16le - 2>'" + errorFile + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.pcm.insert(result.pcm.end(), buffer, buffer + got);
    const int status = ::pclose(pipe);
    result.errors = ReadFileBytes(errorFile);
    ::unlink(errorFile.c_str());
    result.ok = status == 0 && result.errors.empty();
    return result;
}

// Decodes several files in one FFmpeg process (its start-up dominates short
// decodes): `pcm[i]` is the audio of `paths[i]`, `errors` what FFmpeg printed.
struct TFfmpegBatch {
    bool ok = false;
    std::string errors;
    std::vector<std::vector<char>> pcm;
};

inline TFfmpegBatch DecodeAllWithFfmpeg(const std::vector<std::string>& paths) {
    TFfmpegBatch result;
    if (paths.empty()) return result;
    std::string command = "ffmpeg -nostdin -v error";
    for (const std::string& path : paths) command += " -err_detect crccheck+explode -i '" + path + "'";
    for (std::size_t i = 0; i < paths.size(); ++i)
        command += " -map " + std::to_string(i) + " -f s16le -acodec pcm_s16le -y '" + paths[i] + ".raw'";
    const std::string errorFile = paths.front() + ".ffmpeg-errors";
    command += " 2>'" + errorFile + "'";
    const int status = std::system(command.c_str());
    result.errors = ReadFileBytes(errorFile);
    ::unlink(errorFile.c_str());
    for (const std::string& path : paths) {
        result.pcm.push_back(ReadFileBytes<std::vector<char>>(path + ".raw"));
        ::unlink((path + ".raw").c_str());
    }
    result.ok = status == 0 && result.errors.empty();
    return result;
}
