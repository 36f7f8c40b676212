// A disc image opened from its cue sheet: the sheet, its files opened as
// sources, and the disc they make. Reads any run of the disc's frames, taking
// each from the file that holds it, or silence where the sheet says a gap is
// not in any file.
//
// Not thread-safe: the library serialises the calls to one image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CueLayout.h"
#include "CueSheet.h"
#include "ImageSource.h"

namespace cue {

// The longest disc a table of contents can address: 99:59:74.
constexpr int64_t kMaxDiscFrames = (99 * 60 + 59) * kFramesPerSecond + 74 + 1;

class TImageDisc {
public:
    // Raises CueError for a sheet that cannot be read or a disc longer than a
    // CD, ImageFileError for a file that is missing or unreadable; the
    // message says which and why. A single FILE that is not where the sheet
    // says is looked for under the sheet's own name.
    static std::unique_ptr<TImageDisc> Open(const std::string& cuePath);

    const CueSheet& Sheet() const noexcept { return sheet_; }
    const DiscLayout& Layout() const noexcept { return layout_; }
    // The files as found on disk, in the sheet's order.
    const std::vector<std::string>& FilePaths() const noexcept { return filePaths_; }

    // Reads frames [first, first + count) into `out`; returns how many were
    // read before the first one that could not be.
    int32_t Read(int64_t first, int32_t count, uint8_t* out);

private:
    TImageDisc() = default;

    CueSheet sheet_;
    DiscLayout layout_;
    std::vector<std::string> filePaths_;
    std::vector<std::unique_ptr<TImageSource>> sources_;
};

// Where a sheet's FILE is on disk: beside the sheet when relative; a name
// whose letter case differs (sheets written on Windows), or the same name
// with another audio extension (an image re-encoded to FLAC), is found too.
// Empty when there is no such file.
std::string LocateImageFile(const std::string& cuePath, const std::string& fileName);

}  // namespace cue
