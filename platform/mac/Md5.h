// MD5 (RFC 1321), fed incrementally; the APE descriptor carries one over the
// file's frame data, header and seek table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ape {

class TMd5 {
public:
    using TDigest = std::array<uint8_t, 16>;

    void Update(const void* data, std::size_t count);
    TDigest Final();

private:
    void Transform(const uint8_t* block);

    std::array<uint32_t, 4> state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    std::array<uint8_t, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace ape
