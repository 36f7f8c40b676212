#include "pipeline/FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pipeline/EACSException.h"

namespace {

int OpenFlags(TFileStream::Mode mode) {
    switch (mode) {
    case TFileStream::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
    case TFileStream::Mode::ReadWrite: return O_RDWR | O_CLOEXEC;
    case TFileStream::Mode::Read: return O_RDONLY | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

}  // namespace

TFileStream::TFileStream(const std::string& path, Mode mode) : path_(path) {
    fd_ = ::open(path.c_str(), OpenFlags(mode), 0666);
    if (fd_ < 0) Fail(errno);
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

void TFileStream::Fail(int error) const {
    throw EACSException(path_ + ": " + std::strerror(error));
}

void TFileStream::Write(const void* data, std::size_t count) {
    auto bytes = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t written = ::write(fd_, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

std::size_t TFileStream::Read(void* data, std::size_t count) {
    auto bytes = static_cast<char*>(data);
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(fd_, bytes + total, count - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void TFileStream::Seek(int64_t position) {
    if (::lseek(fd_, position, SEEK_SET) < 0) Fail(errno);
}

int64_t TFileStream::Position() const {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) Fail(errno);
    return position;
}

int64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail(errno);
    return info.st_size;
}

void TFileStream::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}
