// One owned file descriptor; failed writes and reads raise TApeError with an
// I/O code, so that no write error is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ape {

class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd) : fd_(fd) {}
    TFileHandle(TFileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    // Creates or truncates `path` for writing; ERROR_INVALID_OUTPUT_FILE when it cannot.
    static TFileHandle Create(const std::string& path);
    // An anonymous scratch file in `folder` (on the same file system as the output).
    static TFileHandle CreateScratch(const std::string& folder);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    void Write(const void* data, std::size_t count);
    void WriteAt(const void* data, std::size_t count, int64_t offset);
    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    std::size_t ReadAt(void* data, std::size_t count, int64_t offset);
    // Writes the first `count` bytes of `source`. The kernel copies them
    // where it can, without passing them through this process.
    void Append(TFileHandle& source, int64_t count);
    // Closes the descriptor, reporting a write error the close revealed.
    void Close();

private:
    int fd_ = -1;
};

}  // namespace ape
