#include "dsp/Deemphasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// |H(jω)| of the analogue 50/15 µs de-emphasis curve.
double AnalogueGain(double frequency) {
    const std::complex<double> s(0.0, 2.0 * std::numbers::pi * frequency);
    return std::abs((1.0 + s * 15e-6) / (1.0 + s * 50e-6));
}

double Decibels(double gain) { return 20.0 * std::log10(gain); }

// The RMS of the left channel after the filter has settled.
double FilteredRms(double frequency, double amplitude) {
    constexpr std::size_t frames = 44100;
    std::vector<int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / 44100.0);
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(value));
    }
    TDeemphasis filter;
    // In uneven chunks: the state carries from one call to the next.
    filter.Process(samples.data(), 1000);
    filter.Process(samples.data() + 2000, frames - 1000);
    double sum = 0;
    for (std::size_t i = frames / 2; i < frames; ++i) sum += double(samples[2 * i]) * samples[2 * i];
    EXPECT_EQ(samples[frames], samples[frames + 1]);  // both channels alike
    return std::sqrt(sum / (frames / 2));
}

}  // namespace

TEST(Deemphasis, FollowsTheAnalogueCurve) {
    const TDeemphasis filter;
    for (double frequency : {20.0, 1000.0, 3183.1, 5000.0, 8000.0}) {
        EXPECT_NEAR(Decibels(filter.GainAt(frequency)), Decibels(AnalogueGain(frequency)), 0.05) << frequency;
    }
    for (double frequency : {10610.3, 16000.0, 20000.0}) {
        EXPECT_NEAR(Decibels(filter.GainAt(frequency)), Decibels(AnalogueGain(frequency)), 0.4) << frequency;
    }
    EXPECT_NEAR(filter.GainAt(0.0), 1.0, 1e-9);
    EXPECT_NEAR(Decibels(filter.GainAt(1000.0)), -0.4, 0.1);
    EXPECT_NEAR(Decibels(filter.GainAt(16000.0)), -9.0, 0.3);
}

TEST(Deemphasis, FiltersSamplesAsItsCurveSays) {
    const TDeemphasis filter;
    for (double frequency : {440.0, 6000.0, 15000.0}) {
        const double inputRms = 20000.0 / std::sqrt(2.0);
        EXPECT_NEAR(Decibels(FilteredRms(frequency, 20000.0) / inputRms), Decibels(filter.GainAt(frequency)), 0.05)
            << frequency;
    }
}
