#include "rip/RipLogRepair.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <filesystem>
#include <system_error>

#include "pipeline/EACSException.h"
#include "rip/CtdbRipCheck.h"
#include "rip/RepairedTrackFile.h"
#include "rip/RipFormat.h"
#include "tags/TagWriter.h"
#include "verify/AccurateRipDiscId.h"
#include "verify/AccurateRipMatcher.h"
#include "verify/CtdbReport.h"
#include "verify/ProgramIdentity.h"
#include "verify/RipLogReader.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSamplesPerSector = 588;
constexpr int32_t kChunkBytes = 1 << 16;


// Whether the log's rip is the whole disc in one file (each track then names
// where it begins in it).
bool IsWholeDiscFile(const verify::RipLogContent& log) {
    return std::any_of(log.tracks.begin(), log.tracks.end(),
                       [](const verify::RipLogTrack& track) { return track.fileOffset.has_value(); });
}

void CheckLossless(const std::string& file) {
    const TRipFormat* format = FindRipFormatOfFile(file);
    if (!format || !format->Lossless || !format->Make)
        throw EACSException(file + " is not a lossless file: only lossless files can be repaired in place.");
}

// The log's tracks, when they are the whole disc, each in a lossless file of
// its own or all one after another from the start of one lossless file.
void CheckRepairable(const verify::RipLogContent& log, const std::string& logPath) {
    const int stated = verify::AudioTrackCount(log.accurateRipId);
    const int count = static_cast<int>(log.tracks.size());
    const bool wholeDisc = IsWholeDiscFile(log);
    int64_t fileSample = 0;  // where the next track begins in a whole disc's file
    for (int i = 0; i < count; ++i) {
        const verify::RipLogTrack& track = log.tracks[static_cast<std::size_t>(i)];
        if (track.number != i + 1)
            throw EACSException(logPath + ": the rip does not hold every track from 1 on; only a whole disc can be repaired.");
        if (wholeDisc && (track.file != log.tracks.front().file || track.fileOffset != fileSample))
            throw EACSException(logPath + ": the disc's file (" + log.tracks.front().file +
                                ") holds audio outside its tracks (before track 1, say); it cannot be repaired in place.");
        if (!wholeDisc && !track.fileHoldsTrack)
            throw EACSException(logPath + ": track " + std::to_string(track.number) +
                                " is not in a file of its own; such a rip cannot be repaired in place.");
        if (track.samples % kSamplesPerSector != 0)
            throw EACSException(logPath + ": track " + std::to_string(track.number) + " is not whole sectors long.");
        if (!wholeDisc || i == 0) CheckLossless(track.file);
        fileSample += track.samples;
    }
    if (count == 0 || (stated > 0 && stated != count))
        throw EACSException(logPath + ": the rip does not hold every track of the disc; only a whole disc can be repaired.");
}

// The tracks laid out one after another from sector 0, as the database counts a disc.
verify::CtdbToc TocOf(const verify::RipLogContent& log) {
    verify::CtdbToc toc;
    int32_t sector = 0;
    for (const verify::RipLogTrack& track : log.tracks) {
        toc.tracks.push_back({sector, false});
        sector += static_cast<int32_t>(track.samples / kSamplesPerSector);
    }
    toc.leadout = sector;
    return toc;
}

verify::TrackPlace PlaceOf(std::size_t index, std::size_t count) { return {index == 0, index + 1 == count}; }

// Decodes `path` into `sink` (when given) and returns its checksums.
verify::TrackChecksums ReadBack(const fs::path& path, verify::TrackPlace place, const TPcmSink& sink) {
    TFileReader reader = MakeFileReader(path.string());
    if (!reader.Input) throw EACSException(path.string() + ": files of this kind cannot be read");
    verify::TrackChecksummer sums(place);
    std::vector<uint8_t> buffer(kChunkBytes);
    TACSInput& input = *reader.Input;
    input.Init();
    try {
        for (int32_t read; (read = input.ReadData(buffer.data(), kChunkBytes)) > 0;) {
            sums.Add(buffer.data(), static_cast<std::size_t>(read));
            if (sink) sink(buffer.data(), static_cast<std::size_t>(read));
        }
    } catch (...) {
        input.Flush();
        throw;
    }
    input.Flush();
    return sums.Result();
}

