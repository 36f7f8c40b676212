#include "RipFormats.h"

#include <algorithm>
#include <cctype>

#include "CliCommand.h"
#include "writers/ACS_Wave.h"

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string OptionOr(const TRipFormatOptions& options, const std::string& name, const std::string& fallback) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

// The WAV writer as the application sets it up: rewrite, 512-byte ADPCM blocks.
std::unique_ptr<TACSFileOut> MakeWave(const TRipFormatOptions& options) {
    auto writer = std::make_unique<TWaveOut>();
    writer->SetFileMode(foRewrite);
    writer->SetBlockSize(512);
    const std::string type = Lower(OptionOr(options, "wav-type", "pcm"));
    if (type == "pcm")
        writer->SetWavType(wtPCM);
    else if (type == "adpcm")
        writer->SetWavType(wtDVIADPCM);
    else
        throw TCliUsageError("--wav-type takes pcm or adpcm, not \"" + type + "\"");
    return writer;
}

}  // namespace

const std::vector<TRipFormat>& RipFormats() {
    static const std::vector<TRipFormat> formats = {
        {"ape", ".ape", {}, nullptr, nullptr},
        {"wav",
         ".wav",
         {{"wav-type", "pcm|adpcm", "PCM (the default) or IMA ADPCM, 4 bits a sample"}},
         MakeWave,
         nullptr},
        {"ogg", ".ogg", {}, nullptr, nullptr},
        {"flac", ".flac", {}, nullptr, nullptr},
        {"mp3", ".mp3", {}, nullptr, nullptr},
    };
    return formats;
}

const TRipFormat* FindRipFormat(std::string_view name) {
    const std::string wanted = Lower(name);
    for (const TRipFormat& format : RipFormats())
        if (format.Name == wanted) return &format;
    return nullptr;
}
