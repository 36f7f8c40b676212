#include "RipJob.h"

#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "FormatWriter.h"
#include "RipInterrupt.h"
#include "rip/RipCueSheet.h"
#include "rip/TrackTags.h"
#include "rip/MetadataTags.h"
#include "rip/HiddenTrack.h"
#include "rip/RipPlan.h"
#include "rip/WholeDiscChecksums.h"
#include "rip/TrackTitle.h"
#include "tags/CoverArt.h"
#include "verify/DriveOffsetStore.h"
#include "verify/ProgramIdentity.h"

namespace fs = std::filesystem;

namespace {

// How often the caller's thread looks at Ctrl-C and redraws the bar: often
// enough that a stop lands within a fraction of a track even at a few hundred
// times real time.
constexpr std::chrono::milliseconds kPollInterval{20};

const char* const kSameFileName =
    "The found same name on the output folder,\r\nPlease change path of output folder or rename \r\nthe "
    "file(just change the title name).";

}  // namespace

// --- TRipRunWaiter -----------------------------------------------------------

void TRipRunWaiter::Bind(TACSOutput& writer) {
    writer.OnDone = [this](TACSOutput*) { End(std::nullopt); };
    writer.OnThreadException = [this](TACSOutput*, const std::exception& e) { End(std::string(e.what())); };
}

void TRipRunWaiter::Reset() {
    std::lock_guard lock(mutex_);
    finished_ = false;
    error_.reset();
}

bool TRipRunWaiter::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return finished_; });
}

std::optional<std::string> TRipRunWaiter::Error() {
    std::lock_guard lock(mutex_);
    return error_;
}

void TRipRunWaiter::End(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    finished_ = true;
    ended_.notify_all();
}

// --- TRipJob -----------------------------------------------------------------

TRipJob::TRipJob(const TRipOptions& options, std::FILE* progress) : options_(options), progress_(progress) {
    if (!options_.CoverFile.empty()) disc_.Cover = std::make_shared<const TCoverArt>(LoadCoverArt(options_.CoverFile));
}

bool TRipJob::Run() {
    SelectDrive(cd_, options_.Source);
    const std::vector<int32_t> tracks = ChosenTracks();
    structure_ = ReadDiscStructure(cd_);
    const TRipMetadata found = LookUpRipMetadata(cd_, cd_.TrackCount(), options_.Metadata, stderr);
    if (found.Cover && !disc_.Cover) {
        disc_.Cover = CoverFromLookup(*found.Cover);
        if (!disc_.Cover) std::fprintf(stderr, "The release's cover is neither a JPEG nor a PNG image; it was not kept.\n");
    }
    if (options_.Files.WholeDisc) return RunWholeDisc(tracks, found.Disc);
    const std::vector<std::vector<TRipFile>> targets = PlanFiles(tracks, found.Disc);
    for (const std::vector<TRipFile>& files : targets) CreateRipFolders(files);
    SetUpVerification();
    std::vector<std::string> notRipped;
    try {
        notRipped = RunSession(SessionTracks(targets));
        WriteRipExtras(targets.front(), disc_, options_.Files);
        if (options_.Files.CueSheet) WriteRipCueSheet(structure_, targets.front(), disc_, options_.Files);
    } catch (...) {
        // The log still tells what was ripped before the failure.
        try {
            WriteLog();
        } catch (const std::exception&) {
        }
        throw;
    }
    WriteLog();
    if (!notRipped.empty()) {
        std::string summary;
        for (const std::string& entry : notRipped) summary += (summary.empty() ? "" : ", ") + entry;
        throw TRipFailure(std::to_string(notRipped.size()) + " of " + std::to_string(states_.size()) +
                          " tracks were not ripped: " + summary + ".");
    }
    if (options_.Eject) cd_.Eject();
    return verified_;
}

void TRipJob::SetUpVerification() {
    const int32_t offset = options_.ReadOffset ? *options_.ReadOffset
                                               : verify::StoredReadOffset(cd_.DriveName()).value_or(0);
    cd_.SetReadOffset(offset);
    verify::VerificationOptions verification;
    verification.accurateRip = options_.AccurateRip;
    verification.accurateRipUrl = options_.AccurateRipUrl;
    verification.userAgent = verify::ProgramUserAgent();
    verification_ = std::make_unique<verify::RipVerification>(verify::DiscTocFromEntries(cd_.TableOfContents()),
                                                              verification);
    verification_->LookUp();  // one request for the disc, before the first track
}

bool TRipJob::ReportTrack(int32_t track) {
    const verify::TrackVerdict verdict = verification_->Verdicts().at(track);
    const bool differ = verification_->TestAndCopyDiffer(track);
    const std::string line =
        "Track " + std::to_string(track) + ": AccurateRip " + verify::TrackResultText(verdict, differ);
    Say(stdout, line);
    return verdict.status != verify::AccurateRipStatus::NotAccurate && !differ;
}

