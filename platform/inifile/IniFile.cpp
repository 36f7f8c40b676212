#include "inifile/IniFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// The name of a "[section]" line, or nothing for another line.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string text = Trimmed(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    return Trimmed(text.substr(1, text.size() - 2));
}

// The key of a "key=value" line, or nothing for a comment or another line.
std::optional<std::string> KeyName(const std::string& line) {
    const std::string text = Trimmed(line);
    const auto equals = text.find('=');
    if (text.empty() || text[0] == ';' || text[0] == '#' || equals == std::string::npos) return std::nullopt;
    return Trimmed(text.substr(0, equals));
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::ifstream file(path_);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
    }
}

std::size_t TIniFile::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i]);
        if (name && SameName(*name, section)) return i;
    }
    return std::string::npos;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
}

std::optional<std::string> TIniFile::Value(const std::string& section, const std::string& key) const {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        const auto name = KeyName(lines_[i]);
        if (name && SameName(*name, key)) return Trimmed(lines_[i].substr(lines_[i].find('=') + 1));
    }
    return std::nullopt;
}

std::vector<std::string> TIniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) return keys;
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (auto name = KeyName(lines_[i])) keys.push_back(std::move(*name));
    return keys;
}

void TIniFile::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    const std::string line = key + "=" + value;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        if (!lines_.empty() && !Trimmed(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
        return;
    }
    std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const auto name = KeyName(lines_[i]);
        if (name && SameName(*name, key)) {
            lines_[i] = line;
            return;
        }
    }
    // A new key goes after the section's last non-blank line.
    while (end > header + 1 && Trimmed(lines_[end - 1]).empty()) --end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
}

bool TIniFile::Save() const {
    std::ofstream file(path_, std::ios::trunc);
    for (const std::string& line : lines_) file << line << '\n';
    file.close();
    return static_cast<bool>(file);
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    TIniFile file(path);
    file.SetValue(section, key, value);
    return file.Save();
}
