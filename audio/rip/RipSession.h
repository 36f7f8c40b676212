// A rip of several tracks at once. One reader reads the chosen tracks of the
// CD input in their order, one after another without waiting for any
// encoder, into a bounded buffer (TrackBuffers.h); up to `Jobs` tracks are
// encoded at the same time, each into every file asked of it (one writer per
// file, so one read serves several formats). Each file is completed (tagged,
// renamed: the caller's `Complete`) as soon as its own track is done.
//
// Outcomes. A track is Done when every one of its files was written to the
// end and completed; Failed when the drive could not read it or any of its
// writers failed (its complete files of other formats stay); Stopped when
// Stop came first. A file that is not complete is deleted, so nothing
// incomplete ever carries a final name. A failed track does not hold back
// the others unless `StopOnError` is set.
//
// Events. Every track gets Progress events (the first at 0 when its writers
// start, or earlier when its audio is read whole: from its read's start;
// with a test read, Testing events before them) and then exactly one
// of Done, Failed or Stopped, in that order; the events of different tracks
// interleave. They wait in a queue for the owner
// to take them (TakeEvents), on any thread it likes.
//
// Threads. The session owns the CD input from Start to its end: nothing else
// may use it meanwhile. `OnRead` and `OnTestRead` run on the reading thread;
// everything they did is visible to whoever takes that track's last event.
// MakeWriter, BeforeRun and Complete run on the session's own thread.
// Stop, WaitForEvents and TakeEvents may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cd/ACS_CDROM.h"
#include "rip/PcmWindow.h"
#include "pipeline/ACS_Classes.h"

class TTrackBuffers;
class TTrackSpool;

// Points `cd` at `track` alone, or at `sectors` when given.
void PointAtTrack(TCDIn& cd, int32_t track, const std::optional<TSectorRange>& sectors);

using TPcmSink = std::function<void(const uint8_t* data, std::size_t bytes)>;

// One file of one track.
struct TRipSessionFile {
    // A configured writer, not yet run (it may throw: the file then fails).
    std::function<std::unique_ptr<TACSFileOut>()> MakeWriter;
    // The file the writer writes (a temporary name: deleted unless complete).
    std::string Path;
    // Names the file in messages when a track has several, e.g. "flac".
    std::string Label;
    // Just before the run, e.g. hands the writer the track's tags.
    std::function<void(TACSFileOut&)> BeforeRun;
    // After the writer has written the whole track: tags and the final name.
    // A throw fails the file, whose temporary file is then deleted.
    std::function<void()> Complete;
};

struct TRipSessionTrack {
    int32_t Track = 0;
    std::vector<TRipSessionFile> Files;
    // Every byte of the track as read for the files, in order.
    TPcmSink OnRead;
    // When set, the track is first read once for this alone (a test pass).
    TPcmSink OnTestRead;
    // When set, called on the reading thread before the track's first read
    // (its test pass's, when it has one).
    std::function<void()> BeforeRead;
    // When set, the track's audio comes whole from here (a read strategy
    // that reads the drive as it sees fit, TrackReadStrategy.h) instead of
    // being streamed from the CD input, which is pointed at the track first
    // (a test pass is read so too). Runs on the reading thread, raising
    // `progress` with its share done in percent as it goes (the track's
    // Progress, or Testing for a test pass, events); a throw fails the track.
    using TReadProgress = std::function<void(int32_t percent)>;
    std::function<std::unique_ptr<TTrackSpool>(const TReadProgress& progress)> ReadWhole;
    // The files get the track through the de-emphasis filter; OnRead and
    // OnTestRead still see it as read.
    bool Deemphasis = false;
    // The sectors read for the track when not exactly the track (its gap
    // moved, or the whole disc), and the part of them its files get
    // (OnRead and OnTestRead see all of them).
    std::optional<TSectorRange> Sectors;
    std::optional<TPcmWindow> FileWindow;
};

struct TRipSessionOptions {
    int Jobs = 0;  // tracks encoded at once; 0: one per processor core
    bool StopOnError = false;
    // What all tracks together may hold between the reader and the writers.
    std::size_t BufferBytes = std::size_t{32} << 20;
    // One track at a time, at the owner's pace: each track after the first
    // is read only once the one before has its outcome and the owner has
    // called Continue (the window's queue steps a second between tracks).
    bool Stepped = false;
};

