// A settings file in the classic "[section]" and "key=value" format.
//
// `SetValue` changes one key and leaves every other line of the file as it
// was (sections, keys, comments, blank lines), the way the Windows
// private-profile calls treat such a file. Section and key names compare
// without regard to ASCII case.
#pragma once

#include <optional>
#include <string>
#include <vector>

class TIniFile {
public:
    // Reads `path`; a missing or unreadable file reads as empty.
    explicit TIniFile(std::string path);

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // The keys of a section, in file order.
    std::vector<std::string> Keys(const std::string& section) const;
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    // Writes the file; returns false when it cannot be written.
    bool Save() const;

    const std::string& Path() const noexcept { return path_; }

private:
    // Index of the section's header line, or npos.
    std::size_t FindSection(const std::string& section) const;
    // One past the section's last line (the next header or the end).
    std::size_t SectionEnd(std::size_t header) const;

    std::string path_;
    std::vector<std::string> lines_;
};

// Sets one key of one section of the file at `path`, creating the file when it
// is absent; returns false when the file cannot be written.
bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);
