// The catalogue of disc sources: what the CD-ripper library offers as drives,
// and the one place where a disc image is judged fit to be opened.
//
// Sources are numbered from 0 in this order: the physical drives libcdio
// finds, then the CUE/BIN images of the settings file's [Images] section (in
// file order), then the images added during the run. An image is listed by
// the canonical path of its cue sheet, and only once; an image that cannot
// be read is not listed, and its absence moves the later images up.
//
// Not thread-safe: its owner serialises the calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CdioHandles.h"
#include "CueStandIn.h"

// The most tracks a disc (and so a cue sheet) can hold.
inline constexpr int kMaxDiscTracks = 99;

// A disc image opened with libcdio's BIN/CUE driver. When libcdio cannot
// parse the sheet itself, it reads a stand-in of it, which outlives the
// handle (declared first, destroyed last).
struct TOpenedImage {
    std::unique_ptr<TCueStandIn> StandIn;
    TCdioHandle Disc;

    explicit operator bool() const noexcept { return Disc != nullptr; }
};

struct TDiscSource {
    // The device of a physical drive, or the canonical path of an image's cue sheet.
    std::string Path;
    // The opened image; empty for a physical drive, which is opened by its user.
    TOpenedImage Image;

    bool IsImage() const noexcept { return static_cast<bool>(Image); }
};

class TDiscCatalogue {
public:
    // No sources at all.
    TDiscCatalogue() = default;
    // The physical drives, then the images listed in the settings file at
    // `settingsPath` (a missing file lists none).
    explicit TDiscCatalogue(const std::string& settingsPath);

    // Lists the image at `cuePath` after the others and returns its number;
    // an image already listed (by any path to the same file) returns its
    // existing number; -1, listing nothing, when the image cannot be read.
    int32_t AddImage(const std::string& cuePath);

    int32_t Count() const noexcept { return static_cast<int32_t>(sources_.size()); }
    // Source `number`, which must be below Count().
    const TDiscSource& Source(int32_t number) const { return sources_.at(static_cast<std::size_t>(number)); }

private:
    std::vector<TDiscSource> sources_;
};

// The devices of the physical CD drives libcdio finds, in its order.
std::vector<std::string> PhysicalDriveDevices();

// The CUE/BIN image at `cuePath`, opened with libcdio's BIN/CUE driver; empty
// when it is no readable file, when its cue sheet has more tracks than a
// disc holds (libcdio's parser writes past its track table on such a sheet,
// so the sheet never reaches it), or when libcdio finds no tracks in it.
TOpenedImage OpenDiscImage(const std::string& cuePath);

// The .bin that libcdio's BIN/CUE driver reads for `cuePath`: the cue
// sheet's base name with ".bin", whatever its FILE line says.
std::string BinPathOf(const std::string& cuePath);
