// The files behind a disc image, read as runs of disc frames. A cue sheet's
// FILE may be a raw BIN (sectors as the disc holds them, little- or
// big-endian audio), a WAV, or, as people keep their discs today, a FLAC
// or Monkey's Audio file named with the WAVE type. Every source gives whole frames of 2352
// bytes of 16-bit little-endian stereo audio, seekable to any frame.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace cue {

constexpr int kFrameBytes = 2352;
constexpr int kSamplesPerFrame = 588;

class ImageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TImageSource {
public:
    virtual ~TImageSource() = default;
    // Whole frames the file holds.
    virtual int64_t Frames() const = 0;
    // Reads frames [first, first + count) into `out` (count * 2352 bytes);
    // false when the file cannot give them (a read error, a damaged stream).
    virtual bool Read(int64_t first, int32_t count, uint8_t* out) = 0;
};

// A raw file of `sectorSize`-byte sectors. Audio is 2352 bytes a sector;
// `bigEndian` for MOTOROLA files. A sector of another size (a data track's
// 2048 bytes) is delivered as zeros: data is never audio.
std::unique_ptr<TImageSource> OpenBinarySource(const std::string& path, int sectorSize, bool bigEndian);

// A WAVE-type FILE: a RIFF WAV, a FLAC or an APE file, told apart by their
// first bytes. Raises ImageFileError when the file is neither, or is not CD audio.
std::unique_ptr<TImageSource> OpenAudioFileSource(const std::string& path);

}  // namespace cue