void TRipJob::WriteLog() {
    if (!verification_) return;
    const std::time_t now = std::time(nullptr);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    verify::RipLogContent log = verification_->Log(verify::ProgramNameAndVersion(), date, cd_.DriveName(),
                                                   cd_.ReadOffset(), options_.TestAndCopy);
    log.titles = titles_;
    if (log.tracks.empty()) return;
    verify::WriteRipLog(log, options_.OutDir, "Lorvane rip");
    std::printf("%s\n", verify::RipSummary(log.tracks).c_str());
}

int32_t TRipJob::AudioTrackCount() {
    int32_t count = 0;
    for (int32_t track = 1; track <= cd_.TrackCount(); ++track) count += IsDataTrackTime(cd_.TrackTime(track)) ? 0 : 1;
    return count;
}

std::vector<int32_t> TRipJob::ChosenTracks() {
    const int32_t count = cd_.TrackCount();
    if (count <= 0) throw TRipFailure("Cannot read the tracks of the disc in drive " + std::to_string(cd_.CurrentDrive()) + ".");
    std::vector<int32_t> tracks;
    if (options_.Tracks.empty()) {
        for (int32_t track = 1; track <= count; ++track)
            if (!IsDataTrackTime(cd_.TrackTime(track))) tracks.push_back(track);
        if (tracks.empty()) throw TRipFailure("The disc has no audio tracks.");
        return tracks;
    }
    for (const int32_t track : options_.Tracks) {
        if (track == kHiddenTrack) {
            hidden_ = FindHiddenTrack(cd_);
            if (!hidden_) throw TRipFailure("Track 0 is not on the disc: it has no audio hidden before track 1.");
            continue;
        }
        if (track > count)
            throw TRipFailure("Track " + std::to_string(track) + " is not on the disc, which has " +
                              std::to_string(count) + " tracks.");
        if (IsDataTrackTime(cd_.TrackTime(track)))
            throw TRipFailure("Track " + std::to_string(track) + " is a data track.");
    }
    return options_.Tracks;
}

std::string TRipJob::TitleOf(int32_t track, const metadata::DiscMetadata& disc) const {
    const auto typed = options_.Titles.find(track);
    if (typed != options_.Titles.end()) return typed->second;
    if (track == kHiddenTrack) return kHiddenTrackTitle;
    const std::string& found = disc.Track(track).title.value;
    if (found.empty()) return "Track" + std::to_string(track);
    // "/" and the like are replaced in the file name; only a title that
    // leaves no name at all falls back.
    if (TitleProblem(found) || !SafeName(found, options_.Files.SafeNames)) {
        std::fprintf(stderr, "The title of track %d cannot name a file; the file is named Track%d.\n", track, track);
        return "Track" + std::to_string(track);
    }
    return found;
}

TRipPlanRequest TRipJob::PlanRequest(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& found) {
    TRipPlanRequest request;
    request.Folder = options_.OutDir;
    for (const int32_t track : tracks) request.Tracks.push_back({track, TitleOf(track, found), {}});
    request.Found = found;
    // The user's titles are the tags' titles too.
    for (const auto& [track, title] : options_.Titles)
        request.Found.TrackForEdit(track).title = {title, metadata::Source::User};
    request.AudioTrackCount = AudioTrackCount();
    request.TagChoice = TagChoiceFrom(options_.FormatOptions);
    request.Files = options_.Files;
    request.Cover = disc_.Cover;
    titles_ = TitlesForLog(request.Found);
    return request;
}

