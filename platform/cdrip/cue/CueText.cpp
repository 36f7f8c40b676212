#include "CueText.h"

namespace cue {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int continuation;
        unsigned minimum;
        unsigned codePoint;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            continuation = 1, minimum = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2, minimum = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3, minimum = 0x10000, codePoint = lead & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= continuation; ++k) {
            if (i + k >= bytes.size()) return false;
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += continuation + 1;
    }
    return true;
}

namespace {

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

}  // namespace

DecodedText DecodeSheetText(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom) {
        bytes.remove_prefix(bom.size());
        // A byte-order mark promises UTF-8; broken bytes after it are still
        // better read as Latin-1 than refused.
        if (IsValidUtf8(bytes)) return {std::string(bytes), TextEncoding::Utf8WithBom};
        return {Latin1ToUtf8(bytes), TextEncoding::Latin1};
    }
    if (IsValidUtf8(bytes)) return {std::string(bytes), TextEncoding::Utf8};
    return {Latin1ToUtf8(bytes), TextEncoding::Latin1};
}

}  // namespace cue
