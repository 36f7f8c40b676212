#include "CoverArt.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pipeline/EACSException.h"

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// Start of image (FF D8) followed by a marker.
bool IsJpeg(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// IHDR is the first chunk: width (4), height (4), bit depth (1), colour type (1).
TImageSize PngSize(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 26) return {};
    const uint32_t depth = bytes[24];
    uint32_t samples = 1;
    switch (bytes[25]) {
        case 2: samples = 3; break;  // RGB
        case 4: samples = 2; break;  // grey + alpha
        case 6: samples = 4; break;  // RGBA
        default: break;              // grey, palette
    }
    return {BigEndian(bytes, 16, 4), BigEndian(bytes, 20, 4), depth * samples};
}

// Walks the marker segments to the first start-of-frame (SOF0…SOF15 except
// DHT C4, JPG C8 and DAC CC): precision (1), height (2), width (2), components (1).
TImageSize JpegSize(const std::vector<unsigned char>& bytes) {
    std::size_t at = 2;
    while (at + 9 < bytes.size()) {
        if (bytes[at] != 0xFF) return {};
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const uint32_t length = BigEndian(bytes, at + 2, 2);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return {BigEndian(bytes, at + 7, 2), BigEndian(bytes, at + 5, 2), bytes[at + 4] * uint32_t{bytes[at + 9]}};
        if (length < 2) return {};
        at += 2 + length;
    }
    return {};
}

}  // namespace

std::optional<TCoverArt> CoverArtFromBytes(std::vector<unsigned char> bytes) {
    if (IsJpeg(bytes)) return TCoverArt{"image/jpeg", std::move(bytes)};
    if (IsPng(bytes)) return TCoverArt{"image/png", std::move(bytes)};
    return std::nullopt;
}

TCoverArt LoadCoverArt(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EACSException("Cannot read the cover image " + file.string() + ".");
    // Read in blocks: a cover may be tens of megabytes.
    std::vector<unsigned char> bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.insert(bytes.end(), block, block + in.gcount());
    if (in.bad()) throw EACSException("Cannot read the cover image " + file.string() + ".");
    std::optional<TCoverArt> cover = CoverArtFromBytes(std::move(bytes));
    if (!cover) throw EACSException("The cover image " + file.string() + " is neither a JPEG nor a PNG file.");
    return std::move(*cover);
}

TImageSize ImageSize(const TCoverArt& cover) {
    if (IsPng(cover.Data)) return PngSize(cover.Data);
    if (IsJpeg(cover.Data)) return JpegSize(cover.Data);
    return {};
}

const char* CoverFileName(const TCoverArt& cover) { return cover.MimeType == "image/png" ? "cover.png" : "cover.jpg"; }