std::vector<std::vector<TRipFile>> TRipJob::PlanFiles(const std::vector<int32_t>& tracks,
                                                      const metadata::DiscMetadata& found) {
    TRipPlanRequest request = PlanRequest(tracks, found);
    try {
        std::vector<std::vector<TRipFile>> targets;
        TDiscTagValues disc;
        for (const TRipFormat* format : options_.Formats) {
            request.Format = format;
            TRipPlan plan = PlanRip(request);
            disc = std::move(plan.Disc);
            targets.push_back(std::move(plan.Files));
        }
        disc_ = std::move(disc);
        MakeOutputFolder();
        return targets;
    } catch (const ETargetExists& exists) {
        throw TRipFailure(std::string(kSameFileName) + "\n" + exists.Path().string());
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
}

bool TRipJob::RunWholeDisc(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& found) {
    TRipPlanRequest request = PlanRequest(tracks, found);
    std::vector<TWholeDiscPlan> plans;
    TWholeDiscRange whole;
    try {
        whole = WholeDiscSectors(structure_);
        for (const TRipFormat* format : options_.Formats) {
            request.Format = format;
            plans.push_back(PlanWholeDiscRip(request));
        }
    } catch (const ETargetExists& exists) {
        throw TRipFailure(std::string(kSameFileName) + "\n" + exists.Path().string());
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
    disc_ = plans.front().Disc;
    MakeOutputFolder();
    SetUpVerification();
    TRipSessionTrack track;
    track.Track = whole.FirstTrack;
    track.Sectors = whole.Sectors;
    std::string logName;
    for (std::size_t format = 0; format < plans.size(); ++format) {
        if (plans[format].File.Skip) continue;
        track.Files.push_back(SessionFile(*options_.Formats[format], plans[format].File));
        if (logName.empty()) logName = plans[format].File.FinalPath.filename().string();
    }
    if (track.Files.empty()) {
        std::fprintf(stderr, "%s exists; the disc was not ripped.\n", plans.front().File.FinalPath.string().c_str());
        return true;
    }
    TWholeDiscChecksums checksums(*verification_, structure_, whole, logName);
    track.OnRead = checksums.Sink();
    states_.clear();
    TTrackState& state = states_.emplace_back();
    state.Track = whole.FirstTrack;
    state.Bytes = int64_t{whole.Sectors.Sectors()} * CDSectorBytes;
    state.FileName = logName;
    wholeDisc_ = true;
    std::vector<TRipSessionTrack> session;
    session.push_back(std::move(track));
    const std::vector<std::string> notRipped = RunSession(std::move(session));
    checksums.Finish();
    if (!notRipped.empty()) throw TRipFailure("The disc was not ripped completely.");
    for (const TWholeDiscPlan& plan : plans)
        if (!plan.File.Skip) WriteWholeDiscCueSheet(structure_, whole, plan.Tracks, disc_, plan.File, options_.Files);
    WriteRipExtras({plans.front().File}, disc_, options_.Files);
    for (int32_t number = whole.FirstTrack; number <= whole.LastTrack; ++number)
        verified_ = ReportTrack(number) && verified_;
    WriteLog();
    if (options_.Eject) cd_.Eject();
    return verified_;
}

// Made only once every other check has passed, so that a refused rip leaves
// no folder behind.
void TRipJob::MakeOutputFolder() const {
    std::error_code error;
    fs::create_directories(options_.OutDir, error);
    if (error || !fs::is_directory(options_.OutDir))
        throw TRipFailure("Cannot create the output folder " + options_.OutDir +
                          (error ? ": " + error.message() : ": a file of that name is in the way") + ".");
}

std::vector<TRipSessionTrack> TRipJob::SessionTracks(const std::vector<std::vector<TRipFile>>& targets) {
    const std::vector<CR_TOCENTRY> toc = cd_.TableOfContents();
    std::vector<TRipSessionTrack> tracks;
    states_.clear();
    states_.reserve(targets.front().size());  // the sinks below keep pointers into it
    for (std::size_t i = 0; i < targets.front().size(); ++i) {
        TRipSessionTrack track;
        track.Track = targets.front()[i].Track;
        std::string logName;
        for (std::size_t format = 0; format < targets.size(); ++format) {
            const TRipFile& target = targets[format][i];
            if (target.Skip) continue;
            track.Files.push_back(SessionFile(*options_.Formats[format], target));
            if (logName.empty()) logName = target.FinalPath.filename().string();
        }
        if (track.Files.empty()) continue;  // an existing file stays in every format
        if (options_.Deemphasis) {
            const auto info = cd_.TrackInfo(track.Track);
            track.Deemphasis = info && info->PreEmphasis;
        }
        TTrackState& state = states_.emplace_back();
        state.Track = track.Track;
        const auto index = static_cast<std::size_t>(track.Track);
        if (index > 0 && index < toc.size()) state.Bytes = int64_t{toc[index].StartSector - toc[index - 1].StartSector} * CDSectorBytes;
        state.FileName = logName;
        if (track.Track == kHiddenTrack) {
            // No database knows the hidden track: it is read, not checked.
            track.Sectors = hidden_;
            state.Bytes = int64_t{hidden_->Sectors()} * CDSectorBytes;
            tracks.push_back(std::move(track));
            continue;
        }
        // A file with its gap moved is read with the track's own sectors too;
        // the checksums see only those, as the database counts the track.
        const std::optional<TTrackRead> read = options_.Files.Gaps == TRipGapMode::Appended
                                                   ? std::nullopt
                                                   : std::optional(TrackReadFor(structure_, track.Track, options_.Files.Gaps));
        const auto checked = [&read](TPcmSink sink) { return read ? WindowedSink(std::move(sink), read->Track) : sink; };
        if (read) {
            track.Sectors = read->Sectors;
            track.FileWindow = read->File;
            state.HoldsTrack = read->File.Skip == read->Track.Skip && read->File.Keep == read->Track.Keep;
        }
        state.Copy = verification_->NewChecksummer(track.Track);
        track.OnRead = checked([sums = state.Copy.get()](const uint8_t* data, std::size_t bytes) { sums->Add(data, bytes); });
        if (options_.TestAndCopy) {
            state.Test = verification_->NewChecksummer(track.Track);
            track.OnTestRead = checked([sums = state.Test.get()](const uint8_t* data, std::size_t bytes) { sums->Add(data, bytes); });
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

TRipSessionFile TRipJob::SessionFile(const TRipFormat& format, const TRipFile& target) {
    TRipSessionFile file;
    file.MakeWriter = [this, &format] { return MakeFormatWriter(format, options_.FormatOptions); };
    file.Path = target.PartialPath.string();
    file.Label = format.Name;
    TTagChoice choice = TagChoiceFrom(options_.FormatOptions);
    if (target.Track == 0) choice.Track = false;  // a whole-disc file has no track number
    file.BeforeRun = [&format, target, choice](TACSFileOut& writer) {
        if (format.ApplyTags) format.ApplyTags(writer, TagsForTrack(target.Track, target.Title, choice));
    };
    file.Complete = [this, &format, target] { CompleteRipFile(target, format, disc_, options_.Files); };
    return file;
}

std::vector<std::string> TRipJob::RunSession(std::vector<TRipSessionTrack> tracks) {
    TRipSession session(cd_, std::move(tracks), {options_.Jobs, options_.StopOnError});
    if (progress_) bar_.emplace(progress_, "Rip");
    session.Start();
    std::vector<std::string> notRipped;
    bool interrupted = false;
    for (;;) {
        session.WaitForEvents(kPollInterval);
        const bool ended = session.Ended();  // asked first: every event before the end is queued
        for (const TRipSessionEvent& event : session.TakeEvents())
            if (const std::optional<std::string> entry = HandleEvent(event)) notRipped.push_back(*entry);
        if (ended) break;
        if (TRipInterruptGuard::Requested() && !interrupted) {
            session.Stop();
            interrupted = true;
        }
        UpdateBar();
    }
    if (bar_) {
        UpdateBar();
        bar_->Finish(notRipped.empty() ? "done" : "not all ripped");
        bar_.reset();
    }
    return notRipped;
}

std::optional<std::string> TRipJob::HandleEvent(const TRipSessionEvent& event) {
    TTrackState& state = states_[event.Index];
    const std::string label = "Track " + std::to_string(event.Track);
    switch (event.Kind) {
        case TRipSessionEvent::TKind::Progress:
            state.Started = true;
            state.Percent = event.Percent;
            return std::nullopt;
        case TRipSessionEvent::TKind::Done:
            // The reader finished with the track's checksums before this event.
            state.Percent = 100;
            if (wholeDisc_) return std::nullopt;  // its tracks are reported once it is complete
            if (!state.Copy) return std::nullopt;  // the hidden track is not checked
            verification_->RecordCopy(event.Track, state.Copy->Result(), state.FileName, std::nullopt, state.HoldsTrack);
            if (state.Test) verification_->RecordTest(event.Track, state.Test->Result().crc32);
            verified_ = ReportTrack(event.Track) && verified_;
            ReleaseChecksummers(state);
            return std::nullopt;
        case TRipSessionEvent::TKind::Failed:
            // Failed only once its read is over, as Done.
            ReleaseChecksummers(state);
            Say(stderr, label + ": " + event.Message);
            return std::to_string(event.Track) + " failed";
        case TRipSessionEvent::TKind::Stopped:
            if (!event.Message.empty())
                Say(stderr, label + ": " + event.Message);
            else
                Say(stderr, state.Started ? label + " was stopped; its file was not kept." : "Stopped before track " + std::to_string(event.Track) + ".");
            return std::to_string(event.Track) + " stopped";
    }
    return std::nullopt;
}

void TRipJob::ReleaseChecksummers(TTrackState& state) {
    // Each holds windows of the track's edges: kept for every track of a long
    // disc, they would make memory grow with the disc. A track stopped before
    // its read was over keeps them, as the reader may still feed them.
    state.Copy.reset();
    state.Test.reset();
}

void TRipJob::UpdateBar() {
    if (!bar_) return;
    int64_t done = 0, total = 0;
    for (const TTrackState& state : states_) {
        done += state.Bytes * state.Percent / 100;
        total += state.Bytes;
    }
    bar_->Update(done, total);
}

void TRipJob::Say(std::FILE* out, const std::string& line) {
    if (bar_) bar_->Clear();
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}
