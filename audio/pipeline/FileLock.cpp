#include "pipeline/FileLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "pipeline/EACSException.h"

namespace {

// Opens the file for locking; O_EXCL first tells whether this call made it.
int OpenForLock(const std::string& path, bool& created) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd;
}

}  // namespace

TFileLock::TFileLock(const std::string& path, bool mustOpen) : path_(path) {
    bool created = false;
    const int fd = OpenForLock(path, created);
    if (fd < 0) {
        if (mustOpen) throw EACSException(path + ": " + std::strerror(errno));
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) throw EACSException(path + ": the file is being written by another rip.");
        return;  // no locking here (ENOLCK, EINVAL): write unlocked
    }
    fd_ = fd;
    created_ = created;
}

TFileLock::TFileLock(TFileLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), created_(std::exchange(other.created_, false)) {}

TFileLock& TFileLock::operator=(TFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        created_ = std::exchange(other.created_, false);
    }
    return *this;
}

void TFileLock::DiscardCreatedFile() noexcept {
    struct stat info {};
    if (fd_ >= 0 && created_ && ::fstat(fd_, &info) == 0 && info.st_size == 0) ::unlink(path_.c_str());
    Release();
}

void TFileLock::Release() noexcept {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
    fd_ = -1;
    created_ = false;
}

bool RemoveUnlessLocked(const std::string& path) noexcept {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || ::unlink(path.c_str()) == 0;  // unreadable: no writer can tell
    const bool lockedByWriter = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    const bool removed = !lockedByWriter && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}
