/*
 * Computes MD5 incrementally. Update gathers bytes into 64-byte blocks in pending_ and runs
 * Transform on each full block, which folds it into the four chaining words in state_. Final pads
 * through Update itself, so it must come after the last Update call and leaves the object spent.
 * The digest is read out of state_ little-endian.
 */
#include "Md5.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ape {
namespace {

constexpr std::array<int, 64> kShifts = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// K[i] = floor(2^32 * |sin(i + 1)|)
const std::array<uint32_t, 64> kSines = [] {
    std::array<uint32_t, 64> table{};
    for (int i = 0; i < 64; ++i)
        table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    return table;
}();

// Message words are read little-endian whatever the host's byte order, so a digest is the same on
// every platform.
uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// Runs the 64 steps over one 64-byte block. The four groups of 16 steps differ only in their
// mixing function f and in the order g in which they pick the block's words.
void TMd5::Transform(const uint8_t* block) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) words[i] = LoadLE32(block + 4 * i);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Unrolled whole, each step's function, word and shift are constants.
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // After the add and rotate, the four working words shift one place, so each step's new
        // value lands in b.
        const uint32_t rotated = std::rotl(a + f + kSines[i] + words[g], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added onto the chaining state rather than replacing it, which carries
    // each block into the next.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void TMd5::Update(const void* data, std::size_t count) {
    // Returning early keeps an empty call from touching the counters.
    if (count == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    totalBytes_ += count;
    // A partial block left by an earlier call is topped up first, so blocks are hashed in stream
    // order.
    if (pendingBytes_ > 0) {
        const std::size_t take = std::min(count, 64 - pendingBytes_);
        std::memcpy(pending_.data() + pendingBytes_, bytes, take);
        pendingBytes_ += take;
        bytes += take;
        count -= take;
        // Still short of 64 bytes: everything was buffered and nothing more is left to hash.
        if (pendingBytes_ < 64) return;
        Transform(pending_.data());
        pendingBytes_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory without being copied into
    // pending_.
    for (; count >= 64; count -= 64, bytes += 64) Transform(bytes);
    std::memcpy(pending_.data(), bytes, count);
    pendingBytes_ = count;
}

TMd5::TDigest TMd5::Final() {
    // The bit length is taken before padding, because the padding Update calls raise totalBytes_;
    // 3 bytes give 24.
    const uint64_t bitLength = totalBytes_ * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    while (pendingBytes_ != 56) Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bitLength >> (8 * i));
    // The length fills the block to exactly 64 bytes, so this Update hashes the final block.
    Update(length, 8);
    TDigest digest{};
    // Each state word is written low byte first, giving the 16 digest bytes in order.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = static_cast<uint8_t>(state_[i] >> (8 * k));
    return digest;
}

}  // namespace ape