verify::TrackChecksums SpoolChecksums(const TPcmSpool& spool, int64_t first, int64_t bytes, verify::TrackPlace place) {
    verify::TrackChecksummer sums(place);
    std::vector<uint8_t> buffer(kChunkBytes);
    for (int64_t done = 0; done < bytes;) {
        const auto count = static_cast<std::size_t>(std::min<int64_t>(kChunkBytes, bytes - done));
        if (!spool.Read(first + done, buffer.data(), count)) throw EACSException("The repaired audio cannot be read back");
        sums.Add(buffer.data(), count);
        done += static_cast<int64_t>(count);
    }
    return sums.Result();
}

// NAME.EXT → NAME.damaged.EXT
fs::path DamagedPath(const fs::path& path) {
    fs::path damaged = path.parent_path() / path.stem();
    damaged += ".damaged";
    damaged += path.extension();
    return damaged;
}

// Writes the repaired audio over `path`, the old file kept until the new one is read back as `expected`.
void ReplaceFile(const TPcmSpool& spool, const TCtdbRipCheck::TStretch& stretch, const fs::path& path,
                 verify::TrackPlace place, uint32_t expected) {
    const TRipFormat& format = *FindRipFormatOfFile(path.string());
    fs::path part = path;
    part += ".part";
    const fs::path damaged = DamagedPath(path);
    EncodeFromSpool(spool, stretch.first, stretch.bytes, format, TRipSettings{}, part, nullptr);
    std::error_code error;
    try {
        CopyTags(path, part);
    } catch (const EACSException&) {
        fs::remove(part, error);
        throw;
    }
    fs::rename(path, damaged, error);
    if (error) {
        fs::remove(part, error);
        throw EACSException("Cannot keep " + path.string() + " as " + damaged.string() + ": " + error.message());
    }
    fs::rename(part, path, error);
    const bool holdsRepair = !error && ReadBack(path, place, nullptr).crc32 == expected;
    if (!holdsRepair) {
        fs::remove(part, error);
        fs::rename(damaged, path, error);
        throw EACSException(path.string() + " could not be written again from the repaired audio; the old file stays.");
    }
    fs::remove(damaged, error);
}

// Reads each track's own file back into the database's checksums and spool.
std::vector<std::optional<verify::TrackChecksums>> ReadTrackFiles(const fs::path& folder, const verify::RipLogContent& log,
                                                                  const verify::CtdbToc& toc, TCtdbRipCheck& check) {
    const std::size_t count = log.tracks.size();
    std::vector<std::optional<verify::TrackChecksums>> sums;
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t first = toc.tracks[i].start;
        const int32_t end = i + 1 < count ? toc.tracks[i + 1].start : toc.leadout;
        sums.push_back(ReadBack(folder / log.tracks[i].file, PlaceOf(i, count), check.Sink(i, first, {first, end})));
    }
    return sums;
}

