// The byte-oriented range encoder of APE 3990 frames: a 31-bit `low`
// register whose top byte is appended to the frame's logical byte stream as
// soon as it is settled enough to leave the register. A carry out of `low`
// is then added to the bytes already written, running back over 0xFF bytes.
// This writes the same bytes as the classic coder that holds back one byte
// and a count of 0xFF bytes for the carry, with fewer branches per byte.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ape {

// The overflow table (cumulative starts; entry k+1 - entry k is symbol k's
// width; 64 symbols, the last one the escape).
extern const uint32_t kOverflowTotals[65];
constexpr uint32_t kOverflowEscape = 63;

// Quotients by a divisor d from 2 to 65535 through a multiply: for a 32-bit n,
// n / d is the high half of the 128-bit product n * (floor((2^64 - 1) / d) + 1).
// A division costs several times a multiply, and a residual needs two by the
// same divisor. The factors are worked out on first use and kept for the process.
class TReciprocals {
public:
    static uint64_t Of(uint32_t divisor) {
        uint64_t factor = factors_[divisor].load(std::memory_order_relaxed);
        if (factor == 0 && divisor > 1) [[unlikely]] {
            factor = ~uint64_t(0) / divisor + 1;
            factors_[divisor].store(factor, std::memory_order_relaxed);
        }
        return factor;
    }
    static uint32_t Quotient(uint32_t n, uint64_t factor) {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * factor) >> 64);
    }

private:
    static std::atomic<uint64_t> factors_[65536];
};

class TRangeEncoder {
public:
    // The room one residual needs: up to five codes, each shifting out up
    // to three bytes with a 4-byte store.
    static constexpr std::ptrdiff_t kMaxResidualBytes = 16;

    // The first byte out is a dummy 0. No carry ever reaches it (the
    // interval starts below 2^31), so it also stops every carry before the
    // bytes that `out` held before this frame's payload. Until Flush, `out`
    // is longer than what has been written: bytes go straight to its memory.
    explicit TRangeEncoder(std::vector<uint8_t>& out) : out_(&out) {
        SetRoom(Grow(*out_, out_->size()));
        *cursor_++ = 0;
    }

    // Makes room for one residual's bytes; call before coding each.
    void Reserve() {
        if (limit_ - cursor_ < kMaxResidualBytes) [[unlikely]]
            SetRoom(Grow(*out_, static_cast<std::size_t>(cursor_ - out_->data())));
    }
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
    // The same for a count from 2 to 65535 with its factor from TReciprocals.
    void EncodeUniform(uint32_t value, uint32_t count, uint64_t factor) {
        Normalize();
        range_ = count == 1 ? range_ : TReciprocals::Quotient(range_, factor);
        low_ += range_ * value;
    }
    // Ends the frame's payload: the last byte and a 3-byte tail.
    void Flush() {
        Reserve();
        Normalize();
        const uint32_t last = (low_ >> kShiftBits) + 1;
        if (last > 0xFF) PropagateCarry();
        *cursor_++ = static_cast<uint8_t>(last);
        for (int i = 0; i < 3; ++i) *cursor_++ = 0;
        out_->resize(static_cast<std::size_t>(cursor_ - out_->data()));
    }

private:
    static constexpr uint32_t kTop = 1u << 31;
    static constexpr uint32_t kBottom = 1u << 23;
    static constexpr int kShiftBits = 23;

    // Shifts out bytes until the range exceeds kBottom: none to three.
    // The count is computed rather than looped for, since a loop's exit is a
    // branch that the processor mispredicts about once a residual. The top
    // three bytes of `low` (from bit 30 down) are stored whatever the count;
    // the ones not kept are overwritten later.
    void Normalize() {
        AddCarry();  // no later shift can carry
        const int bytes = (range_ <= kBottom) + (range_ <= kBottom >> 8) + (range_ <= kBottom >> 16);
        const uint32_t settled = __builtin_bswap32(low_ << 1);
        std::memcpy(cursor_, &settled, 4);
        cursor_ += bytes;
        low_ = (low_ << (8 * bytes)) & (kTop - 1);
        range_ <<= 8 * bytes;
    }
    // Adds the carry out of `low` to the bytes written so far. A carry is
    // frequent and unpredictable, so the last byte takes it without a
    // branch; only a carry into a 0xFF byte runs further back.
    void AddCarry() {
        const uint32_t sum = uint32_t(cursor_[-1]) + (low_ >> 31);
        if (sum > 0xFF) [[unlikely]]
            PropagateCarry();
        else
            cursor_[-1] = static_cast<uint8_t>(sum);
    }
    // Adds one to the bytes written so far.
    void PropagateCarry() {
        uint8_t* byte = cursor_ - 1;
        for (; *byte == 0xFF; --byte) *byte = 0;
        ++*byte;
    }
    struct TRoom {
        uint8_t* cursor;
        uint8_t* limit;
    };
    // Lengthens `out` past its first `used` bytes, which it keeps. Out of
    // line and given no pointer into the coder, so that the compiler may keep
    // the coder's registers in registers while bytes are stored.
    [[gnu::noinline]] static TRoom Grow(std::vector<uint8_t>& out, std::size_t used) {
        out.resize(std::max(2 * out.size(), used + 4096));
        return {out.data() + used, out.data() + out.size()};
    }
    void SetRoom(TRoom room) {
        cursor_ = room.cursor;
        limit_ = room.limit;
    }

