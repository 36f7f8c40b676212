#include "rip/WholeDiscChecksums.h"

#include <algorithm>

namespace {

constexpr int64_t kSampleFrameBytes = 4;  // one 16-bit stereo sample

}  // namespace

TWholeDiscChecksums::TWholeDiscChecksums(verify::RipVerification& verification, const TRipDiscStructure& disc,
                                         const TWholeDiscRange& whole, std::vector<std::string> files)
    : verification_(verification), disc_(disc), whole_(whole), files_(std::move(files)) {}

TPcmTap::Sink TWholeDiscChecksums::Sink() {
    return [this](const uint8_t* data, std::size_t bytes) { Take(data, bytes); };
}

int64_t TWholeDiscChecksums::Offset(int32_t sector) const {
    return int64_t{sector - whole_.Sectors.First} * CDSectorBytes;
}

int64_t TWholeDiscChecksums::TrackEnd(int32_t track) const {
    return Offset(track < whole_.LastTrack ? disc_.Start(track + 1) : whole_.Sectors.End);
}

void TWholeDiscChecksums::Take(const uint8_t* data, std::size_t bytes) {
    while (bytes > 0) {
        if (track_ == 0 && position_ >= Offset(disc_.Start(whole_.FirstTrack))) {
            track_ = whole_.FirstTrack;
            checksummer_ = verification_.NewChecksummer(track_);
        }
        if (track_ > whole_.LastTrack) return;  // past the last track: nothing is left to check
        const int64_t boundary = track_ == 0 ? Offset(disc_.Start(whole_.FirstTrack)) : TrackEnd(track_);
        const auto count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(bytes), boundary - position_));
        if (track_ != 0 && count > 0) checksummer_->Add(data, count);
        data += count;
        bytes -= count;
        position_ += static_cast<int64_t>(count);
        if (track_ != 0 && position_ == boundary) {
            RecordTrack();
            if (++track_ <= whole_.LastTrack) checksummer_ = verification_.NewChecksummer(track_);
        }
    }
}

void TWholeDiscChecksums::RecordTrack() {
    verification_.RecordCopy(track_, checksummer_->Result(), files_, Offset(disc_.Start(track_)) / kSampleFrameBytes);
    checksummer_.reset();
}

void TWholeDiscChecksums::Finish() {
    if (checksummer_) RecordTrack();
}
