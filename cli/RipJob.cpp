#include "RipJob.h"

#include <algorithm>
#include <map>

#include "JsonOutput.h"
#include "RipInterrupt.h"
#include "rip/HiddenTrack.h"
#include "rip/RipMessages.h"
#include "rip/TrackTags.h"
#include "rip/TrackTitle.h"
#include "tags/CoverArt.h"
#include "verify/RipLog.h"

namespace {

// How often the caller's thread looks at Ctrl-C and redraws the bar: often
// enough that a stop lands within a fraction of a track even at a few hundred
// times real time.
constexpr std::chrono::milliseconds kPollInterval{20};

// --json: the rip's summary as one document.
void PrintRipSummaryJson(const TDiscRipOutcome& outcome, bool verified) {
    nlohmann::ordered_json log;
    if (outcome.Log) log = nlohmann::ordered_json::parse(verify::RipLogJson(*outcome.Log));
    PrintJsonDocument({{"complete", outcome.NotRipped.empty()},
                       {"verified", outcome.Verified && verified},
                       {"not_ripped", outcome.NotRipped},
                       {"log", log}});
}

}  // namespace

// --- TRipJob -----------------------------------------------------------------

TRipJob::TRipJob(const TRipOptions& options, std::FILE* progress) : options_(options), progress_(progress) {
    if (!options_.Settings.Files.CoverFile.empty()) cover_ = std::make_shared<const TCoverArt>(LoadCoverArt(options_.Settings.Files.CoverFile));
}

