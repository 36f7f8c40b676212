#include "dsp/Deemphasis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double kPoleSeconds = 50e-6;  // the curve's lower corner, 3183 Hz
constexpr double kZeroSeconds = 15e-6;  // its upper corner, 10610 Hz

}  // namespace

TDeemphasis::TDeemphasis(double sampleRate) : sampleRate_(sampleRate) {
    const double pole = std::exp(-1.0 / (kPoleSeconds * sampleRate));
    const double zero = std::exp(-1.0 / (kZeroSeconds * sampleRate));
    const double gain = (1.0 - pole) / (1.0 - zero);  // 1 at 0 Hz
    b0_ = gain;
    b1_ = -gain * zero;
    a1_ = -pole;
}

void TDeemphasis::Process(int16_t* samples, std::size_t frames) {
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const int channel = static_cast<int>(i & 1);
        const double in = samples[i];
        const double out = b0_ * in + b1_ * lastIn_[channel] - a1_ * lastOut_[channel];
        lastIn_[channel] = in;
        lastOut_[channel] = out;
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(out), -32768L, 32767L));
    }
}

double TDeemphasis::GainAt(double frequency) const {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / sampleRate_);
    return std::abs((b0_ + b1_ * z1) / (1.0 + a1_ * z1));
}
