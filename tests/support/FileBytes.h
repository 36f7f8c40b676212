// A whole file read in one go. Reading through istreambuf_iterator costs a
// few function calls per byte, which under the sanitizers made reading a
// test's ripped audio slower than ripping it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// The file's bytes in a contiguous container of one-byte elements
// (std::string, std::vector<char>, std::vector<uint8_t>); empty if it cannot be read.
template <class Bytes = std::string>
Bytes ReadFileBytes(const std::filesystem::path& path) {
    Bytes bytes;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return bytes;
    char chunk[1 << 16];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}
