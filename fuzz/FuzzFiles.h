// Scratch files for the fuzz targets: one private folder per process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline const std::string& FuzzScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/lorvane-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

inline std::string FuzzScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzScratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    return path;
}
