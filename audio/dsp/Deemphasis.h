// Undoes the pre-emphasis some early CDs were mastered with (the track's
// "pre-emphasis" flag): the 50/15 µs curve of the Red Book, a treble boost of
// up to 10.5 dB above about 3 kHz. The inverse filter is the analogue
//   H(s) = (1 + s·15 µs) / (1 + s·50 µs)
// made digital by the matched z-transform: its pole and zero go to
// z = exp(−1/(τ·fs)) and the gain at 0 Hz is 1. At 44.1 kHz that follows the
// analogue curve within 0.05 dB up to 8 kHz and 0.4 dB up to 20 kHz (the
// bilinear transform, even pre-warped, is off by 2 dB at 16 kHz).
//
// Filters 16-bit interleaved stereo in place, keeping its state between
// calls, so a track can be filtered chunk by chunk. One object per track.
#pragma once

#include <cstddef>
#include <cstdint>

class TDeemphasis {
public:
    explicit TDeemphasis(double sampleRate = 44100.0);

    // `frames` stereo frames of interleaved samples.
    void Process(int16_t* samples, std::size_t frames);

    // The digital filter's gain at `frequency` Hz (1.0 = unchanged).
    double GainAt(double frequency) const;

private:
    double sampleRate_;
    double b0_, b1_, a1_;  // y[n] = b0·x[n] + b1·x[n-1] − a1·y[n-1]
    double lastIn_[2] = {};
    double lastOut_[2] = {};
};