// Reads the whole disc's one file back into the database's checksums and
// spool, its stream handed to each track's checksums in turn.
std::vector<std::optional<verify::TrackChecksums>> ReadWholeDiscFile(const fs::path& folder,
                                                                     const verify::RipLogContent& log,
                                                                     const verify::CtdbToc& toc, TCtdbRipCheck& check) {
    const std::size_t count = log.tracks.size();
    std::deque<verify::TrackChecksummer> tracks;  // a checksummer stays where it is made
    for (std::size_t i = 0; i < count; ++i) tracks.emplace_back(PlaceOf(i, count));
    const TPcmSink ctdb = check.Sink(0, 0, {0, toc.leadout});
    std::size_t current = 0;
    int64_t taken = 0;  // bytes of the current track so far
    const TPcmSink split = [&](const uint8_t* data, std::size_t bytes) {
        ctdb(data, bytes);
        while (bytes > 0 && current < count) {
            const auto part = static_cast<std::size_t>(std::min<int64_t>(
                static_cast<int64_t>(bytes), log.tracks[current].samples * 4 - taken));
            tracks[current].Add(data, part);
            data += part;
            bytes -= part;
            taken += static_cast<int64_t>(part);
            if (taken == log.tracks[current].samples * 4) {
                ++current;
                taken = 0;
            }
        }
    };
    const verify::TrackChecksums whole = ReadBack(folder / log.tracks.front().file, PlaceOf(0, 1), split);
    if (whole.samples != int64_t{toc.leadout} * kSamplesPerSector)
        throw EACSException(log.tracks.front().file + " is not as the log states (its length differs); nothing was repaired.");
    std::vector<std::optional<verify::TrackChecksums>> sums;
    for (const verify::TrackChecksummer& track : tracks) sums.push_back(track.Result());
    return sums;
}

// AccurateRip's verdict of each track of `sums` (the disc's audio tracks in
// order), for the disc of the log's `discId`; every one Off when the options
// leave it out, not reachable when the database cannot be asked.
std::vector<verify::TrackVerdict> AccurateRipVerdicts(const std::string& discId,
                                                      const std::vector<std::optional<verify::TrackChecksums>>& sums,
                                                      const verify::VerificationOptions& options) {
    if (!options.accurateRip) return std::vector<verify::TrackVerdict>(sums.size());
    const std::optional<verify::AccurateRipDiscId> id = verify::ParseAccurateRipDiscId(discId);
    verify::AccurateRipLookup lookup;
    if (!id) {
        lookup.reason = "the log names no AccurateRip disc ID";
    } else {
        try {
            lookup = verify::LookUpAccurateRip(*id, options);
        } catch (const std::exception& e) {
            lookup.reason = e.what();
        }
    }
    return verify::MatchTracks(lookup, sums);
}

}  // namespace

