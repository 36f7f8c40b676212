#include "RipFormats.h"

#include <algorithm>
#include <cctype>

#include "CliCommand.h"
#include "writers/ACS_FLAC.h"
#include "writers/ACS_LAME.h"
#include "writers/ACS_MAC.h"
#include "writers/ACS_Vorbis.h"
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

// The MP3 writer at the bit rate given (br128 by default), as the settings
// page names the bit rates.
std::unique_ptr<TACSFileOut> MakeMP3(const TRipFormatOptions& options) {
    auto writer = std::make_unique<TMP3Out>();
    const std::string name = OptionOr(options, "mp3-bitrate", "br128");
    const auto rate = MP3BitRateFromName(name);
    if (!rate) throw TCliUsageError("--mp3-bitrate takes br8, br16, ... br320, not \"" + name + "\"");
    writer->SetBitRate(*rate);
    return writer;
}

// The ID3 choices of the settings page: the track's title, its number, the album.
void TagMP3Track(TACSFileOut& writer, const TRipFormatOptions& options, const TRipTrackInfo& track) {
    auto& mp3 = static_cast<TMP3Out&>(writer);
    if (options.count("id3-title")) mp3.Id3TagTitle = track.Title;
    if (options.count("id3-track")) mp3.Id3TagTrack = std::to_string(track.Number);
    if (const std::string album = OptionOr(options, "album", ""); !album.empty()) mp3.Id3TagAlbum = album;
}

TVorbisBitRate VorbisBitRateOption(const TRipFormatOptions& options, const std::string& option) {
    const std::string name = OptionOr(options, option, "brAutoSelect");
    const auto rate = VorbisBitRateFromName(name);
    if (!rate) throw TCliUsageError("--" + option + " takes brAutoSelect, br45, ... br499, not \"" + name + "\"");
    return *rate;
}

// The Ogg Vorbis writer with the bounds handed over as the application hands
// its saved ones: through the setters, which keep them only beside a nominal
// rate, so that the file is encoded in quality mode.
std::unique_ptr<TACSFileOut> MakeVorbis(const TRipFormatOptions& options) {
    auto writer = std::make_unique<TVorbisOut>();
    writer->SetFileMode(foRewrite);
    writer->SetMinimumBitrate(VorbisBitRateOption(options, "ogg-min"));
    writer->SetDesiredMaximumBitrate(VorbisBitRateOption(options, "ogg-max"));
    return writer;
}

std::unique_ptr<TACSFileOut> MakeFLAC(const TRipFormatOptions&) { return std::make_unique<TFLACOut>(); }

// The APE writer at the compression level given (2000 by default).
std::unique_ptr<TACSFileOut> MakeAPE(const TRipFormatOptions& options) {
    auto writer = std::make_unique<TMACOut>();
    const std::string level = OptionOr(options, "ape-level", "2000");
    if (level != "1000" && level != "2000" && level != "3000" && level != "4000")
        throw TCliUsageError("--ape-level takes 1000, 2000, 3000 or 4000, not \"" + level + "\"");
    writer->SetCompressionLevel(std::stoi(level));
    return writer;
}

}  // namespace

const std::vector<TRipFormat>& RipFormats() {
    static const std::vector<TRipFormat> formats = {
        {"ape",
         ".ape",
         {{"ape-level", "1000|2000|3000|4000", "compression level: fast, normal (the default), high, extra high"}},
         MakeAPE,
         nullptr},
        {"wav",
         ".wav",
         {{"wav-type", "pcm|adpcm", "PCM (the default) or IMA ADPCM, 4 bits a sample"}},
         MakeWave,
         nullptr},
        {"ogg",
         ".ogg",
         {{"ogg-min", "NAME", "lowest bit rate, brAutoSelect (the default), br45 ... br499"},
          {"ogg-max", "NAME", "highest bit rate, brAutoSelect (the default), br45 ... br499"}},
         MakeVorbis,
         nullptr},
        {"flac", ".flac", {}, MakeFLAC, nullptr},
        {"mp3",
         ".mp3",
         {{"mp3-bitrate", "NAME", "constant bit rate, br8 ... br320 (default br128)"},
          {"id3-title", "", "the track's title as the ID3 title"},
          {"id3-track", "", "the track number as the ID3 track"},
          {"album", "TEXT", "the ID3 album"}},
         MakeMP3,
         TagMP3Track},
    };
    return formats;
}

const TRipFormat* FindRipFormat(std::string_view name) {
    const std::string wanted = Lower(name);
    for (const TRipFormat& format : RipFormats())
        if (format.Name == wanted) return &format;
    return nullptr;
}
