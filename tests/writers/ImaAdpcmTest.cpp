#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "writers/ImaAdpcm.h"

namespace {

std::vector<uint8_t> EncodeOneBlock(const std::vector<int16_t>& frames, int32_t channels, int32_t blockSize,
                                    std::array<TImaAdpcmChannel, 2>& states) {
    std::vector<uint8_t> block(blockSize, 0xAA);  // garbage that the encoder must clear
    ImaEncodeBlock(frames, channels, block, std::span(states.data(), channels));
    return block;
}

TEST(ImaAdpcm, MonoReferenceBlock) {
    const std::vector<int16_t> frames = {0, 1000, 2000, 3000, 4000, 3000, 2000, 1000, 0};
    std::array<TImaAdpcmChannel, 2> states{};
    const auto block = EncodeOneBlock(frames, 1, 8, states);
    EXPECT_EQ(block, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x77, 0x77, 0x77, 0xE8}));
    EXPECT_EQ(states[0].StepIndex, 53);

    TImaAdpcmChannel channel{};
    std::vector<int32_t> predicted;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        ImaEncodeSample(channel, frames[i]);
        predicted.push_back(channel.Predicted);
    }
    EXPECT_EQ(predicted, (std::vector<int32_t>{11, 41, 104, 240, 533, 1164, 1074, 5}));
}

TEST(ImaAdpcm, StereoReferenceBlockInterleavesFourByteGroups) {
    std::vector<int16_t> frames;
    for (int16_t i = 0; i <= 8; ++i) {
        frames.push_back(static_cast<int16_t>(100 * i));
        frames.push_back(static_cast<int16_t>(-100 * i));
    }
    std::array<TImaAdpcmChannel, 2> states{};
    const auto block = EncodeOneBlock(frames, 2, 16, states);
    EXPECT_EQ(block, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x77, 0x77, 0x16,
                                           0x11, 0xFF, 0xFF, 0x9E, 0x99}));
    EXPECT_EQ(states[0].StepIndex, 35);
    EXPECT_EQ(states[1].StepIndex, 35);
}

TEST(ImaAdpcm, BlockHeaderCarriesFirstSampleAndIncomingStepIndex) {
    // The second block starts from where the first left the step index, and its
    // header holds its own first sample, so each block decodes on its own.
    std::vector<int16_t> first = {0, 1000, 2000, 3000, 4000, 3000, 2000, 1000, 0};
    std::array<TImaAdpcmChannel, 2> states{};
    EncodeOneBlock(first, 1, 8, states);
    const std::vector<int16_t> second = {-1234, -1234, -1234, -1234, -1234, -1234, -1234, -1234, -1234};
    const auto block = EncodeOneBlock(second, 1, 8, states);
    EXPECT_EQ(block[0], 0x2E);  // -1234 = 0xFB2E, little-endian
    EXPECT_EQ(block[1], 0xFB);
    EXPECT_EQ(block[2], 53);
    EXPECT_EQ(block[3], 0);
}

TEST(ImaAdpcm, SilenceFromStepIndexZeroIsAllZero) {
    std::array<TImaAdpcmChannel, 2> states{};
    const auto block = EncodeOneBlock(std::vector<int16_t>(2 * 505, 0), 2, 512, states);
    EXPECT_EQ(block, std::vector<uint8_t>(512, 0));
    EXPECT_EQ(states[0].StepIndex, 0);
    EXPECT_EQ(states[1].StepIndex, 0);
}

TEST(ImaAdpcm, PredictionClampsSymmetrically) {
    struct TCase {
        int32_t target;
        int32_t limit;
    };
    for (const TCase c : {TCase{-32768, -32767}, TCase{32767, 32767}}) {
        TImaAdpcmChannel channel{};
        int32_t extreme = 0;
        for (int i = 0; i < 200; ++i) {
            ImaEncodeSample(channel, c.target);
            extreme = c.target < 0 ? std::min<int32_t>(extreme, channel.Predicted)
                                   : std::max<int32_t>(extreme, channel.Predicted);
        }
        EXPECT_EQ(channel.Predicted, c.limit) << c.target;
        EXPECT_EQ(extreme, c.limit) << c.target;
        EXPECT_LE(channel.StepIndex, 88);
    }
}

TEST(ImaAdpcm, BlockArithmetic) {
    struct TCase {
        int32_t channels, blockSize, samplesPerBlock, inputBytes;
    };
    for (const TCase c : {TCase{1, 512, 1017, 2034}, TCase{2, 512, 505, 2020}, TCase{1, 8, 9, 18},
                          TCase{2, 16, 9, 36}, TCase{1, 32768, 65529, 131058}}) {
        EXPECT_EQ(ImaSamplesPerBlock(c.channels, c.blockSize), c.samplesPerBlock) << c.blockSize;
        EXPECT_EQ(ImaInputBytesPerBlock(c.channels, c.blockSize), c.inputBytes) << c.blockSize;
    }
}

TEST(ImaAdpcm, BlockLayoutLimits) {
    struct TCase {
        int32_t channels, blockSize;
        bool valid;
    };
    for (const TCase c : {TCase{1, 4, true}, TCase{1, 32768, true}, TCase{1, 32772, false}, TCase{2, 8, true},
                          TCase{2, 4, false}, TCase{2, 12, false}, TCase{2, 512, true}, TCase{3, 512, false},
                          TCase{0, 512, false}}) {
        EXPECT_EQ(ImaBlockLayoutValid(c.channels, c.blockSize), c.valid) << c.channels << "ch " << c.blockSize;
    }
}

}  // namespace