struct TRipSessionEvent {
    // Testing: the test read of Test & Copy, before the track's Progress.
    enum class TKind { Testing, Progress, Done, Failed, Stopped };
    TKind Kind = TKind::Progress;
    std::size_t Index = 0;  // in the session's list of tracks
    int32_t Track = 0;
    int32_t Percent = 0;  // Progress: of the track, by its slowest writer; Testing: of its test read
    std::string Message;  // Failed: what went wrong; Stopped after another track's failure: why
};

class TRipSession {
public:
    TRipSession(TCDIn& cd, std::vector<TRipSessionTrack> tracks, TRipSessionOptions options);
    TRipSession(const TRipSession&) = delete;
    TRipSession& operator=(const TRipSession&) = delete;
    // Stops, and waits for every thread and writer to end.
    ~TRipSession();

    // Raised on one of the session's threads whenever an event is queued;
    // set it before Start. It must not call back into the session.
    std::function<void()> OnEventsQueued;

    void Start();
    // Ends the rip: reading stops, the writers end at their next read, and
    // tracks not complete are Stopped. Returns at once.
    void Stop() noexcept;
    // Stepped: lets the reader go on to the next track once the one before
    // has its outcome.
    void Continue();
    // Waits until an event is queued or the session has ended; returns
    // whether either is so.
    bool WaitForEvents(std::chrono::milliseconds timeout);
    std::vector<TRipSessionEvent> TakeEvents();
    // Every track has its outcome and every thread has ended (its events
    // may still be queued).
    bool Ended() const;
    // The most PCM the buffer held at once, in bytes.
    std::size_t PeakBufferBytes() const;
    int Jobs() const noexcept { return jobs_; }

private:
    struct TFileRun;
    struct TTrackRun;

    void ReadTracks();
    void ReadTrack(std::size_t index);
    void ReadTestPass(std::size_t index);
    // The track's size is known: its writers may start.
    void BeginRead(std::size_t index, int64_t bytes);
    // The reader has passed the track, read or not.
    void EndRead(std::size_t index, std::optional<std::string> failure);
    // Hands the track's audio, read whole, to its files.
    void HandOnWhole(std::size_t index, const TTrackSpool& audio);
    // The track's audio read whole, its read's progress posted as `kind` events.
    std::unique_ptr<TTrackSpool> ReadWhole(std::size_t index, TRipSessionEvent::TKind kind);
    // Stepped: waits until track `index` may be read; false once stopped.
    bool MayRead(std::size_t index);
    void Dispatch();
    // The next step of the dispatcher; false when everything has ended.
    bool DispatchStep();
    void StartTrack(std::size_t index);
    void StartFile(std::size_t index, std::size_t file);
    void FinishTrack(std::size_t index);
    // Completes or deletes one file; returns its failure, if any.
    std::optional<std::string> FinishFile(std::size_t index, std::size_t file);
    void FileEnded(std::size_t index, std::size_t file, std::optional<std::string> error);
    void FileProgress(std::size_t index);
    // Lock held.
    void Post(TRipSessionEvent event);
    void PostOutcome(std::size_t index, TRipSessionEvent::TKind kind, std::string message);
    void Notify();
    bool TrackReadyToFinish(std::size_t index) const;
    void StopAll();

    TCDIn& cd_;
    std::vector<TRipSessionTrack> tracks_;
    const TRipSessionOptions options_;
    const int jobs_;
    std::unique_ptr<TTrackBuffers> buffers_;
    std::vector<std::unique_ptr<TTrackRun>> runs_;

    mutable std::mutex mutex_;
    std::condition_variable dispatcherWake_;
    std::condition_variable eventsWake_;
    std::deque<TRipSessionEvent> events_;  // guarded by mutex_
    bool stopRequested_ = false;           // guarded by mutex_
    std::string stopReason_;               // guarded by mutex_: empty for the user's Stop
    bool ended_ = false;                   // guarded by mutex_
    std::size_t released_ = 0;             // guarded by mutex_: Stepped, the tracks Continue let go
    std::size_t nextToStart_ = 0;          // dispatcher only
    int running_ = 0;                      // dispatcher only

    std::thread reader_;
    std::thread dispatcher_;
};