bool TRipJob::Run() {
    SelectDrive(cd_, options_.Source);
    TRipTrackChoice chosen;
    try {
        chosen = ChooseRipTracks(cd_, options_.Tracks);
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
    const TRipMetadata found = LookUpRipMetadata(cd_, cd_.TrackCount(), options_.Metadata, stderr);
    if (found.Cover && !cover_) {
        cover_ = CoverFromLookup(*found.Cover);
        if (!cover_) std::fprintf(stderr, "%s It was not kept.\n", kCoverNotImageText);
    }
    // A track's verdict may come twice: AccurateRip's as it is copied, then
    // both databases' once the CUETools database has rated (or repaired) the
    // whole disc. The last one counts.
    std::map<int32_t, bool> verified;
    TDiscRip rip(cd_, Request(chosen, found.Disc),
                 {[this](const TRipSessionEvent& event) { HandleEvent(event); },
                  [this, &verified](int32_t track, const std::string& result, bool trackVerified) {
                      // A verdict of both databases names them; AccurateRip's alone does not.
                      // With --json stdout holds the document alone.
                      const bool named = result.find("CTDB") != std::string::npos;
                      Say(options_.Json ? stderr : stdout,
                          "Track " + std::to_string(track) + ": " + (named ? "" : "AccurateRip ") + result);
                      verified[track] = trackVerified;
                  },
                  {}});
    Plan(rip);
    for (const std::string& notice : rip.Notices()) std::fprintf(stderr, "%s\n", notice.c_str());
    if (options_.Settings.Files.WholeDisc && !rip.HasWork()) {
        std::fprintf(stderr, "%s exists; the disc was not ripped.\n", rip.Files().front().front().FinalPath.string().c_str());
        if (options_.Json) PrintRipSummaryJson({}, true);
        return true;
    }
    try {
        rip.Start();
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
    RunSession(rip);
    const TDiscRipOutcome outcome = rip.Finish();
    const bool everyTrackVerified =
        std::all_of(verified.begin(), verified.end(), [](const auto& track) { return track.second; });
    if (options_.Json)
        PrintRipSummaryJson(outcome, everyTrackVerified);
    else if (outcome.Log)
        std::printf("%s\n", RipVerificationSummary(*outcome.Log).c_str());
    if (options_.Settings.Files.WholeDisc && !outcome.NotRipped.empty()) throw TRipFailure("The disc was not ripped completely.");
    if (!outcome.NotRipped.empty()) {
        std::string summary;
        for (const std::string& entry : outcome.NotRipped) summary += (summary.empty() ? "" : ", ") + entry;
        throw TRipFailure(std::to_string(outcome.NotRipped.size()) + " of " + std::to_string(rip.SessionTracks()) +
                          " tracks were not ripped: " + summary + ".");
    }
    if (options_.Eject) cd_.Eject();
    return outcome.Verified && everyTrackVerified;
}

TDiscRipRequest TRipJob::Request(const TRipTrackChoice& chosen, const metadata::DiscMetadata& found) {
    TDiscRipRequest request;
    request.Settings = options_.Settings;
    request.Folder = options_.OutDir;
    for (const int32_t track : chosen.Tracks)
        request.Tracks.push_back({track, TitleOf(track, found), {}, options_.Titles.count(track) > 0});
    request.Found = found;
    // The user's titles are the tags' titles too.
    for (const auto& [track, title] : options_.Titles)
        request.Found.TrackForEdit(track).title = {title, metadata::Source::User};
    request.Cover = cover_;
    request.HiddenTrack = chosen.Hidden;
    return request;
}

std::string TRipJob::TitleOf(int32_t track, const metadata::DiscMetadata& disc) const {
    const auto typed = options_.Titles.find(track);
    if (typed != options_.Titles.end()) return typed->second;
    const std::string& found = disc.Track(track).title.value;
    // The hidden track has a title where the release lists it (its pregap track).
    if (track == kHiddenTrack && found.empty()) return kHiddenTrackTitle;
    if (found.empty()) return FallbackTrackTitle(track);
    // "/" and the like are replaced in the file name; only a title that
    // leaves no name at all falls back.
    if (TitleProblem(found) || !SafeName(found, options_.Settings.Files.SafeNames)) {
        std::fprintf(stderr, "The title of track %d cannot name a file; the file is named Track%d.\n", track, track);
        return FallbackTrackTitle(track);
    }
    return found;
}

void TRipJob::Plan(TDiscRip& rip) {
    try {
        rip.Plan();
    } catch (const ETargetExists& exists) {
        throw TRipFailure(std::string(kSameFileNameText) + "\n" + exists.Path().string());
    } catch (const EACSException& e) {
        throw TRipFailure(e.what());
    }
}

void TRipJob::RunSession(TDiscRip& rip) {
    states_.assign(rip.SessionTracks(), {});
    if (progress_) bar_.emplace(progress_, "Rip");
    bool interrupted = false;
    for (;;) {
        rip.WaitForEvents(kPollInterval);
        if (rip.Pump()) break;
        if (TRipInterruptGuard::Requested() && !interrupted) {
            rip.Stop();
            interrupted = true;
        }
        UpdateBar(rip);
    }
    if (bar_) {
        UpdateBar(rip);
        bool complete = true;
        for (const TTrackState& state : states_) complete = complete && state.Percent == 100;
        bar_->Finish(complete ? "done" : "not all ripped");
        bar_.reset();
    }
}

void TRipJob::HandleEvent(const TRipSessionEvent& event) {
    TTrackState& state = states_[event.Index];
    state.State = StateAfter(state.State, event);
    const std::string label = "Track " + std::to_string(event.Track);
    switch (state.State) {
        case TRipTrackState::Ripping:
            state.Percent = event.Percent;
            return;
        case TRipTrackState::Done:
            state.Percent = 100;
            return;
        case TRipTrackState::Failed:
            state.Percent = -1;
            Say(stderr, label + ": " + event.Message);
            return;
        case TRipTrackState::Stopped:
        case TRipTrackState::Waiting:
            if (event.Kind != TRipSessionEvent::TKind::Stopped) return;
            state.Percent = -1;
            if (!event.Message.empty())
                Say(stderr, label + ": " + event.Message);
            else
                Say(stderr, state.State == TRipTrackState::Stopped ? label + " was stopped; its file was not kept."
                                                                   : "Stopped before track " + std::to_string(event.Track) + ".");
            return;
        case TRipTrackState::Testing:
        case TRipTrackState::Skipped:
            return;
    }
}

void TRipJob::UpdateBar(const TDiscRip& rip) {
    if (!bar_) return;
    int64_t done = 0, total = 0;
    for (std::size_t index = 0; index < states_.size(); ++index) {
        const int64_t bytes = rip.TrackBytes(index);
        done += bytes * std::max(states_[index].Percent, 0) / 100;
        total += bytes;
    }
    bar_->Update(done, total);
}

void TRipJob::Say(std::FILE* out, const std::string& line) {
    if (bar_) bar_->Clear();
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}
