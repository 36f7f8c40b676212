#include "ImageDisc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace cue {
namespace {

namespace fs = std::filesystem;

// Cue sheets are a few kilobytes; anything this large is not one.
constexpr std::uintmax_t kMaxSheetBytes = 1u << 20;

std::string ReadSheet(const std::string& cuePath) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(cuePath, error);
    if (error) throw ImageFileError("The cue sheet cannot be read (" + error.message() + ").");
    if (size > kMaxSheetBytes) throw ImageFileError("The file is too large to be a cue sheet.");
    std::ifstream in(cuePath, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        throw ImageFileError("The cue sheet cannot be read.");
    }
    return bytes;
}

// Lower case of ASCII and of the accented Latin-1 capitals (U+00C0 to U+00DE
// but the multiplication sign), enough to match names of Western European
// titles written in other letter case.
std::string Lower(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0xC3 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) text[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        } else {
            text[i] = static_cast<char>(std::tolower(byte));
        }
    }
    return text;
}

// A file in `folder` whose name equals `name` but for letter case, or whose
// stem equals `name`'s stem with one of `extensions`.
std::string FindLike(const fs::path& folder, const fs::path& name) {
    static const char* const extensions[] = {".flac", ".wav", ".ape", ".bin"};
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return {};
    const std::string wanted = Lower(name.filename().string());
    const std::string wantedStem = Lower(name.stem().string());
    std::string sameStem;
    for (const fs::directory_entry& entry : entries) {
        // Only regular files: a device or a pipe could block the reader.
        if (!entry.is_regular_file(error)) continue;
        const std::string found = Lower(entry.path().filename().string());
        if (found == wanted) return entry.path().string();
        const std::string extension = Lower(entry.path().extension().string());
        if (sameStem.empty() && Lower(entry.path().stem().string()) == wantedStem &&
            std::find_if(std::begin(extensions), std::end(extensions),
                         [&](const char* e) { return extension == e; }) != std::end(extensions)) {
            sameStem = entry.path().string();
        }
    }
    return sameStem;
}

std::unique_ptr<TImageSource> OpenSource(const CueSheet& sheet, int file, const std::string& path) {
    switch (sheet.files[file].type) {
    case FileType::Binary: return OpenBinarySource(path, FileSectorSize(sheet, file), false);
    case FileType::Motorola: return OpenBinarySource(path, FileSectorSize(sheet, file), true);
    case FileType::Wave: return OpenAudioFileSource(path);
    case FileType::Aiff:
    case FileType::Mp3: break;
    }
    throw ImageFileError("\"" + path + "\": AIFF and MP3 files cannot be read as disc images.");
}

// The sheet's own name with the FILE's extension, then with each audio
// extension: an image whose files were renamed with the sheet but whose
// FILE line was not.
std::string LocateBesideSheet(const std::string& cuePath, const std::string& fileName) {
    const fs::path stem = fs::path(cuePath).replace_extension();
    const std::string own = fs::path(fileName).extension().string();
    for (const std::string& extension : {own, std::string(".bin"), std::string(".flac"), std::string(".wav"),
                                         std::string(".ape")}) {
        if (extension.empty()) continue;
        const std::string path = LocateImageFile(cuePath, fs::path(stem).concat(extension).filename().string());
        if (!path.empty()) return path;
    }
    return {};
}

}  // namespace

std::string LocateImageFile(const std::string& cuePath, const std::string& fileName) {
    // Sheets written on Windows separate folders with backslashes.
    std::string name = fileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path written(name);
    const fs::path folder = fs::path(cuePath).parent_path();
    const fs::path path = written.is_absolute() ? written : folder / written;
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path.string();
    return FindLike(path.parent_path().empty() ? fs::path(".") : path.parent_path(), path.filename());
}

std::unique_ptr<TImageDisc> TImageDisc::Open(const std::string& cuePath) {
    std::unique_ptr<TImageDisc> disc(new TImageDisc);  // private constructor
    disc->sheet_ = ParseCueSheet(ReadSheet(cuePath));
    std::vector<int64_t> fileFrames;
    for (int i = 0; i < static_cast<int>(disc->sheet_.files.size()); ++i) {
        const std::string& name = disc->sheet_.files[i].name;
        std::string path = LocateImageFile(cuePath, name);
        if (path.empty() && disc->sheet_.files.size() == 1) path = LocateBesideSheet(cuePath, name);
        if (path.empty()) throw ImageFileError("The file \"" + name + "\" of \"" + cuePath + "\" is missing.");
        disc->sources_.push_back(OpenSource(disc->sheet_, i, path));
        fileFrames.push_back(disc->sources_.back()->Frames());
        disc->filePaths_.push_back(path);
    }
    disc->layout_ = LayOutDisc(disc->sheet_, fileFrames);
    if (disc->layout_.leadOut > kMaxDiscFrames) {
        throw CueError(0, "the disc would be " + std::to_string(disc->layout_.leadOut / (60 * kFramesPerSecond)) +
                              " minutes long; a CD holds at most 99:59:74");
    }
    return disc;
}

int32_t TImageDisc::Read(int64_t first, int32_t count, uint8_t* out) {
    int32_t done = 0;
    for (const DiscSegment& segment : layout_.segments) {
        if (done == count) break;
        const int64_t position = first + done;
        if (position < segment.start || position >= segment.start + segment.length) continue;
        const auto run = static_cast<int32_t>(std::min<int64_t>(count - done, segment.start + segment.length - position));
        uint8_t* target = out + static_cast<std::ptrdiff_t>(done) * kFrameBytes;
        if (segment.file < 0) {
            std::memset(target, 0, static_cast<std::size_t>(run) * kFrameBytes);
        } else if (!sources_[segment.file]->Read(segment.fileFrame + (position - segment.start), run, target)) {
            return done;
        }
        done += run;
    }
    return done;
}

}  // namespace cue
