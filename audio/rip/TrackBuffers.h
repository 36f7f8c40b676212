// The PCM of a rip's tracks on its way from the one reader to the writers of
// each track. The reader appends whole chunks; every writer of a track reads
// them through a cursor of its own (TTrackCursor, an input like any other),
// and a chunk is let go once every cursor of its track has passed it. All
// tracks together hold at most a budget of bytes: the reader waits for room,
// so memory stays flat however long the disc is. The storage of chunks let go
// is filled again by the reader (PcmChunkPool.h).
//
// Every cursor of every track exists from the start and holds its track's
// chunks until it reads them or is closed: a writer that never starts must
// have its cursor closed, or its track's chunks stay forever.
//
// Thread-safety: one reader thread calls BeginTrack, Append, EndTrack and
// FailTrack; each cursor is read by one writer's worker; Close and Stop may
// be called from any thread. One mutex guards everything.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/ACS_Classes.h"
#include "rip/PcmChunkPool.h"

class TTrackBuffers;

using TPcmChunk = std::shared_ptr<const TPooledPcm>;

// One writer's view of one track: 16-bit stereo PCM at 44100 Hz, from the
// track's first byte to its last. A read waits for the reader; at the end of
// the track it returns 0, and after a failed read of the drive it throws that
// failure. After Stop it returns 0 at once, without reaching the end.
class TTrackCursor : public TACSInput {
public:
    TTrackCursor(TTrackBuffers& buffers, std::size_t track, std::size_t index)
        : buffers_(buffers), track_(track), index_(index) {}
    ~TTrackCursor() override;

    int32_t BitsPerSample() override { return 16; }
    int32_t Channels() override { return 2; }
    int32_t SampleRate() override { return 44100; }
    int32_t ReadData(void* buffer, int32_t capacity) override;
    // Starts at the track's first byte; the track's read must have begun.
    void Init() override;
    // Closes the cursor: its chunks are let go, and it reads nothing more.
    void Flush() override;

    // Whether a read returned the end of the track after its last byte.
    bool ReachedEnd() const noexcept { return reachedEnd_.load(std::memory_order_acquire); }

private:
    TTrackBuffers& buffers_;
    const std::size_t track_;
    const std::size_t index_;
    TPcmChunk chunk_;  // the chunk being read, and the offset of its next byte
    std::size_t offset_ = 0;
    std::atomic<bool> reachedEnd_{false};
};

class TTrackBuffers {
public:
    // `cursorsPerTrack[i]`: how many writers read track i.
    TTrackBuffers(const std::vector<std::size_t>& cursorsPerTrack, std::size_t budgetBytes);
    TTrackBuffers(const TTrackBuffers&) = delete;
    TTrackBuffers& operator=(const TTrackBuffers&) = delete;
    ~TTrackBuffers();

    TTrackCursor& Cursor(std::size_t track, std::size_t index) { return *tracks_[track].Cursors[index]; }
    // The size of a track in bytes, once its read has begun (0 before).
    int32_t TrackBytes(std::size_t track) const;

    // The reader's side, for one track after another.
    void BeginTrack(std::size_t track, int32_t bytes);
    // Storage for the next chunk to append (its contents are left over).
    TPcmBytes ChunkStorage(std::size_t bytes) { return pool_->Take(bytes); }
    // Waits for room within the budget; returns false (keeping nothing) when
    // no cursor of the track reads any more, or after Stop.
    bool Append(std::size_t track, TPcmBytes chunk);
    void EndTrack(std::size_t track);
    // Cursors that reach the place of the failure throw `message`.
    void FailTrack(std::size_t track, const std::string& message);

    // Closes a cursor (idempotent).
    void Close(std::size_t track, std::size_t index);
    // Every waiting read and append returns at once, and every later one too.
    void Stop();

    // The bytes held now, and the most ever held (for the budget's tests and benchmarks).
    std::size_t HeldBytes() const;
    std::size_t PeakBytes() const;

private:
    friend class TTrackCursor;

    struct TCursorState {
        std::size_t Next = 0;  // the index of the next chunk to hand out
        bool Closed = false;
    };
    struct TTrack {
        int32_t Bytes = 0;
        bool Begun = false;
        bool Ended = false;
        std::optional<std::string> Failure;
        std::deque<TPcmChunk> Chunks;
        std::size_t FirstIndex = 0;  // the index of Chunks.front()
        std::vector<TCursorState> States;
        std::vector<std::unique_ptr<TTrackCursor>> Cursors;
    };

    // The next chunk for a cursor, waiting for it; nullptr at the end or after
    // Stop (`ended` tells which). Throws the track's failure.
    TPcmChunk NextChunk(std::size_t track, std::size_t index, bool& ended);
    // Lets go of the chunks every open cursor has passed; lock held.
    void ReleasePassed(TTrack& track);
    bool Abandoned(const TTrack& track) const;

    const std::size_t budget_;
    const std::shared_ptr<TPcmChunkPool> pool_ = std::make_shared<TPcmChunkPool>();
    mutable std::mutex mutex_;
    std::condition_variable dataArrived_;
    std::condition_variable roomFreed_;
    std::vector<TTrack> tracks_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
    bool stopped_ = false;
};
