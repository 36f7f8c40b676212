// A disc image made for one test, and a CD input reading it through the
// real libcdrip.so, with the program folder (where "cdr.ini" goes) in a
// temporary folder so that no test touches a real configuration.
// Suites that use it link the `discimage` library.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DiscImage.h"
#include "cd/ACS_CDROM.h"
#include "FileBytes.h"

// A fresh folder under the system's temporary folder, removed with its contents.
class TTempFolder {
public:
    TTempFolder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("lorvane-test-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    ~TTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Three short tracks, sectors 0-459, 460-917 and 918-1387: long enough for
// the databases' checks and the offset-finding checksum, quick to rip.
inline discimage::TDiscLayout ThreeShortTracks() {
    using discimage::TSignal;
    return {"", "", {{TSignal::Chords, 460, 0, ""}, {TSignal::Noise, 458, 0, ""}, {TSignal::Chords, 470, 0, ""}}};
}

inline std::vector<char> ReadWholeFile(const std::string& path) {
    return ReadFileBytes<std::vector<char>>(path);
}

class TTestDisc {
public:
    // Writes the image and opens it as the current drive of a new CD input;
    // with `driveText`, a simulated drive's description (NAME.drive) beside
    // it first, so that the image is read through that drive.
    explicit TTestDisc(const discimage::TDiscLayout& layout, const std::string& name = "disc",
                       const std::string& driveText = "")
        : layout_(layout), cuePath_(folder_.File(name + ".cue")) {
        discimage::WriteDiscImage(cuePath_, layout_);
        if (!driveText.empty()) std::ofstream(folder_.File(name + ".drive")) << driveText;
        input_ = std::make_unique<TCDIn>(binding_, folder_.Path());
        drive_ = input_->OpenImage(cuePath_);
        input_->SetCurrentDrive(drive_);
    }
    ~TTestDisc() { input_.reset(); }

    TCDIn& Input() { return *input_; }
    int32_t Drive() const { return drive_; }
    const std::string& CuePath() const { return cuePath_; }
    const TTempFolder& Folder() const { return folder_; }
    const discimage::TDiscLayout& Layout() const { return layout_; }

    // The bytes of a track as the image holds them, from its INDEX 01 to the
    // next track's INDEX 01 (so including that track's pregap).
    std::vector<char> TrackBytes(int32_t track) const {
        const auto starts = discimage::TrackStartSectors(layout_);
        const std::vector<char> bin = ReadWholeFile(discimage::BinPathFor(cuePath_));
        const auto index = static_cast<std::size_t>(track - 1);
        return {bin.begin() + static_cast<std::ptrdiff_t>(starts[index]) * discimage::SectorBytes,
                bin.begin() + static_cast<std::ptrdiff_t>(starts[index + 1]) * discimage::SectorBytes};
    }

    void SelectTracks(int32_t start, int32_t end) {
        input_->SetStartTrack(start);
        input_->SetEndTrack(end);
    }

    // Reads the range the input is set to, through Init, ReadData and Flush.
    std::vector<char> ReadRange(int32_t capacity = 65536) {
        std::vector<char> data, buffer(static_cast<std::size_t>(capacity));
        input_->Init();
        for (int32_t n; (n = input_->ReadData(buffer.data(), capacity)) > 0;)
            data.insert(data.end(), buffer.begin(), buffer.begin() + n);
        input_->Flush();
        return data;
    }

private:
    TTempFolder folder_;
    discimage::TDiscLayout layout_;
    std::string cuePath_;
    TCDRipBinding binding_;
    std::unique_ptr<TCDIn> input_;
    int32_t drive_ = -1;
};
