#include "rip/RipLogRepair.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "pipeline/EACSException.h"
#include "rip/CtdbRipCheck.h"
#include "rip/RepairedTrackFile.h"
#include "rip/RipFormat.h"
#include "tags/TagWriter.h"
#include "verify/CtdbReport.h"
#include "verify/ProgramIdentity.h"
#include "verify/RipLogReader.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSamplesPerSector = 588;
constexpr int32_t kChunkBytes = 1 << 16;


// The log's tracks, when they are the whole disc, each in a lossless file of its own.
void CheckRepairable(const verify::RipLogContent& log, const std::string& logPath) {
    const int stated = verify::AudioTrackCount(log.accurateRipId);
    const int count = static_cast<int>(log.tracks.size());
    for (int i = 0; i < count; ++i) {
        const verify::RipLogTrack& track = log.tracks[static_cast<std::size_t>(i)];
        if (track.number != i + 1)
            throw EACSException(logPath + ": the rip does not hold every track from 1 on; only a whole disc can be repaired.");
        if (track.fileOffset || !track.fileHoldsTrack)
            throw EACSException(logPath + ": track " + std::to_string(track.number) +
                                " is not in a file of its own; such a rip cannot be repaired in place.");
        if (track.samples % kSamplesPerSector != 0)
            throw EACSException(logPath + ": track " + std::to_string(track.number) + " is not whole sectors long.");
        const TRipFormat* format = FindRipFormatOfFile(track.file);
        if (!format || !format->Lossless || !format->Make)
            throw EACSException(track.file + " is not a lossless file: only lossless files can be repaired in place.");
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
    for (std::size_t i = 0; i < count; ++i) {
        verify::RipLogTrack& track = log.tracks[i];
        const int32_t first = toc.tracks[i].start;
        const int32_t end = i + 1 < count ? toc.tracks[i + 1].start : toc.leadout;
        const verify::TrackChecksums sums = ReadBack(folder / track.file, PlaceOf(i, count), check.Sink(i, first, {first, end}));
        if (sums.samples != track.samples || sums.crc32 != track.crc32)
            throw EACSException(track.file + " is not as the log states (its CRC32 or length differs); nothing was repaired.");
        track.crc32WithoutNulls = sums.crc32WithoutNulls;
        track.peak = sums.peak;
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
    for (const int32_t number : outcome.Repaired) {
        const std::size_t i = static_cast<std::size_t>(number - 1);
        verify::RipLogTrack& track = log.tracks[i];
        const TCtdbRipCheck::TStretch stretch = *check.Stretch(i);
        const verify::TrackChecksums sums = SpoolChecksums(*check.Spool(), stretch.first, stretch.bytes, PlaceOf(i, count));
        ReplaceFile(*check.Spool(), stretch, folder / track.file, PlaceOf(i, count), sums.crc32);
        track.crc32 = sums.crc32;
        track.crc32WithoutNulls = sums.crc32WithoutNulls;
        track.accurateRipV1 = sums.accurateRipV1;
        track.accurateRipV2 = sums.accurateRipV2;
        track.peak = sums.peak;
        // Its other formats are not lossless: they keep the damaged audio and are not named here.
        track.otherFiles.clear();
    }
    // AccurateRip was not asked again: the new log states what the CUETools database says.
    for (verify::RipLogTrack& track : log.tracks) {
        track.verdict = {};
        track.verdict.status = verify::AccurateRipStatus::Off;
        track.ctdb = check.Track(track.number);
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
