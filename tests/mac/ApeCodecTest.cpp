// The APE codec's components against the format's published vectors, and
// the range coder against a decoder written from the format's description.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "ApeTestSignals.h"
#include "Crc32.h"
#include "Md5.h"
#include "NNFilter.h"
#include "Predictor.h"
#include "RangeCoder.h"

namespace {

using namespace ape;
using apetest::kMono;

TEST(ApeChecksums, Crc32AndMd5MatchTheirStandardVectors) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    EXPECT_EQ(apetest::Md5Hex("", 0), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(apetest::Md5Hex("abc", 3), "900150983cd24fb0d6963f7d28e17f72");

    // Fed in odd pieces across block boundaries, MD5 and a one-shot digest agree.
    const std::vector<uint8_t> data = apetest::TriangleNoise(1000, 2);
    TMd5 pieces;
    for (std::size_t offset = 0; offset < data.size(); offset += 37)
        pieces.Update(data.data() + offset, std::min<std::size_t>(37, data.size() - offset));
    const auto digest = pieces.Final();
    EXPECT_EQ(apetest::Hex(digest.data(), 16), apetest::Md5Hex(data.data(), data.size()));
}

// A range decoder and residual decoder written from the format's decoder description.
class TRangeDecoder {
public:
    explicit TRangeDecoder(const std::vector<uint8_t>& bytes) : bytes_(bytes) {
        Next();  // the encoder's dummy first byte
        buffer_ = Next();
        low_ = buffer_ >> 1;
        range_ = 1u << 7;
    }
    uint32_t DecodeUniform(uint32_t count) {
        Normalize();
        const uint32_t unit = range_ / count;
        const uint32_t value = low_ / unit;
        low_ -= unit * value;
        range_ = unit;
        return value;
    }
    uint32_t DecodeSymbol() {
        Normalize();
        const uint32_t unit = range_ >> 16;
        const uint32_t cumulative = low_ / unit;
        uint32_t k = 0;
        while (kOverflowTotals[k + 1] <= cumulative) ++k;
        low_ -= unit * kOverflowTotals[k];
        range_ = unit * (kOverflowTotals[k + 1] - kOverflowTotals[k]);
        return k;
    }
    int32_t DecodeResidual() {
        const uint32_t pivot = std::max<uint32_t>(ksum_ >> 5, 1);
        uint32_t overflow = DecodeSymbol();
        if (overflow == kOverflowEscape) {
            overflow = DecodeUniform(65536) << 16;
            overflow |= DecodeUniform(65536);
        }
        uint32_t base;
        if (pivot < 65536) {
            base = DecodeUniform(pivot);
        } else {
            uint32_t split = 1;
            while ((pivot / split) >= 65536) split <<= 1;
            base = DecodeUniform(pivot / split + 1) * split;
            base += DecodeUniform(split);
        }
        const uint32_t value = overflow * pivot + base;
        ksum_ += ((value + 1) >> 1) - ((ksum_ + 16) >> 5);
        return (value & 1) ? int32_t((value >> 1) + 1) : -int32_t(value >> 1);
    }
    // The reference decoder normalises once more at the end of a frame.
    std::size_t ConsumedAtEnd() {
        Normalize();
        return next_;
    }

private:
    uint8_t Next() { return next_ < bytes_.size() ? bytes_[next_++] : (++next_, 0); }
    void Normalize() {
        while (range_ <= (1u << 23)) {
            buffer_ = (buffer_ << 8) | Next();
            low_ = (low_ << 8) | ((buffer_ >> 1) & 0xFF);
            range_ <<= 8;
        }
    }

    const std::vector<uint8_t>& bytes_;
    std::size_t next_ = 0;
    uint32_t buffer_ = 0, low_ = 0, range_ = 0;
    uint32_t ksum_ = TResidualCoder::kInitialSum;
};

TEST(ApeRangeCoder, CodesThePublishedResidualSequence) {
    const std::vector<int32_t> residuals = {0, 1, -1, 2, -2, 10, -10, 100, -100, 1000, 70000, -5, 0};
    const std::vector<uint32_t> sumsAfter = {15872, 15377, 14897, 14433, 13984, 13557, 13143,
                                             12832, 12531, 13139, 82728, 80148, 77643};
    std::vector<uint8_t> out;
    TRangeEncoder coder(out);
    TResidualCoder state;
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        state.Encode(coder, residuals[i]);
        EXPECT_EQ(state.Sum(), sumsAfter[i]) << "after residual " << i;
    }
    coder.Flush();
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x05, 0xe7, 0x0c, 0xfa, 0xa5, 0xc2, 0x6f,
                                           0x59, 0x5b, 0xeb, 0x28, 0x7d, 0xb0, 0xb4, 0x6c, 0x00, 0x0f,
                                           0x71, 0x7a, 0x56, 0x13, 0x45, 0x00, 0x00, 0x00};
    EXPECT_EQ(out, expected);
}

