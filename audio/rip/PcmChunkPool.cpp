#include "rip/PcmChunkPool.h"

#include <sys/mman.h>

#include <new>

TPcmBytes::TPcmBytes(std::size_t capacity) : capacity_(capacity), size_(capacity) {
    void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(mapped);
}

void TPcmBytes::Release() noexcept {
    if (bytes_) ::munmap(bytes_, capacity_);
    bytes_ = nullptr;
}

TPcmBytes TPcmChunkPool::Take(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty() && free_.back().capacity() >= bytes) {
            TPcmBytes storage = std::move(free_.back());
            free_.pop_back();
            storage.resize(bytes);
            return storage;
        }
    }
    return TPcmBytes(bytes);
}

void TPcmChunkPool::Give(TPcmBytes storage) noexcept {
    std::lock_guard lock(mutex_);
    try {
        free_.push_back(std::move(storage));
    } catch (const std::bad_alloc&) {
        // Not kept: the storage is freed, and a later Take allocates anew.
    }
}
