#include "rip/RipCueSheet.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "CueSheetWriter.h"
#include "naming/M3uPlaylist.h"
#include "naming/SafeName.h"
#include "naming/TextFile.h"

namespace fs = std::filesystem;

namespace {

bool IsCatalogueNumber(const std::string& code) {
    return (code.size() == 12 || code.size() == 13) &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The FILE type players and our own reader expect for a ripped file.
cue::FileType FileTypeOf(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3" ? cue::FileType::Mp3 : cue::FileType::Wave;
}

bool Written(const TRipFile& file) {
    std::error_code error;
    return fs::exists(file.FinalPath, error);
}

}  // namespace

TRipDiscStructure ReadDiscStructure(TCDIn& cd) {
    TRipDiscStructure structure;
    structure.Toc = cd.TableOfContents();
    const auto tracks = static_cast<int32_t>(structure.Toc.empty() ? 0 : structure.Toc.size() - 1);
    for (int32_t track = 1; track <= tracks; ++track) {
        structure.Tracks.push_back(cd.TrackInfo(track).value_or(CR_TRACKINFO{}));
        structure.Isrcs.push_back(cd.CdText(track, CR_TEXT_ISRC).value_or(""));
    }
    structure.Catalog = cd.CdText(0, CR_TEXT_UPC_EAN).value_or("");
    return structure;
}

std::string RipCueSheetText(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                            const TDiscTagValues& disc, const fs::path& folder) {
    cue::CueSheet sheet;
    sheet.text.title = disc.Album;
    sheet.text.performer = disc.AlbumArtist;
    if (!disc.Genre.empty()) sheet.remarks["GENRE"] = disc.Genre;
    if (!disc.Date.empty()) sheet.remarks["DATE"] = disc.Date;
    if (IsCatalogueNumber(structure.Catalog)) sheet.catalog = structure.Catalog;
    else if (IsCatalogueNumber(disc.Barcode)) sheet.catalog = disc.Barcode;

    int32_t previousTrack = 0;  // the track whose file the sheet named last
    for (const TRipFile& file : files) {
        const auto index = static_cast<std::size_t>(file.Track - 1);
        if (!Written(file) || file.Track < 1 || index + 1 >= structure.Toc.size()) continue;
        const int32_t start = structure.Toc[index].StartSector;
        const CR_TRACKINFO& info = structure.Tracks[index];
        const int32_t gap = std::max(0, start - info.PregapSector);

        cue::CueTrack track;
        track.number = file.Track;
        track.preEmphasis = info.PreEmphasis != 0;
        track.copyPermitted = info.CopyPermitted != 0;
        track.fourChannel = info.FourChannel != 0;
        track.isrc = structure.Isrcs[index].empty() ? file.Tags.Isrc : structure.Isrcs[index];
        track.text.title = file.Tags.Title.empty() ? file.Title : file.Tags.Title;
        track.text.performer = file.Tags.Artist;
        // The gap was ripped at the end of the previous track's file when that
        // track was ripped; otherwise no file holds it.
        const bool gapInPreviousFile = previousTrack == file.Track - 1 && !sheet.files.empty();
        if (gap > 0 && gapInPreviousFile) {
            const int32_t previousStart = structure.Toc[index - 1].StartSector;
            track.indexes.push_back({0, static_cast<int>(sheet.files.size()) - 1, info.PregapSector - previousStart});
        } else {
            track.pregapFrames = gap;
        }
        const fs::path name = fs::relative(file.FinalPath, folder);
        sheet.files.push_back({(name.empty() ? file.FinalPath.filename() : name).generic_string(),
                               FileTypeOf(file.FinalPath)});
        track.indexes.push_back({1, static_cast<int>(sheet.files.size()) - 1, 0});
        sheet.tracks.push_back(std::move(track));
        previousTrack = file.Track;
    }
    return sheet.tracks.empty() ? std::string() : cue::FormatCueSheet(sheet);
}

void WriteRipCueSheet(const TRipDiscStructure& structure, const std::vector<TRipFile>& files,
                      const TDiscTagValues& disc, const TRipFileChoices& choices) {
    std::vector<fs::path> paths;
    for (const TRipFile& file : files)
        if (Written(file)) paths.push_back(file.FinalPath);
    if (paths.empty()) return;
    const fs::path folder = CommonFolder(paths);
    const std::string text = RipCueSheetText(structure, files, disc, folder);
    if (text.empty()) return;
    const std::optional<std::string> name =
        SafeName(disc.Album.empty() ? std::string("Disc") : disc.Album, choices.SafeNames, kMaxNameBytes - 9);
    const fs::path sheet = folder / ((name ? *name : std::string("Disc")) + ".cue");
    std::error_code error;
    if (choices.Existing != TExistingFilePolicy::Overwrite && fs::exists(sheet, error)) return;
    WriteTextFileWhole(sheet, text, "cue sheet");
}
