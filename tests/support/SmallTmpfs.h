// A tmpfs of a given size, mounted on a folder while it lives, for running
// out of disk space. Mounting needs root: `Mounted()` is false otherwise, and
// the test skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

class TSmallTmpfs {
public:
    // `flags` are mount(2) flags, e.g. MS_RDONLY for a folder no one can write.
    TSmallTmpfs(const std::filesystem::path& where, std::size_t bytes, unsigned long flags = 0) : where_(where) {
        std::filesystem::create_directories(where_);
        if (::geteuid() != 0) return;
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    TSmallTmpfs(const TSmallTmpfs&) = delete;
    TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;
    ~TSmallTmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool Mounted() const noexcept { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};