TRipLogRepair RepairRipFromLog(const std::string& logPath, const verify::VerificationOptions& options) {
    verify::CheckedRipLog checked;
    try {
        checked = verify::ReadCheckedRipLog(logPath);
    } catch (const std::runtime_error& e) {
        throw EACSException(e.what());
    }
    if (checked.check != verify::LogCheck::Intact)
        throw EACSException(logPath + ": the log has no intact checksum; nothing was repaired.");
    verify::RipLogContent log = checked.content;
    std::sort(log.tracks.begin(), log.tracks.end(),
              [](const verify::RipLogTrack& a, const verify::RipLogTrack& b) { return a.number < b.number; });
    CheckRepairable(log, logPath);
    const fs::path folder = fs::path(logPath).parent_path();
    const verify::CtdbToc toc = TocOf(log);
    TCtdbRipCheck check(toc, options, folder);
    if (!check.On()) throw EACSException("The CUETools database is off, or the disc is too short for it.");
    const std::size_t count = log.tracks.size();
    const bool wholeDisc = IsWholeDiscFile(log);
    // Each track's checksums, as its file holds it.
    std::vector<std::optional<verify::TrackChecksums>> trackSums =
        wholeDisc ? ReadWholeDiscFile(folder, log, toc, check) : ReadTrackFiles(folder, log, toc, check);
    for (std::size_t i = 0; i < count; ++i) {
        verify::RipLogTrack& track = log.tracks[i];
        if (trackSums[i]->samples != track.samples || trackSums[i]->crc32 != track.crc32)
            throw EACSException(track.file + " is not as the log states (track " + std::to_string(track.number) +
                                "'s CRC32 or length differs); nothing was repaired.");
        track.crc32WithoutNulls = trackSums[i]->crc32WithoutNulls;
        track.peak = trackSums[i]->peak;
    }
    check.Finish();
    TRipLogRepair outcome;
    if (!check.Rating()) throw EACSException("The CUETools database could not rate the rip: " + check.Note() + ".");
    const verify::CtdbDiscConfidence& rating = *check.Rating();
    if (rating.status != verify::CtdbDiscConfidence::Status::Accurate &&
        rating.status != verify::CtdbDiscConfidence::Status::Differs) {
        outcome.Message = verify::CtdbDiscLogLine(rating);
        return outcome;
    }
    outcome.Repaired = check.RepairedTracks();
    if (outcome.Repaired.empty()) {
        outcome.Accurate = std::all_of(rating.tracks.begin(), rating.tracks.end(), [](const verify::CtdbTrackConfidence& t) {
            return t.status == verify::CtdbTrackConfidence::Status::Accurate;
        });
        outcome.Message = outcome.Accurate ? "The CUETools database confirms every track; nothing to repair."
                                           : "The rip could not be repaired: " +
                                                 (check.RepairNote().empty() ? std::string("no entry matches it") : check.RepairNote()) + ".";
        return outcome;
    }
    std::vector<std::string> keptLossy;
    if (wholeDisc) {
        // The one file is written again whole; its tracks' sums are taken from the spool below.
        const TCtdbRipCheck::TStretch stretch = *check.Stretch(0);
        const verify::TrackChecksums sums = SpoolChecksums(*check.Spool(), stretch.first, stretch.bytes, PlaceOf(0, 1));
        ReplaceFile(*check.Spool(), stretch, folder / log.tracks.front().file, PlaceOf(0, 1), sums.crc32);
        keptLossy = log.tracks.front().otherFiles;
    }
    for (const int32_t number : outcome.Repaired) {
        const std::size_t i = static_cast<std::size_t>(number - 1);
        verify::RipLogTrack& track = log.tracks[i];
        // The track's own audio in the spool (a whole disc's was read as one stretch).
        const TCtdbRipCheck::TStretch stretch =
            wholeDisc ? TCtdbRipCheck::TStretch{int64_t{toc.tracks[i].start} * CDSectorBytes, track.samples * 4} : *check.Stretch(i);
        const verify::TrackChecksums sums = SpoolChecksums(*check.Spool(), stretch.first, stretch.bytes, PlaceOf(i, count));
        if (!wholeDisc) ReplaceFile(*check.Spool(), stretch, folder / track.file, PlaceOf(i, count), sums.crc32);
        track.crc32 = sums.crc32;
        track.crc32WithoutNulls = sums.crc32WithoutNulls;
        track.accurateRipV1 = sums.accurateRipV1;
        track.accurateRipV2 = sums.accurateRipV2;
        track.peak = sums.peak;
        trackSums[i] = sums;
        // The log does not record a lossy format's encoder settings: its
        // files stay as they are, named, and the log says they were not mended.
        if (!wholeDisc) keptLossy.insert(keptLossy.end(), track.otherFiles.begin(), track.otherFiles.end());
    }
    // AccurateRip is asked again, for the repaired audio.
    const std::vector<verify::TrackVerdict> verdicts = AccurateRipVerdicts(log.accurateRipId, trackSums, options);
    for (std::size_t i = 0; i < count; ++i) {
        verify::RipLogTrack& track = log.tracks[i];
        track.verdict = verdicts[i];
        track.ctdb = check.Track(track.number);
    }
    if (!keptLossy.empty()) {
        std::string names;
        for (const std::string& name : keptLossy) names += (names.empty() ? "" : ", ") + name;
        log.ctdbNote = "not repaired, as the log does not record the settings they were encoded with: " + names +
                       " (they hold the audio as it was read)";
    }
    log.program = verify::ProgramNameAndVersion();
    log.date = verify::RipLogDateNow();
    log.drive = "none (the files of an earlier rip, repaired)";
    log.ctdb = check.Rating();
    log.repairs = fs::path(logPath).filename().string();
    outcome.NewLog = verify::WriteRipLog(log, folder.string(), fs::path(logPath).stem().string() + " (repaired)", false);
    outcome.Message = "Repaired from the CUETools database: " + std::to_string(outcome.Repaired.size()) + " track(s).";
    return outcome;
}