TEST(ApeRangeCoder, RoundTripsLargeResidualsThroughEscapesAndWidePivots) {
    std::mt19937 random(7);
    std::vector<int32_t> residuals;
    // Large values grow ksum past 2^21, where the pivot needs two uniform codes.
    for (int i = 0; i < 3000; ++i) {
        const int bits = std::uniform_int_distribution<int>(0, 30)(random);
        const int32_t magnitude = std::uniform_int_distribution<int32_t>(0, (1 << bits) - 1)(random);
        residuals.push_back(random() & 1 ? magnitude : -magnitude);
    }
    for (int i = 0; i < 3000; ++i) residuals.push_back(std::uniform_int_distribution<int32_t>(-40, 40)(random));

    std::vector<uint8_t> out;
    TRangeEncoder coder(out);
    TResidualCoder state;
    uint32_t widestPivot = 0;
    for (int32_t r : residuals) {
        widestPivot = std::max(widestPivot, state.Sum() >> 5);
        state.Encode(coder, r);
    }
    coder.Flush();
    ASSERT_GE(widestPivot, 65536u);

    TRangeDecoder decoder(out);
    for (std::size_t i = 0; i < residuals.size(); ++i)
        ASSERT_EQ(decoder.DecodeResidual(), residuals[i]) << "residual " << i;
    EXPECT_EQ(decoder.ConsumedAtEnd(), out.size());
}

TEST(ApeNNFilter, Order16Shift11MatchesThePublishedVector) {
    const std::vector<int32_t> expected = {
        -1100, 307,  -581, 800,  -23,  -1030, 352, -433, 857, 132,  -902, 408, -288, 946,
        242,   -766, 465,  -136, 1034, 341,   -620, 524, 18,  -1158, 161, -437, 638, 33,
        -928,  208,  -322, 794,  88,   -761,  274, -210, 932, 163,  -610, 354};
    TNNFilter filter(16, 11);
    for (int i = 0; i < 40; ++i) {
        const int32_t input = (((37 * i) % 23) - 11) * 100 + (i % 5) * 7;
        EXPECT_EQ(filter.Compress(input), expected[i]) << "sample " << i;
    }
}

TEST(ApeNNFilter, VectorKernelWrapsLikeTheFormat) {
    for (int count : {16, 256}) {  // the inline and the wide kernel
        // Products of -32768 squared overflow a pmaddwd pair; the sum wraps modulo 2^32.
        std::vector<int16_t> c(count, 0), d(count, 0), h(count, 0);
        std::fill(c.begin(), c.begin() + 6, -32768);
        std::fill(h.begin(), h.begin() + 6, -32768);
        EXPECT_EQ(NNAdaptAndDot(c.data(), d.data(), h.data(), count, 0), INT32_MIN) << count;

        // Coefficients wrap at 16 bits; the dot product uses the adapted ones.
        std::fill(c.begin(), c.end(), 32767);
        std::fill(d.begin(), d.end(), 8);
        std::fill(h.begin(), h.end(), 1);
        EXPECT_EQ(NNAdaptAndDot(c.data(), d.data(), h.data(), count, 1), -32761 * count) << count;
        EXPECT_EQ(NNAdaptAndDot(c.data(), d.data(), h.data(), count, -1), 32767 * count) << count;
        EXPECT_EQ(c.back(), 32767);
    }
}


std::vector<int32_t> Residuals(int level, const std::vector<int32_t>& main,
                               const std::vector<int32_t>& cross) {
    TPredictor predictor(level);
    std::vector<int32_t> out;
    for (std::size_t i = 0; i < main.size(); ++i) out.push_back(predictor.Compress(main[i], cross[i]));
    return out;
}

TEST(ApePredictor, MonoStagesMatchThePublishedVectors) {
    TFirstOrderFilter stage1;
    std::vector<int32_t> stage1Out;
    for (int32_t v : kMono) stage1Out.push_back(stage1.Compress(v));
    EXPECT_EQ(stage1Out, (std::vector<int32_t>{0, 120, 134, 128, 102, 55, -4, -55, -107, -140, -155,
                                               -160, -145, -120, -73, -25}));
    const std::vector<int32_t> zeros(kMono.size(), 0);
    EXPECT_EQ(Residuals(1000, kMono, zeros),
              (std::vector<int32_t>{0, 120, 55, 90, 49, 25, -11, -37, -72, -84, -94, -97, -84, -71, -35, -12}));
    EXPECT_EQ(Residuals(2000, kMono, zeros),
              (std::vector<int32_t>{0, 120, 55, 89, 46, 21, -15, -37, -69, -77, -84, -84, -69, -56, -22, -4}));
}

TEST(ApePredictor, StereoCrossInputsMatchThePublishedVectors) {
    const std::vector<int32_t> y = {5, -10, 10, -20, 20, -30, -10, 30, -20, -10, 20, -30};
    const std::vector<int32_t> x = {2, 95, 205, 290, 410, 485, 395, 315, 190, 95, 10, -115};
    std::vector<int32_t> previousX = {0};
    previousX.insert(previousX.end(), x.begin(), x.end() - 1);

    struct TCase {
        int level;
        std::vector<int32_t> y, x;
    };
    const TCase cases[] = {
        {1000, {5, -17, 32, -48, 71, -92, 76, -3, -53, 50, -1, -51}, {2, 93, 52, 56, 98, 27, -86, 2, -106, -16, -64, -89}},
        {2000, {5, -17, 32, -47, 68, -86, 66, 10, -57, 47, 6, -53}, {2, 93, 51, 54, 94, 19, -93, 7, -105, -9, -58, -81}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Residuals(c.level, y, previousX), c.y) << "level " << c.level;
        EXPECT_EQ(Residuals(c.level, x, y), c.x) << "level " << c.level;
    }
}

}  // namespace
