// One owner of one file descriptor of an image's file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "ImageSource.h"

namespace cue {

class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : fd_(fd) {}
    TUniqueFd(TUniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TUniqueFd& operator=(TUniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~TUniqueFd() { Reset(); }

    static TUniqueFd OpenForReading(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw ImageFileError("Cannot open \"" + path + "\": " + std::strerror(errno));
        return TUniqueFd(fd);
    }

    int Get() const noexcept { return fd_; }

    // Reads exactly `bytes` at `offset`; false at the end of the file or on an error.
    bool ReadAt(void* out, std::size_t bytes, int64_t offset) const {
        auto* target = static_cast<uint8_t*>(out);
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t got = ::pread(fd_, target + done, bytes - done, offset + static_cast<int64_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
};

}  // namespace cue
