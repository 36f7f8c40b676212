#include "rip/TrackBuffers.h"

#include <algorithm>
#include <cstring>

// --- TTrackCursor ------------------------------------------------------------

TTrackCursor::~TTrackCursor() { DetachFromHolders(); }

void TTrackCursor::Init() {
    size_ = buffers_.TrackBytes(track_);
    position_ = 0;
    chunk_.reset();
    offset_ = 0;
    busy_ = true;
}

int32_t TTrackCursor::ReadData(void* buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    if (!chunk_ || offset_ == chunk_->size()) {
        bool ended = false;
        chunk_ = buffers_.NextChunk(track_, index_, ended);
        offset_ = 0;
        if (!chunk_) {
            if (ended) reachedEnd_.store(true, std::memory_order_release);
            return 0;
        }
    }
    const std::size_t count = std::min(chunk_->size() - offset_, static_cast<std::size_t>(capacity));
    std::memcpy(buffer, chunk_->data() + offset_, count);
    offset_ += count;
    position_ += static_cast<int32_t>(count);
    return static_cast<int32_t>(count);
}

void TTrackCursor::Flush() {
    chunk_.reset();
    busy_ = false;
    buffers_.Close(track_, index_);
}

// --- TTrackBuffers -----------------------------------------------------------

TTrackBuffers::TTrackBuffers(const std::vector<std::size_t>& cursorsPerTrack, std::size_t budgetBytes)
    : budget_(budgetBytes), tracks_(cursorsPerTrack.size()) {
    for (std::size_t track = 0; track < tracks_.size(); ++track) {
        tracks_[track].States.resize(cursorsPerTrack[track]);
        for (std::size_t index = 0; index < cursorsPerTrack[track]; ++index)
            tracks_[track].Cursors.push_back(std::make_unique<TTrackCursor>(*this, track, index));
    }
}

TTrackBuffers::~TTrackBuffers() = default;

int32_t TTrackBuffers::TrackBytes(std::size_t track) const {
    std::lock_guard lock(mutex_);
    return tracks_[track].Bytes;
}

void TTrackBuffers::BeginTrack(std::size_t track, int32_t bytes) {
    std::lock_guard lock(mutex_);
    tracks_[track].Bytes = bytes;
    tracks_[track].Begun = true;
}

bool TTrackBuffers::Abandoned(const TTrack& track) const {
    return std::all_of(track.States.begin(), track.States.end(), [](const TCursorState& state) { return state.Closed; });
}

bool TTrackBuffers::Append(std::size_t index, TPcmBytes chunk) {
    const std::size_t bytes = chunk.size();
    std::unique_lock lock(mutex_);
    TTrack& track = tracks_[index];
    // A chunk larger than the budget still goes in once the rest is gone.
    roomFreed_.wait(lock, [&] { return stopped_ || Abandoned(track) || held_ == 0 || held_ + bytes <= budget_; });
    if (stopped_ || Abandoned(track)) return false;
    track.Chunks.push_back(std::make_shared<const TPooledPcm>(std::move(chunk), pool_));
    held_ += bytes;
    peak_ = std::max(peak_, held_);
    dataArrived_.notify_all();
    return true;
}

void TTrackBuffers::EndTrack(std::size_t track) {
    std::lock_guard lock(mutex_);
    tracks_[track].Ended = true;
    dataArrived_.notify_all();
}

void TTrackBuffers::FailTrack(std::size_t track, const std::string& message) {
    std::lock_guard lock(mutex_);
    tracks_[track].Failure = message;
    dataArrived_.notify_all();
}

TPcmChunk TTrackBuffers::NextChunk(std::size_t index, std::size_t cursor, bool& ended) {
    std::unique_lock lock(mutex_);
    TTrack& track = tracks_[index];
    TCursorState& state = track.States[cursor];
    auto available = [&] { return state.Next < track.FirstIndex + track.Chunks.size(); };
    dataArrived_.wait(lock, [&] { return stopped_ || state.Closed || available() || track.Ended || track.Failure; });
    if (stopped_ || state.Closed) return nullptr;
    if (available()) {
        TPcmChunk chunk = track.Chunks[state.Next - track.FirstIndex];
        ++state.Next;
        ReleasePassed(track);
        return chunk;
    }
    if (track.Failure) throw EACSException(*track.Failure);
    ended = true;
    return nullptr;
}

void TTrackBuffers::ReleasePassed(TTrack& track) {
    std::size_t passed = track.FirstIndex + track.Chunks.size();
    for (const TCursorState& state : track.States)
        if (!state.Closed) passed = std::min(passed, state.Next);
    bool freed = false;
    while (track.FirstIndex < passed) {
        held_ -= track.Chunks.front()->size();
        track.Chunks.pop_front();
        ++track.FirstIndex;
        freed = true;
    }
    if (freed) roomFreed_.notify_all();
}

void TTrackBuffers::Close(std::size_t index, std::size_t cursor) {
    std::lock_guard lock(mutex_);
    TTrack& track = tracks_[index];
    if (track.States[cursor].Closed) return;
    track.States[cursor].Closed = true;
    ReleasePassed(track);
    // The reader may be waiting for room on a track nobody reads any more.
    roomFreed_.notify_all();
    dataArrived_.notify_all();
}

void TTrackBuffers::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    roomFreed_.notify_all();
    dataArrived_.notify_all();
}

std::size_t TTrackBuffers::HeldBytes() const {
    std::lock_guard lock(mutex_);
    return held_;
}

std::size_t TTrackBuffers::PeakBytes() const {
    std::lock_guard lock(mutex_);
    return peak_;
}
