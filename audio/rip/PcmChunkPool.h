// Storage for the PCM chunks between a rip's reader and its writers, used
// again and again: a chunk let go by its last reader gives its bytes back, and
// the reader fills them with the next chunk. Once the pool holds what the
// track buffers' budget lets be in use at the same time, nothing more is
// allocated, however long the disc.
//
// Thread-safety: Take and Give on any thread; a TPcmBytes on one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Bytes of one chunk: a fixed capacity, of which the first size() count.
// The pages are mapped and filled in by one system call as the storage is
// made, instead of by a page fault for every 4 KB the drive's data lands in.
class TPcmBytes {
public:
    explicit TPcmBytes(std::size_t capacity);
    TPcmBytes(TPcmBytes&& other) noexcept
        : bytes_(std::exchange(other.bytes_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
          size_(std::exchange(other.size_, 0)) {}
    TPcmBytes& operator=(TPcmBytes&& other) noexcept {
        if (this != &other) {
            Release();
            bytes_ = std::exchange(other.bytes_, nullptr);
            capacity_ = std::exchange(other.capacity_, 0);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~TPcmBytes() { Release(); }

    uint8_t* data() noexcept { return bytes_; }
    const uint8_t* data() const noexcept { return bytes_; }
    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    // Within the capacity; new bytes hold whatever was there.
    void resize(std::size_t size) noexcept { size_ = size < capacity_ ? size : capacity_; }

private:
    void Release() noexcept;

    uint8_t* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

class TPcmChunkPool {
public:
    // At least `bytes` of storage (size() == bytes), holding whatever a previous chunk left.
    TPcmBytes Take(std::size_t bytes);
    void Give(TPcmBytes storage) noexcept;

private:
    std::mutex mutex_;
    std::vector<TPcmBytes> free_;
};

// A chunk's bytes, given back to their pool when the chunk is let go.
class TPooledPcm {
public:
    TPooledPcm(TPcmBytes bytes, std::shared_ptr<TPcmChunkPool> pool)
        : bytes_(std::move(bytes)), pool_(std::move(pool)) {}
    TPooledPcm(const TPooledPcm&) = delete;
    TPooledPcm& operator=(const TPooledPcm&) = delete;
    ~TPooledPcm() { pool_->Give(std::move(bytes_)); }

    const uint8_t* data() const noexcept { return bytes_.data(); }
    std::size_t size() const noexcept { return bytes_.size(); }

private:
    TPcmBytes bytes_;
    std::shared_ptr<TPcmChunkPool> pool_;
};
