// Cover images: told apart by their bytes (JPEG or PNG, the two kinds every
// tag format and player accepts), and measured for the FLAC picture record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "TagValues.h"

// The image as a cover, or nothing when the bytes are neither JPEG nor PNG.
std::optional<TCoverArt> CoverArtFromBytes(std::vector<unsigned char> bytes);

// Reads an image file; throws EACSException when it cannot be read or is
// neither JPEG nor PNG.
TCoverArt LoadCoverArt(const std::filesystem::path& file);

struct TImageSize {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t BitsPerPixel = 0;
};

// From the PNG header or the JPEG frame header; zeros when not found.
TImageSize ImageSize(const TCoverArt& cover);

// "cover.jpg" or "cover.png": the name the image is kept under beside the files.
const char* CoverFileName(const TCoverArt& cover);
