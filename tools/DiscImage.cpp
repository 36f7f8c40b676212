#include "DiscImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace discimage {
namespace {

constexpr int32_t SamplesPerSector = SectorBytes / 4;  // stereo 16-bit frames
constexpr double SampleRate = 44100.0;
// CD sector addresses count from the 2-second lead-in gap of track 1.
constexpr int32_t AddressOffset = 150;

void PutSample(char* out, int16_t left, int16_t right) {
    const auto l = static_cast<uint16_t>(left), r = static_cast<uint16_t>(right);
    out[0] = static_cast<char>(l & 0xff);
    out[1] = static_cast<char>(l >> 8);
    out[2] = static_cast<char>(r & 0xff);
    out[3] = static_cast<char>(r >> 8);
}

int16_t ToSample(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

double Sine(double frequency, int64_t sample) {
    return std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(sample) / SampleRate);
}

// A counter-based generator: the value of a sample depends only on the track
// and the sample's index, so any stretch of a track can be made on its own.
uint32_t NoiseWord(uint32_t track, uint64_t index) {
    uint64_t x = (static_cast<uint64_t>(track) << 40) ^ (index * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x);
}

double NoteFrequency(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// I - V - vi - IV in a key that moves with the track, two seconds a chord;
// each note swells and decays so the chords sound plucked rather than held.
void ChordSample(int32_t trackNumber, int64_t sample, double& left, double& right) {
    static constexpr std::array<std::array<int, 3>, 4> Progression{{
        {0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}}};
    const int64_t chordLength = static_cast<int64_t>(SampleRate * 2);
    const int key = -9 + ((trackNumber - 1) * 5) % 12;  // C4, F4, A#3, ...
    const auto& chord = Progression[static_cast<std::size_t>((sample / chordLength) % 4)];
    const double t = static_cast<double>(sample % chordLength) / SampleRate;
    const double envelope = std::min(1.0, t / 0.02) * std::exp(-1.6 * t);
    left = right = 0.0;
    for (std::size_t i = 0; i < chord.size(); ++i) {
        const double tone = Sine(NoteFrequency(key + chord[i]), sample);
        // spread the notes a little across the stereo field
        left += tone * (1.0 - 0.25 * static_cast<double>(i));
        right += tone * (0.5 + 0.25 * static_cast<double>(i));
    }
    const double bass = Sine(NoteFrequency(key + chord[0] - 24), sample) * 0.9;
    left = (left + bass) * envelope * 0.16;
    right = (right + bass) * envelope * 0.16;
}

void AudioSample(const TDiscTrack& track, int32_t trackNumber, int64_t sample, char* out) {
    switch (track.Signal) {
        case TSignal::Silence:
        case TSignal::Data:
            PutSample(out, 0, 0);
            return;
        case TSignal::Tone:
            PutSample(out, ToSample(0.5 * Sine(440.0, sample)), ToSample(0.5 * Sine(660.0, sample)));
            return;
        case TSignal::Noise: {
            const uint32_t word = NoiseWord(static_cast<uint32_t>(trackNumber), static_cast<uint64_t>(sample));
            PutSample(out, static_cast<int16_t>(word & 0xffff), static_cast<int16_t>(word >> 16));
            return;
        }
        case TSignal::FullScale: {
            const int16_t value = (sample / 50) % 2 == 0 ? int16_t{32767} : int16_t{-32768};
            PutSample(out, value, static_cast<int16_t>(-1 - value));
            return;
        }
        case TSignal::Chords: {
            double left = 0, right = 0;
            ChordSample(trackNumber, sample, left, right);
            PutSample(out, ToSample(left), ToSample(right));
            return;
        }
    }
}

uint8_t ToBcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | (value % 10)); }

// MODE1/2352: 12 sync bytes, a 3-byte BCD address, the mode byte, 2048 bytes
// of user data, then 288 bytes of EDC/ECC (left zero: nothing here checks it).
void DataSector(int32_t trackNumber, int32_t sectorInTrack, int32_t discSector, char* out) {
    std::memset(out, 0, SectorBytes);
    std::memset(out + 1, 0xff, 10);
    const int32_t address = discSector + AddressOffset;
    out[12] = static_cast<char>(ToBcd(address / (60 * SectorsPerSecond)));
    out[13] = static_cast<char>(ToBcd(address / SectorsPerSecond % 60));
    out[14] = static_cast<char>(ToBcd(address % SectorsPerSecond));
    out[15] = 1;
    for (int32_t i = 0; i < 2048; i += 4) {
        const uint32_t word = NoiseWord(static_cast<uint32_t>(trackNumber),
                                        static_cast<uint64_t>(sectorInTrack) * 512 + static_cast<uint64_t>(i / 4));
        std::memcpy(out + 16 + i, &word, 4);
    }
}