    std::vector<uint8_t>* out_;  // a pointer, so that a coder can be copied into a loop and back
    uint8_t* cursor_ = nullptr;
    uint8_t* limit_ = nullptr;
    uint32_t low_ = 0;
    uint32_t range_ = kTop;
};

// The adaptive statistics of one coded sequence (mono, or Y or X of a stereo
// frame): residuals are split into an overflow count, coded with a fixed
// frequency table, and a base below an adaptive pivot, coded uniformly.
class TResidualCoder {
public:
    static constexpr uint32_t kInitialSum = 16384;

    [[gnu::always_inline]] void Encode(TRangeEncoder& coder, int32_t residual) {
        // Zig-zag: 0, 1, -1, 2, -2 ... become 0, 1, 2, 3, 4 ..., that is
        // 2r - 1 for a positive r and -2r otherwise (modulo 2^32), computed
        // without a branch: the sign of a residual is not predictable.
        const uint32_t positive = residual > 0;
        const uint32_t negate = positive - 1;  // all ones unless positive
        const uint32_t value = ((2 * static_cast<uint32_t>(residual) ^ negate) - negate) - positive;
        const uint32_t pivot = ksum_ >= 64 ? ksum_ >> 5 : 1;
        ksum_ += ((value + 1) >> 1) - ((ksum_ + 16) >> 5);
        coder.Reserve();
        if (pivot >= 65536) [[unlikely]] {
            const uint32_t overflow = value / pivot;
            EncodeRare(coder, overflow, value - overflow * pivot, pivot);
            return;
        }
        // One quotient by multiplying: a loop of subtractions would stop
        // after an unpredictable count, and its mispredicted branches cost more.
        const uint64_t factor = TReciprocals::Of(pivot);
        const uint32_t overflow = pivot == 1 ? value : TReciprocals::Quotient(value, factor);
        const uint32_t base = value - overflow * pivot;
        if (overflow < kOverflowEscape) {
            coder.EncodeFrequency(kOverflowTotals[overflow],
                                  kOverflowTotals[overflow + 1] - kOverflowTotals[overflow]);
            coder.EncodeUniform(base, pivot, factor);
        } else {
            EncodeRare(coder, overflow, base, pivot);
        }
    }
    uint32_t Sum() const noexcept { return ksum_; }

private:
    // An escaped overflow or a pivot of 2^16 and more.
    [[gnu::always_inline]] static void EncodeRare(TRangeEncoder& coder, uint32_t overflow, uint32_t base, uint32_t pivot);

    uint32_t ksum_ = kInitialSum;
};

// The residuals of a stereo frame as they are coded: for each block, Y's
// then X's. Handed X's residuals one by one, in order, by the stage that
// makes them; Y's are all made before. A copy goes into that stage's loop
// and comes back out of it, so that the coder's registers stay registers.
struct TResidualPairCoder {
    TRangeEncoder coder;
    const int32_t* yResiduals;
    TResidualCoder y, x;

    [[gnu::always_inline]] void operator()(int32_t xResidual) {
        y.Encode(coder, *yResiduals++);
        x.Encode(coder, xResidual);
    }
};

inline void TResidualCoder::EncodeRare(TRangeEncoder& coder, uint32_t overflow, uint32_t base,
                                       uint32_t pivot) {
    if (overflow < kOverflowEscape) {
        coder.EncodeFrequency(kOverflowTotals[overflow],
                              kOverflowTotals[overflow + 1] - kOverflowTotals[overflow]);
    } else {
        coder.EncodeFrequency(kOverflowTotals[kOverflowEscape], 1);
        coder.EncodeBits((overflow >> 16) & 0xFFFF, 16);
        coder.EncodeBits(overflow & 0xFFFF, 16);
    }
    if (pivot < 65536) {
        coder.EncodeUniform(base, pivot);
    } else {
        // A wide pivot is split so that each uniform count stays below 2^16.
        const int length = std::bit_width(pivot);
        const uint32_t split = 1u << (length - 16);
        coder.EncodeUniform(base / split, pivot / split + 1);
        coder.EncodeUniform(base % split, split);
    }
}

}  // namespace ape
