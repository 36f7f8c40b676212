// File and folder names that every file system of the chosen reach accepts.
// A preset says how far to go:
//   Linux     only "/" and NUL are replaced (the two bytes no Linux name holds)
//   Portable  also \ : * ? " < > |, control characters and invalid UTF-8;
//             trailing dots and spaces are dropped, and Windows' reserved
//             device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any
//             extension) get a "_" after them: safe on FAT, exFAT, NTFS and
//             Samba shares
//   ASCII     Portable, with Latin letters stripped of their accents and any
//             other non-ASCII character replaced
// Replaced characters become "_". Every name is cut to a byte limit (255 by
// default, the limit of nearly every file system) on a UTF-8 character
// boundary, never inside a character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TSafeNamePreset { Linux, Portable, Ascii };

// "linux", "portable", "ascii" in any letter case.
std::optional<TSafeNamePreset> SafeNamePresetFromName(std::string_view name);
const char* SafeNamePresetName(TSafeNamePreset preset);

constexpr std::size_t kMaxNameBytes = 255;

// `name` as one safe path component of at most `maxBytes` bytes, or nothing
// when it cannot be made one (it is empty once made safe, or "." or "..").
std::optional<std::string> SafeName(std::string_view name, TSafeNamePreset preset, std::size_t maxBytes = kMaxNameBytes);

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// UTF-8 character boundary.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

// Whether names that differ only in letter case are the same file under the
// preset (the file systems the Portable and ASCII presets aim at ignore
// case): the key to compare names by.
std::string NameKey(std::string_view name, TSafeNamePreset preset);
