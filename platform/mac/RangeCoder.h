// The byte-oriented range encoder of APE 3990 frames: a 31-bit `low`
// register, output delayed by one byte and a count of deferred 0xFF bytes
// through which a carry still propagates. Bytes are appended to the frame's
// logical byte stream.
#pragma once

#include <cstdint>
#include <vector>

namespace ape {

class TRangeEncoder {
public:
    explicit TRangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

    // Codes a symbol whose cumulative start and width are given in units of 1/65536.
    void EncodeFrequency(uint32_t start, uint32_t width);
    // Codes `value` (0 <= value < 2^bits) as raw bits; bits <= 16.
    void EncodeBits(uint32_t value, int bits);
    // Codes `value` (0 <= value < count) with equal probabilities.
    void EncodeUniform(uint32_t value, uint32_t count);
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

    void Encode(TRangeEncoder& coder, int32_t residual);
    uint32_t Sum() const noexcept { return ksum_; }

private:
    uint32_t ksum_ = kInitialSum;
};

// The overflow table (cumulative starts; entry k+1 - entry k is symbol k's
// width; 64 symbols, the last one the escape).
extern const uint32_t kOverflowTotals[65];
constexpr uint32_t kOverflowEscape = 63;

}  // namespace ape