std::string Msf(int32_t sector) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / (60 * SectorsPerSecond),
                  sector / SectorsPerSecond % 60, sector % SectorsPerSecond);
    return text;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const std::string& text) {
    std::string clean;
    for (char c : text) clean += c == '"' ? '\'' : c;
    return '"' + clean + '"';
}

std::string CueSheet(const TDiscLayout& disc, const std::string& binName) {
    std::string cue;
    if (!disc.Performer.empty()) cue += "PERFORMER " + Quoted(disc.Performer) + "\n";
    if (!disc.Title.empty()) cue += "TITLE " + Quoted(disc.Title) + "\n";
    cue += "FILE " + Quoted(binName) + " BINARY\n";
    int32_t sector = 0;
    for (std::size_t i = 0; i < disc.Tracks.size(); ++i) {
        const TDiscTrack& track = disc.Tracks[i];
        char header[64];
        std::snprintf(header, sizeof header, "  TRACK %02zu %s\n", i + 1,
                      track.Signal == TSignal::Data ? "MODE1/2352" : "AUDIO");
        cue += header;
        if (!track.Title.empty()) cue += "    TITLE " + Quoted(track.Title) + "\n";
        if (track.PreEmphasis) cue += "    FLAGS PRE\n";
        if (track.PregapSectors > 0) cue += "    INDEX 00 " + Msf(sector) + "\n";
        sector += track.PregapSectors;
        cue += "    INDEX 01 " + Msf(sector) + "\n";
        sector += track.Sectors;
    }
    return cue;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw std::runtime_error("Cannot write " + path);
}

void WriteBin(const std::string& path, const TDiscLayout& disc) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::vector<char> sector(SectorBytes);
    int32_t discSector = 0;
    for (std::size_t i = 0; i < disc.Tracks.size() && file; ++i) {
        const TDiscTrack& track = disc.Tracks[i];
        std::vector<char> gap(static_cast<std::size_t>(track.PregapSectors) * SectorBytes, 0);
        SynthesisePregap(track, static_cast<int32_t>(i + 1), 0, track.PregapSectors, gap.data());
        file.write(gap.data(), static_cast<std::streamsize>(gap.size()));
        discSector += track.PregapSectors;
        for (int32_t s = 0; s < track.Sectors && file; ++s, ++discSector) {
            SynthesiseSectors(track, static_cast<int32_t>(i + 1), s, 1, discSector, sector.data());
            file.write(sector.data(), SectorBytes);
        }
    }
    file.close();
    if (!file) throw std::runtime_error("Cannot write " + path);
}

}  // namespace

std::string BinPathFor(const std::string& cuePath) {
    const auto dot = cuePath.find_last_of('.');
    const auto slash = cuePath.find_last_of('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? cuePath.substr(0, dot) : cuePath) + ".bin";
}

std::vector<int32_t> TrackStartSectors(const TDiscLayout& disc) {
    std::vector<int32_t> starts;
    int32_t sector = 0;
    for (const TDiscTrack& track : disc.Tracks) {
        sector += track.PregapSectors;
        starts.push_back(sector);
        sector += track.Sectors;
    }
    starts.push_back(sector);
    return starts;
}

void SynthesiseSectors(const TDiscTrack& track, int32_t trackNumber, int32_t first, int32_t count,
                       int32_t discSector, char* out) {
    for (int32_t s = 0; s < count; ++s, out += SectorBytes) {
        if (track.Signal == TSignal::Data) {
            DataSector(trackNumber, first + s, discSector + s, out);
            continue;
        }
        const int64_t firstSample = static_cast<int64_t>(first + s) * SamplesPerSector;
        for (int32_t i = 0; i < SamplesPerSector; ++i) AudioSample(track, trackNumber, firstSample + i, out + 4 * i);
    }
}

void SynthesisePregap(const TDiscTrack& track, int32_t trackNumber, int32_t first, int32_t count, char* out) {
    TDiscTrack gap;
    gap.Signal = track.PregapSignal;
    gap.Sectors = track.PregapSectors;
    // Seeded apart from the track, so that a gap in the wrong place shows.
    SynthesiseSectors(gap, trackNumber + 100, first, count, 0, out);
}

TSignal SignalFromName(const std::string& name) {
    static const std::array<std::pair<const char*, TSignal>, 6> Names{{
        {"silence", TSignal::Silence}, {"tone", TSignal::Tone}, {"noise", TSignal::Noise},
        {"fullscale", TSignal::FullScale}, {"chords", TSignal::Chords}, {"data", TSignal::Data}}};
    for (const auto& [text, signal] : Names)
        if (name == text) return signal;
    throw std::invalid_argument("unknown signal \"" + name + "\"");
}

void WriteDiscImage(const std::string& cuePath, const TDiscLayout& disc) {
    const std::string binPath = BinPathFor(cuePath);
    WriteBin(binPath, disc);
    WriteFile(cuePath, CueSheet(disc, BaseName(binPath)));
}

}  // namespace discimage
