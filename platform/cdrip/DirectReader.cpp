#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "SectorReader.h"

namespace {

class TDirectReader : public TSectorReader {
public:
    TDirectReader(CdIo_t* cdio, std::string binPath) : cdio_(cdio), binPath_(std::move(binPath)) {}

    int32_t Read(int32_t first, int32_t count, uint8_t* out) override {
        // libcdio reports a read past the end of the file as a success, with
        // stale bytes: sectors the file no longer holds are never read.
        const int32_t held = std::clamp(SectorsInFile() - first, 0, count);
        if (held < count) return held > 0 ? Read(first, held, out) : 0;
        if (ReadRun(first, count, out)) return count;
        // Find the first sector that fails.
        for (int32_t i = 0; i < count; ++i)
            if (!ReadRun(first + i, 1, out + static_cast<std::ptrdiff_t>(i) * SectorBytes)) return i;
        return count;
    }

private:
    int32_t SectorsInFile() const {
        struct stat status {};
        if (stat(binPath_.c_str(), &status) != 0) return 0;
        return static_cast<int32_t>(std::min<off_t>(status.st_size / SectorBytes, INT32_MAX));
    }

    bool ReadRun(int32_t first, int32_t count, uint8_t* out) {
        return cdio_read_audio_sectors(cdio_, out, first, static_cast<uint32_t>(count)) == DRIVER_OP_SUCCESS;
    }

    CdIo_t* cdio_;
    std::string binPath_;
};

}  // namespace

std::unique_ptr<TSectorReader> MakeDirectReader(CdIo_t* cdio, std::string binPath) {
    return std::make_unique<TDirectReader>(cdio, std::move(binPath));
}
