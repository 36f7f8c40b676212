#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ImageSource.h"
#include "UniqueFd.h"

namespace cue {
namespace {

class TBinarySource : public TImageSource {
public:
    TBinarySource(TUniqueFd fd, int64_t bytes, int sectorSize, bool bigEndian)
        : fd_(std::move(fd)), frames_(bytes / sectorSize), sectorSize_(sectorSize), bigEndian_(bigEndian) {}

    int64_t Frames() const override { return frames_; }

    bool Read(int64_t first, int32_t count, uint8_t* out) override {
        if (first < 0 || count < 0 || first + count > frames_) return false;
        const std::size_t bytes = static_cast<std::size_t>(count) * kFrameBytes;
        if (sectorSize_ != kFrameBytes) {
            std::memset(out, 0, bytes);
            return true;
        }
        if (!fd_.ReadAt(out, bytes, first * kFrameBytes)) return false;
        if (bigEndian_) {
            for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(out[i], out[i + 1]);
        }
        return true;
    }

private:
    TUniqueFd fd_;
    int64_t frames_;
    int sectorSize_;
    bool bigEndian_;
};

}  // namespace

std::unique_ptr<TImageSource> OpenBinarySource(const std::string& path, int sectorSize, bool bigEndian) {
    TUniqueFd fd = TUniqueFd::OpenForReading(path);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0) throw ImageFileError("Cannot read \"" + path + "\": " + std::strerror(errno));
    return std::make_unique<TBinarySource>(std::move(fd), status.st_size, sectorSize, bigEndian);
}

}  // namespace cue
