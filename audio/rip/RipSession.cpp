#include "rip/RipSession.h"

#include <algorithm>
#include <cstring>

#include "cd/ACS_CDROM.h"
#include "dsp/DeemphasisInput.h"
#include "pipeline/FileLock.h"
#include "rip/TrackBuffers.h"
#include "rip/TrackSpool.h"

struct TRipSession::TFileRun {
    // The dispatcher's alone; the writer goes first, as it reads the filter,
    // which reads the window.
    std::unique_ptr<TPcmWindowInput> Window;   // the file's part of the cursor's, when asked
    std::unique_ptr<TDeemphasisInput> Filter;  // between cursor and writer, when asked
    std::unique_ptr<TACSFileOut> Writer;
    bool Ended = false;                   // guarded by mutex_, as is Error
    std::optional<std::string> Error;
};

struct TRipSession::TTrackRun {
    std::vector<TFileRun> Files;
    // Guarded by mutex_.
    bool ReadBegun = false;  // its size is known: the writers may start
    bool ReadOver = false;   // the reader has passed it, read or not
    std::optional<std::string> ReadError;
    bool Started = false;
    bool Finished = false;  // its outcome is queued
    std::size_t EndedFiles = 0;
    int32_t LastPercent = -1;
};

namespace {

int JobsFor(int requested) {
    if (requested > 0) return requested;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<std::size_t> FilesPerTrack(const std::vector<TRipSessionTrack>& tracks) {
    std::vector<std::size_t> counts;
    for (const TRipSessionTrack& track : tracks) counts.push_back(track.Files.size());
    return counts;
}

}  // namespace

void PointAtTrack(TCDIn& cd, int32_t track, const std::optional<TSectorRange>& sectors) {
    cd.SetStartTrack(track);
    cd.SetEndTrack(cd.StartTrack());
    if (sectors) cd.SetSectorRange(*sectors);
}

TRipSession::TRipSession(TCDIn& cd, std::vector<TRipSessionTrack> tracks, TRipSessionOptions options)
    : cd_(cd), tracks_(std::move(tracks)), options_(options), jobs_(JobsFor(options.Jobs)),
      buffers_(std::make_unique<TTrackBuffers>(FilesPerTrack(tracks_), options.BufferBytes)) {
    for (const TRipSessionTrack& track : tracks_) {
        runs_.push_back(std::make_unique<TTrackRun>());
        runs_.back()->Files.resize(track.Files.size());
    }
}

TRipSession::~TRipSession() {
    Stop();
    if (dispatcher_.joinable()) dispatcher_.join();
    if (reader_.joinable()) reader_.join();
}

void TRipSession::Start() {
    reader_ = std::thread([this] { ReadTracks(); });
    dispatcher_ = std::thread([this] { Dispatch(); });
}

void TRipSession::Stop() noexcept {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        dispatcherWake_.notify_all();
    }
    buffers_->Stop();
}

void TRipSession::Continue() {
    std::lock_guard lock(mutex_);
    ++released_;
    dispatcherWake_.notify_all();
}

void TRipSession::StopAll() {
    buffers_->Stop();
}

bool TRipSession::WaitForEvents(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return eventsWake_.wait_for(lock, timeout, [this] { return !events_.empty() || ended_; });
}

std::vector<TRipSessionEvent> TRipSession::TakeEvents() {
    std::lock_guard lock(mutex_);
    std::vector<TRipSessionEvent> events(events_.begin(), events_.end());
    events_.clear();
    return events;
}

bool TRipSession::Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

std::size_t TRipSession::PeakBufferBytes() const { return buffers_->PeakBytes(); }

void TRipSession::Post(TRipSessionEvent event) {
    events_.push_back(std::move(event));
    eventsWake_.notify_all();
    if (OnEventsQueued) OnEventsQueued();
}

void TRipSession::PostOutcome(std::size_t index, TRipSessionEvent::TKind kind, std::string message) {
    runs_[index]->Finished = true;
    dispatcherWake_.notify_all();  // Stepped: the reader may wait for this outcome
    Post({kind, index, tracks_[index].Track, 0, std::move(message)});
}

// --- Reading -----------------------------------------------------------------

