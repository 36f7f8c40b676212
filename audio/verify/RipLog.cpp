#include "verify/RipLog.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "naming/TextFile.h"
#include "pipeline/EACSException.h"
#include "tags/ReplayGainTags.h"
#include "verify/CtdbReport.h"
#include "verify/RipLogCheck.h"
#include "verify/RipLogReadReport.h"
#include "verify/Sha256.h"

namespace verify {
namespace {

std::string Percent(double peak) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", peak * 100.0);
    return text;
}

std::string SignedSamples(int64_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

std::string VerdictLine(const TrackVerdict& verdict) {
    std::string line = VerdictText(verdict);
    switch (verdict.status) {
    case AccurateRipStatus::Accurate:
        line += ", v" + std::to_string(verdict.version);
        if (verdict.pressingOffset != 0) line += ", pressing offset " + SignedSamples(verdict.pressingOffset);
        break;
    case AccurateRipStatus::NotAccurate:
        line += " (the database's best confidence: " + std::to_string(verdict.confidence) + ")";
        break;
    case AccurateRipStatus::NotReachable:
    case AccurateRipStatus::Unusable:
        if (!verdict.reason.empty()) line += " (" + verdict.reason + ")";
        break;
    default: break;
    }
    return line;
}

// "MusicBrainz, release …, disc ID …; edited by the user", "-" for none.
std::string TitlesLine(const RipLogTitles& titles) {
    std::string line = titles.source.empty() ? "-" : titles.source;
    if (!titles.musicBrainzReleaseId.empty()) line += ", release " + titles.musicBrainzReleaseId;
    if (!titles.musicBrainzDiscId.empty()) line += ", disc ID " + titles.musicBrainzDiscId;
    if (!titles.gnudbId.empty()) line += ", " + titles.gnudbId;
    if (titles.editedByUser) line += "; edited by the user";
    return line;
}

std::vector<std::string> AllFiles(const RipLogTrack& track) {
    std::vector<std::string> files{track.file};
    files.insert(files.end(), track.otherFiles.begin(), track.otherFiles.end());
    return files;
}

bool Taken(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// Past this many logs of one name in a folder, something else is wrong.
constexpr int kMaxNumberedLogs = 999;

}  // namespace

std::string RipLogDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    return date;
}

std::string Hex32(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string RipSummary(const std::vector<RipLogTrack>& tracks) {
    int counts[6] = {};
    int differ = 0;
    int repaired = 0;
    int damaged = 0;
    for (const RipLogTrack& track : tracks) {
        const bool wasRepaired = track.ctdb && track.ctdb->status == CtdbTrackConfidence::Status::Repaired;
        if (!wasRepaired && track.read && track.read->unrecoveredSamples > 0) ++damaged;
        if (wasRepaired)
            ++repaired;
        else if (VerifiedByEither(track.verdict, track.ctdb))
            ++counts[static_cast<int>(AccurateRipStatus::Accurate)];
        else
            ++counts[static_cast<int>(track.verdict.status)];
        if (track.TestAndCopyDiffer()) ++differ;
    }
    const int total = static_cast<int>(tracks.size());
    std::string summary;
    const auto accurate = static_cast<int>(AccurateRipStatus::Accurate);
    if (counts[accurate] == total) {
        summary = total == 1 ? "The track is accurate." : "All " + std::to_string(total) + " tracks accurate.";
    } else {
        for (auto status : {AccurateRipStatus::Accurate, AccurateRipStatus::NotAccurate,
                            AccurateRipStatus::NotInDatabase, AccurateRipStatus::NotReachable,
                            AccurateRipStatus::Unusable, AccurateRipStatus::Off}) {
            const int count = counts[static_cast<int>(status)];
            if (count == 0) continue;
            if (!summary.empty()) summary += ", ";
            summary += std::to_string(count) + " " + (status == AccurateRipStatus::Off ? "not checked"
                                                                                          : StatusName(status));
        }
        if (repaired > 0) summary += (summary.empty() ? "" : ", ") + std::to_string(repaired) + " repaired";
        summary += ".";
    }
    if (differ > 0) summary += " Test and copy differ on " + std::to_string(differ) + ".";
    // Whatever the databases said, samples no read settled are the news.
    if (damaged > 0) summary += " " + std::to_string(damaged) + (damaged == 1 ? " track" : " tracks") + " damaged.";
    return summary;
}

namespace {

// "[CTDB TOCID: …] found.", and what else the rip has to say of the
// database; or why it did not rate the rip.
std::string CtdbDiscLine(const RipLogContent& log) {
    if (!log.ctdb) return "CTDB: " + (log.ctdbNote.empty() ? std::string("off") : log.ctdbNote);
    return CtdbDiscLogLine(*log.ctdb) + (log.ctdbNote.empty() ? "" : "\nCTDB: " + log.ctdbNote);
}

nlohmann::ordered_json LoudnessJson(const TLoudness& loudness) {
    return {{"lufs", loudness.Lufs}, {"gain_db", -18.0 - loudness.Lufs}, {"peak", loudness.Peak}};
}

}  // namespace

std::string RipLogText(const RipLogContent& log) {
    std::ostringstream out;
    out << log.program << " rip log\n"
        << "Date: " << log.date << "\n"
        << (log.repairs.empty() ? "" : "Repairs the rip logged in: " + log.repairs + "\n")
        << "Drive: " << DriveLine(log) << "\n"
        << "Read offset: " << SignedSamples(log.readOffset) << " samples\n"
        << "Read mode: " << (log.testAndCopy ? "Test & Copy" : "Copy") << "\n"
        << "AccurateRip disc ID: " << (log.accurateRipId.empty() ? "-" : log.accurateRipId) << "\n"
        << CtdbDiscLine(log) << "\n"
        << "Titles: " << TitlesLine(log.titles) << "\n";
    WriteReadingHead(out, log);
    for (const RipLogTrack& track : log.tracks) {
        out << "\nTrack " << track.number << "\n"
            << "  File: " << track.file << "\n";
        for (const std::string& other : track.otherFiles) out << "  Also ripped to: " << other << "\n";
        if (track.fileOffset) out << "  In the file from sample: " << *track.fileOffset << "\n";
        if (!track.fileHoldsTrack) out << "  Its gap went to another file or none\n";
        out
            << "  Samples: " << track.samples << "\n"
            << "  Peak: " << Percent(track.peak) << "\n"
            << "  Test CRC32: " << (track.testCrc32 ? Hex32(*track.testCrc32) : "-") << "\n"
            << "  Copy CRC32: " << Hex32(track.crc32) << "\n"
            << "  Copy CRC32 without null samples: " << Hex32(track.crc32WithoutNulls) << "\n"
            << "  AccurateRip v1: " << Hex32(track.accurateRipV1) << "\n"
            << "  AccurateRip v2: " << Hex32(track.accurateRipV2) << "\n"
            << "  AccurateRip: " << VerdictLine(track.verdict) << "\n";
        if (track.ctdb) out << "  CTDB: " << CtdbTrackLogText(*track.ctdb, log.ctdb ? log.ctdb->total : 0) << "\n";
        if (track.TestAndCopyDiffer()) out << "  Test and copy differ\n";
        if (track.loudness) out << "  Loudness: " << LoudnessSummary(*track.loudness) << "\n";
        if (track.read) WriteReadReport(out, *track.read);
        out << "  Verdict: " << LogTrackVerdict(track).name << "\n";
    }
    if (!log.notRipped.empty()) {
        out << "\nNot ripped, no file kept:\n";
        for (const RipLogNotRipped& track : log.notRipped) out << "  track " << track.number << ": " << track.reason << "\n";
    }
    if (log.albumLoudness)
        out << "\nAlbum loudness: " << LoudnessSummary(*log.albumLoudness) << "\n";
    else if (!log.albumLoudnessNote.empty())
        out << "\nAlbum loudness: none, " << log.albumLoudnessNote << "\n";
    out << "\nSummary: " << RipSummary(log.tracks) << "\n\n";
    const std::string body = out.str();
    return body + LogChecksumLabel + Sha256Hex(body) + "\n";
}

std::string RipLogJson(const RipLogContent& log) {
    using Json = nlohmann::ordered_json;
    Json tracks = Json::array();
    for (const RipLogTrack& track : log.tracks) {
        Json verdict = {{"status", StatusName(track.verdict.status)},
                        {"confidence", track.verdict.confidence},
                        {"version", track.verdict.version},
                        {"pressing_offset", track.verdict.pressingOffset}};
        if (!track.verdict.reason.empty()) verdict["reason"] = track.verdict.reason;
        tracks.push_back({{"number", track.number},
                          {"file", track.file},
                          {"files", AllFiles(track)},
                          {"samples", track.samples},
                          {"peak", track.peak},
                          {"crc32", Hex32(track.crc32)},
                          {"crc32_without_nulls", Hex32(track.crc32WithoutNulls)},
                          {"test_crc32", track.testCrc32 ? Json(Hex32(*track.testCrc32)) : Json(nullptr)},
                          {"accuraterip_v1", Hex32(track.accurateRipV1)},
                          {"accuraterip_v2", Hex32(track.accurateRipV2)},
                          {"accuraterip", verdict}});
        if (!track.fileHoldsTrack) tracks.back()["file_holds_track"] = false;
        if (track.fileOffset) tracks.back()["file_offset_samples"] = *track.fileOffset;
        if (track.loudness) tracks.back()["loudness"] = LoudnessJson(*track.loudness);
        if (track.ctdb) tracks.back()["ctdb"] = CtdbTrackJson(*track.ctdb);
        if (track.read) tracks.back()["read"] = ReadReportJson(*track.read);
        tracks.back()["verdict"] = LogTrackVerdict(track).name;
    }
    const Json document = {{"program", log.program},
                           {"date", log.date},
                           {"drive", DriveJson(log)},
                           {"drive_seconds", DriveSecondsJson(log)},
                           {"read_offset", log.readOffset},
                           {"test_and_copy", log.testAndCopy},
                           {"accuraterip_id", log.accurateRipId},
                           {"ctdb", CtdbDiscJson(log.ctdb)},
                           {"titles", {{"source", log.titles.source},
                                       {"musicbrainz_release_id", log.titles.musicBrainzReleaseId},
                                       {"musicbrainz_disc_id", log.titles.musicBrainzDiscId},
                                       {"gnudb_id", log.titles.gnudbId},
                                       {"edited_by_user", log.titles.editedByUser}}},
                           {"tracks", tracks}};
    Json full = document;
    if (!log.notRipped.empty()) {
        Json notRipped = Json::array();
        for (const RipLogNotRipped& track : log.notRipped)
            notRipped.push_back({{"number", track.number}, {"reason", track.reason}});
        full["not_ripped"] = notRipped;
    }
    if (!log.repairs.empty()) full["repairs"] = log.repairs;
    if (log.albumLoudness)
        full["album_loudness"] = LoudnessJson(*log.albumLoudness);
    else if (!log.albumLoudnessNote.empty())
        full["album_gain_note"] = log.albumLoudnessNote;
    return full.dump(2) + "\n";
}

std::string WriteRipLog(const RipLogContent& log, const std::string& folder, const std::string& name, bool replace) {
    const std::filesystem::path base(folder);
    for (int number = 1; number <= kMaxNumberedLogs; ++number) {
        const std::string stem = number == 1 ? name : name + " (" + std::to_string(number) + ")";
        const std::filesystem::path text = base / (stem + ".log");
        const std::filesystem::path json = base / (stem + ".json");
        if (!replace && (Taken(text) || Taken(json))) continue;
        WriteFileWhole(json, RipLogJson(log), "rip log", replace);
        WriteFileWhole(text, RipLogText(log), "rip log", replace);
        return stem;
    }
    throw EACSException("Cannot write the rip log: " + std::to_string(kMaxNumberedLogs) + " logs named \"" + name +
                        "\" are already in " + folder + ".");
}

}  // namespace verify
