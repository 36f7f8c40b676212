// ASCII stand-ins for the Latin letters of Latin-1 and Latin Extended-A
// (é → e, ß → ss, Œ → OE, ł → l) and for typographic punctuation (’ → ',
// – → -, … → ...). Other characters have none.
#pragma once

#include <string_view>

// The stand-in for `c`, or an empty view when there is none.
std::string_view AsciiFor(char32_t c);