void TRipSession::ReadTracks() {
    for (std::size_t index = 0; index < tracks_.size() && MayRead(index); ++index) ReadTrack(index);
    std::lock_guard lock(mutex_);
    for (const auto& run : runs_) run->ReadOver = true;
    dispatcherWake_.notify_all();
}

bool TRipSession::MayRead(std::size_t index) {
    std::unique_lock lock(mutex_);
    if (options_.Stepped && index > 0)
        dispatcherWake_.wait(lock, [&] { return stopRequested_ || (runs_[index - 1]->Finished && released_ >= index); });
    return !stopRequested_;
}

void TRipSession::ReadTrack(std::size_t index) {
    const TRipSessionTrack& track = tracks_[index];
    std::optional<std::string> failure;
    try {
        if (track.BeforeRead) track.BeforeRead();
        if (track.OnTestRead) ReadTestPass(index);
        PointAtTrack(cd_, track.Track, track.Sectors);
        if (track.ReadWhole) {
            HandOnWhole(index, *ReadWhole(index, TRipSessionEvent::TKind::Progress));
            return;
        }
        cd_.Init();
        try {
            BeginRead(index, cd_.Size());
            for (;;) {
                TPcmBytes chunk = buffers_->ChunkStorage(CDChunkBytes);
                const int32_t got = cd_.ReadData(chunk.data(), CDChunkBytes);
                if (got <= 0) {
                    buffers_->EndTrack(index);
                    break;
                }
                chunk.resize(static_cast<std::size_t>(got));
                if (track.OnRead) track.OnRead(chunk.data(), chunk.size());
                if (!buffers_->Append(index, std::move(chunk))) break;  // stopped, or nobody reads it
            }
        } catch (...) {
            cd_.Reset();
            throw;
        }
        cd_.Flush();
    } catch (const std::exception& e) {
        failure = e.what();
        buffers_->FailTrack(index, *failure);
    }
    EndRead(index, std::move(failure));
}

void TRipSession::EndRead(std::size_t index, std::optional<std::string> failure) {
    std::lock_guard lock(mutex_);
    runs_[index]->ReadOver = true;
    runs_[index]->ReadError = std::move(failure);
    dispatcherWake_.notify_all();
}

void TRipSession::BeginRead(std::size_t index, int64_t bytes) {
    buffers_->BeginTrack(index, static_cast<int32_t>(bytes));
    std::lock_guard lock(mutex_);
    runs_[index]->ReadBegun = true;
    dispatcherWake_.notify_all();
}

std::unique_ptr<TTrackSpool> TRipSession::ReadWhole(std::size_t index, TRipSessionEvent::TKind kind) {
    const TRipSessionTrack& track = tracks_[index];
    int32_t shown = -1;
    const TRipSessionTrack::TReadProgress progress = [this, index, kind, &track, &shown](int32_t percent) {
        if (percent <= shown) return;
        shown = percent;
        std::lock_guard lock(mutex_);
        // The writers' progress goes on from the read's.
        if (kind == TRipSessionEvent::TKind::Progress) runs_[index]->LastPercent = percent;
        Post({kind, index, track.Track, percent, {}});
    };
    progress(0);
    return track.ReadWhole(progress);
}

void TRipSession::HandOnWhole(std::size_t index, const TTrackSpool& audio) {
    const TRipSessionTrack& track = tracks_[index];
    const int64_t size = audio.AudioBytes();
    BeginRead(index, size);
    bool whole = true;
    for (int64_t at = 0; whole && at < size; at += CDChunkBytes) {
        const auto bytes = static_cast<std::size_t>(std::min<int64_t>(CDChunkBytes, size - at));
        TPcmBytes chunk = buffers_->ChunkStorage(bytes);
        chunk.resize(bytes);
        audio.ReadAudio(at, chunk.data(), bytes);
        if (track.OnRead) track.OnRead(chunk.data(), chunk.size());
        whole = buffers_->Append(index, std::move(chunk));  // false: stopped, or nobody reads it
    }
    if (whole) buffers_->EndTrack(index);
    EndRead(index, std::nullopt);
}

