// The range decoder of APE 3990 frames, the inverse of TRangeEncoder, and
// the adaptive residual statistics of one decoded sequence.
//
// It reads a frame's logical bytes (after the word byte reversal is undone).
// A damaged frame can ask for bytes beyond its end: they read as 0 and the
// frame decoder reports the overrun; a value that no encoder can produce
// (a cumulative frequency or uniform value out of range) throws at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ApeError.h"
#include "RangeCoder.h"

namespace ape {

class TRangeDecoder {
public:
    // Bytes that may be read past the end of a frame before decoding stops:
    // no valid frame reads any, so this only bounds the work a damaged one causes.
    static constexpr std::size_t kMaxOverrun = 64;

    TRangeDecoder(const uint8_t* data, std::size_t size) : data_(data), size_(size) {
        // The encoder's first byte is a dummy; the next one holds 7 bits of low.
        position_ = 1;
        buffer_ = NextByte();
        low_ = buffer_ >> 1;
        range_ = 1u << 7;
    }

    uint32_t DecodeOverflow() {
        Normalize();
        const uint32_t unit = range_ >> 16;
        const uint32_t cumulative = low_ / unit;
        if (cumulative >= 65536) Corrupt();
        uint32_t symbol = 0;
        if (cumulative >= kOverflowTotals[21]) {
            symbol = cumulative - kOverflowTotals[21] + 21;  // width 1 from symbol 21 on
        } else {
            while (kOverflowTotals[symbol + 1] <= cumulative) ++symbol;
        }
        low_ -= unit * kOverflowTotals[symbol];
        range_ = unit * (kOverflowTotals[symbol + 1] - kOverflowTotals[symbol]);
        return symbol;
    }
    // A value 0 <= value < count coded with equal probabilities; count <= 2^16.
    uint32_t DecodeUniform(uint32_t count) {
        Normalize();
        range_ /= count;
        const uint32_t value = low_ / range_;
        if (value >= count) Corrupt();
        low_ -= range_ * value;
        return value;
    }
    // The normalisation that ends a frame; afterwards `Consumed` counts every
    // byte the encoder wrote for it.
    void Finish() { Normalize(); }
    std::size_t Consumed() const noexcept { return position_; }

private:
    static constexpr uint32_t kBottom = 1u << 23;

    [[noreturn]] static void Corrupt() { throw TApeError(ERROR_DECOMPRESSING_FRAME); }

    uint32_t NextByte() {
        if (position_ < size_) return data_[position_++];
        if (++position_ > size_ + kMaxOverrun) Corrupt();
        return 0;
    }
    void Normalize() {
        while (range_ <= kBottom) {
            buffer_ = (buffer_ << 8) | NextByte();
            low_ = (low_ << 8) | ((buffer_ >> 1) & 0xFF);
            range_ <<= 8;
        }
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    uint32_t buffer_ = 0;
    uint32_t low_ = 0;
    uint32_t range_ = 0;
};

// The statistics of one sequence: the pivot below which the base of a value
// is coded uniformly adapts to the running sum of recent magnitudes.
class TResidualDecoder {
public:
    int32_t Decode(TRangeDecoder& decoder) {
        const uint32_t pivot = ksum_ >= 64 ? ksum_ >> 5 : 1;
        uint32_t overflow = decoder.DecodeOverflow();
        if (overflow == kOverflowEscape) {
            const uint32_t high = decoder.DecodeUniform(1u << 16);
            overflow = high << 16 | decoder.DecodeUniform(1u << 16);
        }
        uint32_t base;
        if (pivot < 65536) {
            base = decoder.DecodeUniform(pivot);
        } else {
            const uint32_t split = 1u << (std::bit_width(pivot) - 16);
            const uint32_t high = decoder.DecodeUniform(pivot / split + 1);
            base = high * split + decoder.DecodeUniform(split);
        }
        const uint32_t value = overflow * pivot + base;  // wraps only in damaged frames
        ksum_ += ((value + 1) >> 1) - ((ksum_ + 16) >> 5);
        // Zig-zag back: 0, 1, 2, 3, 4 ... become 0, 1, -1, 2, -2 ...
        return static_cast<int32_t>((value & 1) ? (value >> 1) + 1 : 0u - (value >> 1));
    }

private:
    uint32_t ksum_ = TResidualCoder::kInitialSum;
};

}  // namespace ape
