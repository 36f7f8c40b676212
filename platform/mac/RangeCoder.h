// The byte-oriented range encoder of APE 3990 frames: a 31-bit `low`
// register, output delayed by one byte and a count of deferred 0xFF bytes
// through which a carry still propagates. Bytes are appended to the frame's
// logical byte stream.
#pragma once

#include <cstdint>
#include <vector>

namespace ape {

// The overflow table (cumulative starts; entry k+1 - entry k is symbol k's
// width; 64 symbols, the last one the escape).
extern const uint32_t kOverflowTotals[65];
constexpr uint32_t kOverflowEscape = 63;

class TRangeEncoder {
public:
    explicit TRangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

    // Codes a symbol whose cumulative start and width are given in units of 1/65536.
    void EncodeFrequency(uint32_t start, uint32_t width) {
        Normalize();
        const uint32_t unit = range_ >> 16;
        low_ += unit * start;
        range_ = unit * width;
    }
    // Codes `value` (0 <= value < 2^bits) as raw bits; bits <= 16.
    void EncodeBits(uint32_t value, int bits) {
        Normalize();
        range_ >>= bits;
        low_ += range_ * value;
    }
    // Codes `value` (0 <= value < count) with equal probabilities.
    void EncodeUniform(uint32_t value, uint32_t count) {
        Normalize();
        range_ /= count;
        low_ += range_ * value;
    }
    // Ends the frame's payload: the last byte and a 3-byte tail.
    void Flush();

private:
    static constexpr uint32_t kTop = 1u << 31;
    static constexpr uint32_t kBottom = 1u << 23;
    static constexpr int kShiftBits = 23;

    void Normalize() {
        while (range_ <= kBottom) ShiftByte();
    }
    void ShiftByte();
    void Emit(uint8_t byte) { out_.push_back(byte); }
    void EmitPending(uint8_t byte);

    std::vector<uint8_t>& out_;
    uint32_t low_ = 0;
    uint32_t range_ = kTop;
    uint8_t buffer_ = 0;  // the first byte out is this initial 0, a dummy
    uint32_t pending_ = 0;
};

// The adaptive statistics of one coded sequence (mono, or Y or X of a stereo
// frame): residuals are split into an overflow count, coded with a fixed
// frequency table, and a base below an adaptive pivot, coded uniformly.
class TResidualCoder {
public:
    static constexpr uint32_t kInitialSum = 16384;

    void Encode(TRangeEncoder& coder, int32_t residual) {
        // Zig-zag: 0, 1, -1, 2, -2 ... become 0, 1, 2, 3, 4 ...
        const uint32_t value = residual > 0 ? 2 * static_cast<uint32_t>(residual) - 1
                                            : 0u - 2 * static_cast<uint32_t>(residual);
        const uint32_t pivot = ksum_ >= 64 ? ksum_ >> 5 : 1;
        // The overflow is mostly below 4: a few subtractions beat a division.
        uint32_t overflow = 0, base = value;
        while (base >= pivot && overflow < 4) {
            base -= pivot;
            ++overflow;
        }
        if (base >= pivot) {
            overflow += base / pivot;
            base %= pivot;
        }
        ksum_ += ((value + 1) >> 1) - ((ksum_ + 16) >> 5);
        if (overflow < kOverflowEscape && pivot < 65536) {
            coder.EncodeFrequency(kOverflowTotals[overflow],
                                  kOverflowTotals[overflow + 1] - kOverflowTotals[overflow]);
            coder.EncodeUniform(base, pivot);
        } else {
            EncodeRare(coder, overflow, base, pivot);
        }
    }
    uint32_t Sum() const noexcept { return ksum_; }

private:
    // An escaped overflow or a pivot of 2^16 and more.
    static void EncodeRare(TRangeEncoder& coder, uint32_t overflow, uint32_t base, uint32_t pivot);

    uint32_t ksum_ = kInitialSum;
};


}  // namespace ape