void TRipSession::ReadTestPass(std::size_t index) {
    const TRipSessionTrack& track = tracks_[index];
    PointAtTrack(cd_, track.Track, track.Sectors);
    if (track.ReadWhole) {
        // The test pass is read as the copy is, by the same strategy.
        ReadWhole(index, TRipSessionEvent::TKind::Testing)->StreamAudio(CDChunkBytes, track.OnTestRead);
        return;
    }
    cd_.Init();
    try {
        const int64_t size = cd_.Size();
        int64_t read = 0;
        int32_t shown = -1;
        std::vector<uint8_t> chunk(CDChunkBytes);
        for (int32_t got = 0;;) {
            const auto percent = static_cast<int32_t>(size > 0 ? read * 100 / size : 0);
            {
                std::lock_guard lock(mutex_);
                if (stopRequested_) throw EACSException("Stopped.");
                if (percent != shown) Post({TRipSessionEvent::TKind::Testing, index, track.Track, percent, {}});
            }
            shown = percent;
            if ((got = cd_.ReadData(chunk.data(), CDChunkBytes)) <= 0) break;
            track.OnTestRead(chunk.data(), static_cast<std::size_t>(got));
            read += got;
        }
    } catch (...) {
        cd_.Reset();
        throw;
    }
    cd_.Flush();
}

// --- Dispatching -------------------------------------------------------------

