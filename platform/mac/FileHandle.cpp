/*
 * Owns one POSIX descriptor. Ownership moves on move construction and assignment, and the
 * descriptor is closed on destruction. Write, WriteAt and ReadAt loop over partial transfers and
 * retry interrupted calls. Failures become TApeError codes. Append copies a source's first bytes
 * to this handle's current position, using copy_file_range while the kernel accepts it and then a
 * buffer from wherever that left off.
 */
#include "FileHandle.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "ApeError.h"

namespace ape {

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the other one is taken over. The self-check
        // keeps a handle from closing the descriptor it is about to keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TFileHandle::~TFileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

TFileHandle TFileHandle::Create(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw TApeError(ERROR_INVALID_OUTPUT_FILE);
    return TFileHandle(fd);
}

TFileHandle TFileHandle::CreateScratch(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without O_TMPFILE: a named file, unlinked at once.
        std::string pattern = folder + "/.apeXXXXXX";
        // mkostemp rewrites the six X's in `pattern` in place. The file is then unlinked by that
        // same name, so only the descriptor reaches it.
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) throw TApeError(ERROR_INVALID_OUTPUT_FILE);
    return TFileHandle(fd);
}

void TFileHandle::Write(const void* data, std::size_t count) {
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::write(fd_, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure, so the loop cannot spin without making
        // progress.
        if (written <= 0) throw TApeError(ERROR_IO_WRITE);
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void TFileHandle::WriteAt(const void* data, std::size_t count, int64_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::pwrite(fd_, bytes, count, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw TApeError(ERROR_IO_WRITE);
        bytes += written;
        offset += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::size_t TFileHandle::ReadAt(void* data, std::size_t count, int64_t offset) {
    auto* bytes = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd_, bytes + total, count - total, offset + int64_t(total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw TApeError(ERROR_IO_READ);
        // A read of 0 bytes means end of file; the short total is returned and callers compare it
        // with `count`.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void TFileHandle::Append(TFileHandle& source, int64_t count) {
    // `offset` is the source's read position and copy_file_range advances it. Passing nullptr for
    // the output makes it write at, and advance, this handle's file position, so appended bytes
    // follow earlier Write calls.
    loff_t offset = 0;
    while (offset < count) {
        const ssize_t copied =
            ::copy_file_range(source.fd_, &offset, fd_, nullptr, static_cast<std::size_t>(count - offset), 0);
        if (copied > 0) continue;
        if (copied < 0 && errno == EINTR) continue;
        // Zero before `count` is reached means the source holds fewer than `count` bytes.
        if (copied == 0) throw TApeError(ERROR_IO_READ);
        // These errno values mean the kernel will not copy between these two files, so the
        // buffered loop takes over; any other error is reported as a write failure.
        if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP)
            throw TApeError(ERROR_IO_WRITE);
        break;  // not between these files: through a buffer instead
    }
    // The buffer is sized to what is left, at most 1 MiB. For example, 300 bytes left gives a
    // 300-byte buffer; when the kernel copied everything the size is 0 and the loop below does not
    // run.
    std::vector<uint8_t> chunk(static_cast<std::size_t>(std::min<int64_t>(count - offset, 1 << 20)));
    while (offset < count) {
        const auto wanted = static_cast<std::size_t>(std::min<int64_t>(int64_t(chunk.size()), count - offset));
        const std::size_t got = source.ReadAt(chunk.data(), wanted, offset);
        if (got == 0) throw TApeError(ERROR_IO_READ);
        Write(chunk.data(), got);
        offset += static_cast<loff_t>(got);
    }
}

void TFileHandle::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // fd_ is cleared before close, so a throw still leaves the handle closed and the destructor
    // does not close the descriptor again.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw TApeError(ERROR_IO_WRITE);
}

}  // namespace ape
