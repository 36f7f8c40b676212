// Turns the bytes of a cue sheet into UTF-8 text. Cue sheets come in UTF-8
// (with or without a byte-order mark) and in Latin-1 (Windows rippers of the
// past); nothing in the file says which. A sheet that is valid UTF-8 is read
// as UTF-8, anything else as Latin-1 (every byte is a valid Latin-1 letter,
// and Latin-1 text with accents is almost never valid UTF-8 by accident).
#pragma once

#include <string>
#include <string_view>

namespace cue {

enum class TextEncoding { Utf8, Utf8WithBom, Latin1 };

struct DecodedText {
    std::string utf8;
    TextEncoding encoding;
};

bool IsValidUtf8(std::string_view bytes);
DecodedText DecodeSheetText(std::string_view bytes);

}  // namespace cue
