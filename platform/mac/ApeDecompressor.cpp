#include "ApeDecompressor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "ApeError.h"

namespace ape {
namespace {

TFileHandle OpenForReading(const std::string& path, uint64_t& size) {
    TFileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen()) throw TApeError(ERROR_INVALID_INPUT_FILE);
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) throw TApeError(ERROR_INVALID_INPUT_FILE);
    size = static_cast<uint64_t>(status.st_size);
    return file;
}

TApeFileHeader ReadHeader(const std::string& path, TFileHandle& file) {
    uint64_t size = 0;
    file = OpenForReading(path, size);
    return ReadApeFileHeader(file, size);
}

}  // namespace

TApeDecompressor::TApeDecompressor(const std::string& path)
    : header_(ReadHeader(path, file_)),
      frameDecoder_(header_.Channels, header_.Level),
      md5_(std::make_unique<TMd5>()),
      hashedUpTo_(header_.HeaderDataStart) {}

void TApeDecompressor::Fail(int code) {
    failure_ = code;
    frameOpen_ = false;
    throw TApeError(code);
}

// Reads frame `frame` from the word boundary at or before its start (the
// reversal grid starts at the first frame) through the word holding its last byte.
void TApeDecompressor::StartFrame(uint32_t frame) {
    const uint64_t start = header_.FrameStarts[frame];
    const uint64_t end = header_.FrameEnd(frame);
    const uint64_t skip = (start - header_.FrameDataStart) % 4;
    const uint64_t wordStart = start - skip;
    const uint64_t wordBytes = (end - wordStart + 3) / 4 * 4;
    frameBytes_.assign(wordBytes, 0);
    const uint64_t available = std::min(wordBytes, header_.FrameDataEnd - wordStart);
    if (file_.ReadAt(frameBytes_.data(), available, int64_t(wordStart)) != available) Fail(ERROR_IO_READ);
    if (md5_) HashBytes(frameBytes_.data(), wordStart, available);
    for (std::size_t i = 0; i + 4 <= frameBytes_.size(); i += 4) {
        std::swap(frameBytes_[i], frameBytes_[i + 3]);
        std::swap(frameBytes_[i + 1], frameBytes_[i + 2]);
    }
    const bool last = frame + 1 == header_.TotalFrames;
    frameDecoder_.Begin(frameBytes_.data() + skip, end - start, header_.FrameBlocks(frame), last);
    frame_ = frame;
    frameOpen_ = true;
}

void TApeDecompressor::FinishFrame() {
    frameOpen_ = false;
    ++frame_;
    if (frame_ == header_.TotalFrames && md5_) CheckMd5();
}

int64_t TApeDecompressor::GetData(int16_t* pcm, int64_t blocks) {
    if (failure_) throw TApeError(failure_);
    int64_t done = 0;
    try {
        while (done < blocks && frame_ < header_.TotalFrames) {
            if (!frameOpen_) StartFrame(frame_);
            const uint32_t ask = uint32_t(std::min<int64_t>(blocks - done, frameDecoder_.Remaining()));
            const uint32_t got = frameDecoder_.Decode(pcm + done * header_.Channels, ask);
            done += got;
            block_ += got;
            if (frameDecoder_.Remaining() == 0) FinishFrame();
        }
    } catch (const TApeError& e) {
        Fail(e.Code());
    }
    return done;
}

void TApeDecompressor::Seek(int64_t block) {
    if (block < 0 || block > header_.TotalBlocks()) throw TApeError(ERROR_BAD_PARAMETER);
    if (failure_) throw TApeError(failure_);
    // Reading from the start again restarts the MD5; any other seek ends it.
    if (block == 0) {
        md5_ = std::make_unique<TMd5>();
        hashedUpTo_ = header_.HeaderDataStart;
    } else {
        md5_.reset();
    }
    frameOpen_ = false;
    frame_ = static_cast<uint32_t>(block / header_.BlocksPerFrame);
    block_ = int64_t(frame_) * header_.BlocksPerFrame;
    if (frame_ >= header_.TotalFrames) {
        frame_ = header_.TotalFrames;
        block_ = header_.TotalBlocks();
        return;
    }
    const int64_t drop = block - block_;
    scratch_.resize(std::size_t(std::min<int64_t>(drop, 4096)) * header_.Channels);
    for (int64_t left = drop; left > 0;) {
        const int64_t got = GetData(scratch_.data(), std::min<int64_t>(left, 4096));
        if (got == 0) break;
        left -= got;
    }
}

void TApeDecompressor::HashBytes(const uint8_t* bytes, uint64_t offset, uint64_t count) {
    if (offset > hashedUpTo_) HashFileUpTo(offset);
    const uint64_t end = offset + count;
    if (end <= hashedUpTo_) return;
    const uint64_t from = hashedUpTo_ - offset;
    md5_->Update(bytes + from, std::size_t(end - hashedUpTo_));
    hashedUpTo_ = end;
}

void TApeDecompressor::HashFileUpTo(uint64_t end) {
    std::vector<uint8_t> piece(std::size_t(std::min<uint64_t>(end - hashedUpTo_, 1 << 16)));
    while (hashedUpTo_ < end) {
        const std::size_t count = std::size_t(std::min<uint64_t>(end - hashedUpTo_, piece.size()));
        if (file_.ReadAt(piece.data(), count, int64_t(hashedUpTo_)) != count) Fail(ERROR_IO_READ);
        md5_->Update(piece.data(), count);
        hashedUpTo_ += count;
    }
}

// The digest covers the stored WAV header, the frames and the terminating
// data, then the APE header and the seek table.
void TApeDecompressor::CheckMd5() {
    HashFileUpTo(header_.TerminatingEnd);
    hashedUpTo_ = header_.HeaderStart;
    HashFileUpTo(header_.HeaderStart + header_.HeaderAndTableBytes);
    const TMd5::TDigest digest = md5_->Final();
    md5_.reset();
    if (!std::equal(digest.begin(), digest.end(), header_.Md5.begin())) Fail(ERROR_INVALID_CHECKSUM);
}

}  // namespace ape
