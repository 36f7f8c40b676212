// Opens arbitrary cue sheets with an arbitrary file as drives of the
// CD-ripper library, reads their table of contents, flags and text, and rips
// every track. The file is read as the sheet's FILE line says: raw BIN or
// MOTOROLA sectors, or a WAV, FLAC or APE stream when typed WAVE.
// Input layout: the cue sheet, a NUL byte, then the file's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "Ripper.h"

namespace {

constexpr int32_t kSectorBytes = 2352;
constexpr int32_t kMaxSectorsPerTrack = 2000;  // keeps one input fast

void RipTrack(TRipper& ripper, int32_t first, int32_t end) {
    int32_t bufferSize = 0;
    end = std::min(end, first + kMaxSectorsPerTrack);
    if (end <= first || ripper.OpenRange(bufferSize, first, end) != CR_OK) return;
    if (bufferSize <= 0 || bufferSize % kSectorBytes != 0) std::abort();
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    int64_t delivered = 0;
    for (;;) {
        int32_t bytes = 0;
        if (ripper.RipChunk(buffer.data(), bytes, false) != CR_OK) break;
        if (bytes < 0 || bytes > bufferSize) std::abort();
        if (bytes == 0) break;
        delivered += bytes;
    }
    if (delivered > int64_t{end - first} * kSectorBytes) std::abort();
    ripper.CloseRange();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* separator = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t cueSize = separator ? static_cast<size_t>(separator - data) : size;
    const size_t binOffset = separator ? cueSize + 1 : size;
    const std::string cue = FuzzScratchFile("disc.cue", data, cueSize);
    FuzzScratchFile("disc.bin", data + binOffset, size - binOffset);

    TRipper ripper;
    const int32_t drive = ripper.OpenImage(cue);
    if (drive < 0) return 0;
    ripper.SetActiveDrive(drive);
    if (ripper.ReadToc() != CR_OK) return 0;
    const int32_t tracks = ripper.TocTrackCount();
    for (int32_t item = CR_TEXT_TITLE; item <= CR_TEXT_ISRC; ++item) ripper.CdText(0, item);
    for (int32_t track = 0; track < tracks; ++track) {
        const std::optional<CR_TRACKINFO> info = ripper.TrackInfo(track + 1);
        if (!info || info->PregapSector > ripper.TocEntry(track).StartSector) std::abort();
        ripper.CdText(track + 1, CR_TEXT_TITLE);
        const CR_TOCENTRY entry = ripper.TocEntry(track);
        if (entry.StartSector > ripper.TocEntry(track + 1).StartSector) std::abort();
        if (entry.TrackFlags != CR_AUDIO_TRACK_FLAGS) continue;
        RipTrack(ripper, entry.StartSector, ripper.TocEntry(track + 1).StartSector);
    }
    return 0;
}
