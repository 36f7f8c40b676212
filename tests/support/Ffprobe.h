// The command-line oracles of the tests: a shell command's output, and the
// fields that ffprobe reads from an audio file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

// Runs a shell command; returns its standard output, or nothing on failure.
inline std::optional<std::string> Capture(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

// "key=value" lines that ffprobe prints for the given entries, e.g.
// "stream=channels,bit_rate:format_tags=title"; `options` go before them,
// e.g. "-select_streams a:0".
inline std::map<std::string, std::string> Probe(const std::filesystem::path& file, const std::string& entries,
                                                const std::string& options = "") {
    std::map<std::string, std::string> values;
    const auto out = Capture("ffprobe -v error " + options + " -show_entries '" + entries + "' -of default=nw=1 '" +
                             file.string() + "' 2>/dev/null");
    if (!out) return values;
    std::size_t start = 0;
    while (start < out->size()) {
        std::size_t end = out->find('\n', start);
        if (end == std::string::npos) end = out->size();
        const std::string line = out->substr(start, end - start);
        const auto equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}
