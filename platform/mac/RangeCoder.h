// The byte-oriented range encoder of APE 3990 frames: a 31-bit `low`
// register whose top byte is appended to the frame's logical byte stream as
// soon as it is settled enough to leave the register. A carry out of `low`
// is then added to the bytes already written, running back over 0xFF bytes.
// This writes the same bytes as the classic coder that holds back one byte
// and a count of 0xFF bytes for the carry, with fewer branches per byte.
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
    // The first byte out is a dummy 0. No carry ever reaches it (the
    // interval starts below 2^31), so it also stops every carry before the
    // bytes that `out` held before this frame's payload.
    explicit TRangeEncoder(std::vector<uint8_t>& out) : out_(out) { out_.push_back(0); }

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
    void ShiftByte() {
        if (low_ & kTop) [[unlikely]] PropagateCarry();
        out_.push_back(static_cast<uint8_t>(low_ >> kShiftBits));
        low_ = (low_ << 8) & (kTop - 1);
        range_ <<= 8;
    }
    // Adds one to the bytes written so far.
    void PropagateCarry();

    std::vector<uint8_t>& out_;
    uint32_t low_ = 0;
    uint32_t range_ = kTop;
};

// The adaptive statistics of one coded sequence (mono, or Y or X of a stereo
// frame): residuals are split into an overflow count, coded with a fixed
// frequency table, and a base below an adaptive pivot, coded uniformly.
class TResidualCoder {
public:
    static constexpr uint32_t kInitialSum = 16384;

    void Encode(TRangeEncoder& coder, int32_t residual) {
        // Zig-zag: 0, 1, -1, 2, -2 ... become 0, 1, 2, 3, 4 ..., that is
        // 2r - 1 for a positive r and -2r otherwise (modulo 2^32), computed
        // without a branch: the sign of a residual is not predictable.
        const uint32_t positive = residual > 0;
        const uint32_t negate = positive - 1;  // all ones unless positive
        const uint32_t value = ((2 * static_cast<uint32_t>(residual) ^ negate) - negate) - positive;
        const uint32_t pivot = ksum_ >= 64 ? ksum_ >> 5 : 1;
        // One division: a loop of subtractions would stop after an
        // unpredictable count, and its mispredicted branches cost more.
        const uint32_t overflow = value / pivot, base = value - overflow * pivot;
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
