// A file opened for the audio layer's writers: one owner of one descriptor,
// and every failed operation raised as an EACSException carrying the file's
// name and the system's error text, so that no write error is ever dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TFileStream {
public:
    enum class Mode {
        Create,     // create or truncate, read and write
        ReadWrite,  // open an existing file for reading and writing
        Read,       // open an existing file for reading
    };

    TFileStream(const std::string& path, Mode mode);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream();

    // Writes all of `data` at the current position.
    void Write(const void* data, std::size_t count);
    // Reads up to `count` bytes; fewer only at the end of the file.
    std::size_t Read(void* data, std::size_t count);
    void Seek(int64_t position);
    int64_t Position() const;
    int64_t Size() const;
    // Closes the file and reports an error the close itself revealed
    // (a delayed write error on some file systems). Idempotent.
    void Close();

    const std::string& Path() const noexcept { return path_; }

private:
    [[noreturn]] void Fail(int error) const;

    std::string path_;
    int fd_ = -1;
};
