#include "RipJob.h"

#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "RipInterrupt.h"
#include "pipeline/FileLock.h"
#include "RipProgress.h"
#include "rip/RipCueSheet.h"
#include "rip/RipStep.h"
#include "rip/TrackTags.h"
#include "rip/MetadataTags.h"
#include "rip/RipPlan.h"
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

// A partial file that another rip is writing (its writer refused this one)
// is left to that rip.
void RemoveQuietly(const fs::path& path) { RemoveUnlessLocked(path.string()); }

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

TRipJob::TRipJob(const TRipOptions& options, std::unique_ptr<TACSFileOut> writer, std::FILE* progress)
    : options_(options), progress_(progress), writer_(std::move(writer)) {
    if (!options_.CoverFile.empty()) disc_.Cover = std::make_shared<const TCoverArt>(LoadCoverArt(options_.CoverFile));
    waiter_.Bind(*writer_);
    testWaiter_.Bind(testPass_);
    writer_->SetInput(&deemphasis_);
    testPass_.SetInput(&tap_);
}

bool TRipJob::Run() {
    SelectDrive(cd_, options_.Source);
    const std::vector<int32_t> tracks = ChosenTracks();
    const TRipMetadata found = LookUpRipMetadata(cd_, cd_.TrackCount(), options_.Metadata, stderr);
    if (found.Cover && !disc_.Cover) {
        disc_.Cover = CoverFromLookup(*found.Cover);
        if (!disc_.Cover) std::fprintf(stderr, "The release's cover is neither a JPEG nor a PNG image; it was not kept.\n");
    }
    const std::vector<TRipFile> targets = PlanFiles(tracks, found.Disc);
    CreateRipFolders(targets);
    SetUpVerification();
    bool verified = true;
    try {
        for (const TRipFile& target : targets) {
            if (TRipInterruptGuard::Requested())
                throw TRipFailure("Stopped before track " + std::to_string(target.Track) + ".");
            if (target.Skip) continue;
            RipTrack(target);
            verified = ReportTrack(target.Track) && verified;
        }
        WriteRipExtras(targets, disc_, options_.Files);
        if (options_.Files.CueSheet) WriteRipCueSheet(ReadDiscStructure(cd_), targets, disc_, options_.Files);
    } catch (...) {
        // The log still tells what was ripped before the failure.
        try {
            WriteLog();
        } catch (const std::exception&) {
        }
        throw;
    }
    WriteLog();
    if (options_.Eject) cd_.Eject();
    return verified;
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
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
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

std::vector<TRipFile> TRipJob::PlanFiles(const std::vector<int32_t>& tracks, const metadata::DiscMetadata& found) {
    TRipPlanRequest request;
    request.Folder = options_.OutDir;
    request.Format = options_.Format;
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
    try {
        TRipPlan plan = PlanRip(request);
        disc_ = std::move(plan.Disc);
        MakeOutputFolder();
        return std::move(plan.Files);
    } catch (const ETargetExists& exists) {
        throw TRipFailure(std::string(kSameFileName) + "\n" + exists.Path().string());
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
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

void TRipJob::RipTrack(const TRipFile& target) {
    const std::string label = "Track " + std::to_string(target.Track);
    if (options_.TestAndCopy) RunTestPass(target);
    bool complete = false;
    try {
        tap_.SetSink(verification_->BeginPass(target.Track, verify::RipVerification::Pass::Copy));
        const auto info = options_.Deemphasis ? cd_.TrackInfo(target.Track) : std::nullopt;
        deemphasis_.SetEnabled(info && info->PreEmphasis);
        complete = RunWriter(target);
    } catch (...) {
        RemoveQuietly(target.PartialPath);
        throw;
    }
    if (!complete) {
        RemoveQuietly(target.PartialPath);
        throw TRipFailure(label + " was stopped; its file was not kept.");
    }
    try {
        CompleteRipFile(target, *options_.Format, disc_, options_.Files);
    } catch (const EACSException& e) {
        RemoveQuietly(target.PartialPath);
        throw TRipFailure(label + ": " + e.what());
    }
    verification_->EndPass(target.FinalPath.filename().string());
}

void TRipJob::RunTestPass(const TRipFile& target) {
    const std::string label = "Track " + std::to_string(target.Track) + " (test)";
    cd_.SetStartTrack(target.Track);
    cd_.SetEndTrack(cd_.StartTrack());
    tap_.SetSink(verification_->BeginPass(target.Track, verify::RipVerification::Pass::Test));
    testWaiter_.Reset();
    testPass_.Run();
    const bool complete = WaitForRun(testPass_, testWaiter_, label);
    if (const auto error = testWaiter_.Error()) throw TRipFailure(label + ": " + *error);
    if (!complete) throw TRipFailure(label + " was stopped.");
    verification_->EndPass();
}

bool TRipJob::WaitForRun(TACSOutput& output, TRipRunWaiter& waiter, const std::string& label) {
    std::optional<TRipProgressBar> bar;
    if (progress_) bar.emplace(progress_, label);
    const int64_t size = cd_.Size();  // known once Prepare has initialised the input
    bool stopped = false;
    while (!waiter.WaitFor(kPollInterval)) {
        if (TRipInterruptGuard::Requested() && !stopped) {
            output.Stop();
            stopped = true;
        }
        if (bar) bar->Update(cd_.Position(), size);
    }
    const std::optional<std::string> error = waiter.Error();
    const bool complete = !error && !stopped && output.LastProgress() == 100;
    if (bar) {
        if (complete) bar->Update(size, size);
        bar->Finish(complete ? "done" : error ? "failed" : "stopped");
    }
    return complete;
}

bool TRipJob::RunWriter(const TRipFile& target) {
    const std::string label = "Track " + std::to_string(target.Track);
    waiter_.Reset();
    // The writer reads the CD input through the tap, which checksums it.
    StartRipStep(cd_, *writer_,
                 {options_.Format, target.Track, target.Title, target.PartialPath.string(), TagChoiceFrom(options_.FormatOptions)});
    const bool complete = WaitForRun(*writer_, waiter_, label);
    if (const auto error = waiter_.Error()) throw TRipFailure(label + ": " + *error);
    return complete;
}
