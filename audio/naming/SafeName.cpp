#include "SafeName.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "AsciiFolding.h"
#include "Utf8Chars.h"

namespace {

constexpr char kReplacement = '_';

bool IsWindowsForbidden(char32_t c) {
    return c < 0x20 || c == 0x7F || std::u32string_view(U"\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

// One character of the name as the preset wants it.
void AppendSafe(std::string& out, std::string_view bytes, const TUtf8Char& c, TSafeNamePreset preset) {
    if (c.Valid && (c.CodePoint == '/' || c.CodePoint == 0)) {
        out += kReplacement;
    } else if (preset == TSafeNamePreset::Linux) {
        out.append(bytes);  // any byte but "/" and NUL is a Linux name
    } else if (!c.Valid || IsWindowsForbidden(c.CodePoint)) {
        out += kReplacement;
    } else if (preset == TSafeNamePreset::Ascii && c.CodePoint >= 0x80) {
        const std::string_view folded = AsciiFor(c.CodePoint);
        if (folded.empty()) out += kReplacement;
        else out.append(folded);
    } else {
        out.append(bytes);
    }
}

std::string ReplaceUnsafe(std::string_view name, TSafeNamePreset preset) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const TUtf8Char c = DecodeUtf8(name);
        AppendSafe(out, name.substr(0, c.Length), c, preset);
        name.remove_prefix(c.Length);
    }
    return out;
}

void DropTrailingDotsAndSpaces(std::string& name) {
    const std::size_t end = name.find_last_not_of(". ");
    name.erase(end == std::string::npos ? 0 : end + 1);
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, whatever
// extension follows them.
bool IsWindowsDeviceName(std::string_view stem) {
    const std::string upper = AsciiUpper(stem);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' && upper[3] <= '9';
}

void AvoidDeviceName(std::string& name) {
    const std::size_t stemEnd = std::min(name.find('.'), name.size());
    std::string_view stem(name.data(), stemEnd);
    while (stem.ends_with(' ')) stem.remove_suffix(1);
    if (IsWindowsDeviceName(stem)) name.insert(stem.size(), 1, kReplacement);
}

}  // namespace

std::optional<TSafeNamePreset> SafeNamePresetFromName(std::string_view name) {
    for (const TSafeNamePreset preset : {TSafeNamePreset::Linux, TSafeNamePreset::Portable, TSafeNamePreset::Ascii})
        if (AsciiUpper(name) == AsciiUpper(SafeNamePresetName(preset))) return preset;
    return std::nullopt;
}

const char* SafeNamePresetName(TSafeNamePreset preset) {
    switch (preset) {
        case TSafeNamePreset::Linux: return "linux";
        case TSafeNamePreset::Portable: return "portable";
        case TSafeNamePreset::Ascii: return "ascii";
    }
    return "";
}

std::string_view CutToBytes(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = DecodeUtf8(text.substr(end)).Length;
        if (end + length > maxBytes) break;
        end += length;
    }
    return text.substr(0, end);
}

std::optional<std::string> SafeName(std::string_view name, TSafeNamePreset preset, std::size_t maxBytes) {
    std::string safe = ReplaceUnsafe(name, preset);
    const bool windows = preset != TSafeNamePreset::Linux;
    if (windows) {
        DropTrailingDotsAndSpaces(safe);
        AvoidDeviceName(safe);
    }
    safe = std::string(CutToBytes(safe, maxBytes));
    if (windows) DropTrailingDotsAndSpaces(safe);  // the cut may end on one
    if (safe.empty() || safe == "." || safe == "..") return std::nullopt;
    return safe;
}

std::string NameKey(std::string_view name, TSafeNamePreset preset) {
    if (preset == TSafeNamePreset::Linux) return std::string(name);
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}
