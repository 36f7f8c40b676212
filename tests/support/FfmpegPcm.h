// Decodes an audio file with FFmpeg (the test oracle) to interleaved 16-bit
// little-endian PCM, with frame CRC checking that stops at the first bad frame.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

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
    std::ifstream errors(errorFile);
    result.errors.assign(std::istreambuf_iterator<char>(errors), {});
    ::unlink(errorFile.c_str());
    result.ok = status == 0 && result.errors.empty();
    return result;
}
