// Walks UTF-8 text one character at a time, telling malformed bytes apart.
#pragma once

#include <cstddef>
#include <string_view>

struct TUtf8Char {
    char32_t CodePoint = 0;  // meaningless when !Valid
    std::size_t Length = 1;  // bytes the character (or the malformed byte) takes
    bool Valid = false;
};

// The character at the start of `text` (which must not be empty). Overlong
// forms, surrogates and values above U+10FFFF are malformed; a malformed
// sequence counts as one byte.
TUtf8Char DecodeUtf8(std::string_view text);
