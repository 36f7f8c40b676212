#include "rip/PcmChunkPool.h"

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