void TRipSession::Dispatch() {
    while (DispatchStep()) {
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    eventsWake_.notify_all();
    if (OnEventsQueued) OnEventsQueued();
}

bool TRipSession::TrackReadyToFinish(std::size_t index) const {
    const TTrackRun& run = *runs_[index];
    return run.Started && !run.Finished && run.ReadOver && run.EndedFiles == run.Files.size();
}

bool TRipSession::DispatchStep() {
    std::unique_lock lock(mutex_);
    auto finishable = [&]() -> std::optional<std::size_t> {
        for (std::size_t index = 0; index < nextToStart_; ++index)
            if (TrackReadyToFinish(index)) return index;
        return std::nullopt;
    };
    auto startable = [&] {
        if (nextToStart_ == tracks_.size()) return false;
        const TTrackRun& next = *runs_[nextToStart_];
        return stopRequested_ || (running_ < jobs_ && (next.ReadBegun || next.ReadOver));
    };
    auto allDone = [&] { return nextToStart_ == tracks_.size() && running_ == 0; };
    dispatcherWake_.wait(lock, [&] { return finishable() || startable() || allDone(); });

    if (const std::optional<std::size_t> index = finishable()) {
        lock.unlock();
        FinishTrack(*index);
        return true;
    }
    if (!startable()) return false;
    const std::size_t index = nextToStart_++;
    TTrackRun& run = *runs_[index];
    if (stopRequested_) {
        PostOutcome(index, TRipSessionEvent::TKind::Stopped, stopReason_);
        return true;
    }
    if (run.ReadError) {
        PostOutcome(index, TRipSessionEvent::TKind::Failed, *run.ReadError);
        return true;
    }
    run.Started = true;
    ++running_;
    if (run.LastPercent < 0) {
        Post({TRipSessionEvent::TKind::Progress, index, tracks_[index].Track, 0, {}});
        run.LastPercent = 0;
    }
    lock.unlock();
    StartTrack(index);
    return true;
}

void TRipSession::StartTrack(std::size_t index) {
    for (std::size_t file = 0; file < tracks_[index].Files.size(); ++file) StartFile(index, file);
    // A track with no file at all has ended as soon as it is read.
    std::lock_guard lock(mutex_);
    dispatcherWake_.notify_all();
}

void TRipSession::StartFile(std::size_t index, std::size_t file) {
    const TRipSessionFile& target = tracks_[index].Files[file];
    TFileRun& run = runs_[index]->Files[file];
    try {
        run.Writer = target.MakeWriter();
        TACSFileOut& writer = *run.Writer;
        writer.FileName = target.Path;
        if (target.BeforeRun) target.BeforeRun(writer);
        TACSInput* input = &buffers_->Cursor(index, file);
        if (tracks_[index].FileWindow) {
            run.Window = std::make_unique<TPcmWindowInput>(*input);
            run.Window->SetWindow(tracks_[index].FileWindow);
            input = run.Window.get();
        }
        if (tracks_[index].Deemphasis) {
            run.Filter = std::make_unique<TDeemphasisInput>(*input);
            run.Filter->SetEnabled(true);
            input = run.Filter.get();
        }
        writer.SetInput(input);
        writer.OnProgress = [this, index](TACSOutput*) { FileProgress(index); };
        writer.OnDone = [this, index, file](TACSOutput*) { FileEnded(index, file, std::nullopt); };
        writer.OnThreadException = [this, index, file](TACSOutput*, const std::exception& e) {
            FileEnded(index, file, std::string(e.what()));
        };
        // A failed start is reported through OnThreadException, here.
        writer.Run();
    } catch (const std::exception& e) {
        FileEnded(index, file, std::string(e.what()));
    }
}

void TRipSession::FileProgress(std::size_t index) {
    // Asked before the lock: the buffers have a lock of their own.
    const int64_t bytes = buffers_->TrackBytes(index);
    if (bytes <= 0) return;
    std::lock_guard lock(mutex_);
    TTrackRun& run = *runs_[index];
    std::optional<int32_t> slowest;
    for (std::size_t file = 0; file < run.Files.size(); ++file) {
        if (run.Files[file].Ended) continue;
        // A writer not yet started counts as at 0.
        const auto percent = static_cast<int32_t>(buffers_->Cursor(index, file).Position() * 100 / bytes);
        slowest = std::min(slowest.value_or(percent), percent);
    }
    if (!slowest || *slowest <= run.LastPercent) return;
    run.LastPercent = *slowest;
    Post({TRipSessionEvent::TKind::Progress, index, tracks_[index].Track, *slowest, {}});
}

void TRipSession::FileEnded(std::size_t index, std::size_t file, std::optional<std::string> error) {
    // A writer that never read closes its cursor here, so the track's chunks go.
    buffers_->Close(index, file);
    std::lock_guard lock(mutex_);
    TTrackRun& run = *runs_[index];
    TFileRun& ended = run.Files[file];
    if (ended.Ended) return;
    ended.Ended = true;
    ended.Error = std::move(error);
    ++run.EndedFiles;
    dispatcherWake_.notify_all();
}

// --- Finishing ---------------------------------------------------------------

std::optional<std::string> TRipSession::FinishFile(std::size_t index, std::size_t file) {
    const TRipSessionFile& target = tracks_[index].Files[file];
    TFileRun& run = runs_[index]->Files[file];
    run.Writer.reset();  // its worker has raised its last event; this joins it
    run.Filter.reset();
    run.Window.reset();
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        error = run.Error;
    }
    const bool written = !error && buffers_->Cursor(index, file).ReachedEnd();
    if (written && target.Complete) {
        try {
            target.Complete();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (!written || error) RemoveUnlessLocked(target.Path);
    if (error && tracks_[index].Files.size() > 1 && !target.Label.empty()) return target.Label + ": " + *error;
    return error;
}

void TRipSession::FinishTrack(std::size_t index) {
    std::vector<std::string> errors;
    bool complete = true;
    for (std::size_t file = 0; file < tracks_[index].Files.size(); ++file) {
        if (std::optional<std::string> error = FinishFile(index, file)) errors.push_back(std::move(*error));
        complete = complete && buffers_->Cursor(index, file).ReachedEnd();
    }
    std::unique_lock lock(mutex_);
    TTrackRun& run = *runs_[index];
    --running_;
    if (run.ReadError) errors.assign(1, *run.ReadError);
    if (errors.empty() && complete) {
        // The writers raise progress when their rounded share changes; a
        // done track always shows its full 100.
        if (run.LastPercent != 100) Post({TRipSessionEvent::TKind::Progress, index, tracks_[index].Track, 100, {}});
        PostOutcome(index, TRipSessionEvent::TKind::Done, {});
        return;
    }
    if (errors.empty()) {
        PostOutcome(index, TRipSessionEvent::TKind::Stopped, stopReason_);
        return;
    }
    std::string message;
    for (const std::string& error : errors) message += (message.empty() ? "" : "; ") + error;
    PostOutcome(index, TRipSessionEvent::TKind::Failed, message);
    if (options_.StopOnError && !stopRequested_) {
        stopRequested_ = true;
        stopReason_ = "Not ripped after the failure of track " + std::to_string(tracks_[index].Track) + ".";
        lock.unlock();
        StopAll();
    }
}
