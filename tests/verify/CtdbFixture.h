// Audio and parity for the CUETools database tests: the random audio of the
// database client's own tests (.NET's System.Random, Knuth's subtractive
// generator), a synthetic disc, and a Reed–Solomon parity encoder written
// here, independently of the syndromes the library computes, that builds
// the parity files the local server answers with; and the answers of a
// database stand-in for a disc image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "verify/Base64.h"
#include "verify/CtdbDiscChecksums.h"
#include "verify/CtdbLayout.h"
#include "verify/Galois16.h"

namespace ctdb_fixture {

// .NET's System.Random(seed): the bytes are successive InternalSample() & 255.
class DotNetRandom {
public:
    explicit DotNetRandom(int32_t seed) {
        constexpr int32_t kBig = 2147483647;
        constexpr int32_t kSeed = 161803398;
        const int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
        int32_t mj = kSeed - subtraction;
        seeds_[55] = mj;
        int32_t mk = 1;
        for (int i = 1; i < 55; ++i) {
            const int ii = (21 * i) % 55;
            seeds_[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += kBig;
            mj = seeds_[ii];
        }
        for (int k = 1; k < 5; ++k) {
            for (int i = 1; i < 56; ++i) {
                seeds_[i] -= seeds_[1 + (i + 30) % 55];
                if (seeds_[i] < 0) seeds_[i] += kBig;
            }
        }
    }

    int32_t InternalSample() {
        constexpr int32_t kBig = 2147483647;
        if (++next_ >= 56) next_ = 1;
        if (++nextP_ >= 56) nextP_ = 1;
        int32_t value = seeds_[next_] - seeds_[nextP_];
        if (value == kBig) --value;
        if (value < 0) value += kBig;
        seeds_[next_] = value;
        return value;
    }

private:
    int32_t seeds_[56] = {};
    int next_ = 0;
    int nextP_ = 21;
};

// `sectors` sectors of the random audio the client's tests use, starting
// `skipSamples` samples into the generator's stream.
inline std::vector<uint16_t> RandomAudio(int32_t seed, int64_t sectors, int64_t skipSamples = 0) {
    DotNetRandom random(seed);
    for (int64_t i = 0; i < skipSamples * 4; ++i) random.InternalSample();
    std::vector<uint16_t> words(static_cast<std::size_t>(sectors * verify::CtdbLayout::kWordsPerSector));
    for (uint16_t& word : words) {
        const auto low = static_cast<uint16_t>(random.InternalSample() & 255);
        word = static_cast<uint16_t>(low | (random.InternalSample() & 255) << 8);
    }
    return words;
}

// Word w from LBA 0 is (w · 40503 + 12345) mod 2^16.
inline std::vector<uint16_t> SyntheticAudio(int64_t sectors) {
    std::vector<uint16_t> words(static_cast<std::size_t>(sectors * verify::CtdbLayout::kWordsPerSector));
    for (std::size_t w = 0; w < words.size(); ++w) words[w] = static_cast<uint16_t>(w * 40503 + 12345);
    return words;
}

inline std::string LittleEndian(const std::vector<uint16_t>& words) {
    std::string bytes;
    for (const uint16_t word : words) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes;
}

// A systematic Reed–Solomon encoder: the parity of column `column` is the
// remainder of m(x)·x^n modulo G(x) = Π_{j<n} (x − α^j), m's first row the
// highest power; returned highest degree first.
inline std::vector<uint16_t> EncodeColumn(const std::vector<uint16_t>& words, const verify::CtdbLayout& layout,
                                          int64_t column, int n) {
    const verify::Galois16& field = verify::Galois16::Field();
    std::vector<uint16_t> generator{1};  // lowest degree first
    for (int j = 0; j < n; ++j) {
        std::vector<uint16_t> next(generator.size() + 1, 0);
        for (std::size_t i = 0; i < generator.size(); ++i) {
            next[i + 1] ^= generator[i];
            next[i] ^= field.Multiply(generator[i], field.Exp(j));
        }
        generator = next;
    }
    std::vector<uint16_t> remainder(static_cast<std::size_t>(n), 0);  // lowest degree first
    for (int64_t k = 0; k < layout.Rows(); ++k) {
        const uint16_t symbol = words[static_cast<std::size_t>(verify::CtdbLayout::kRowWords * (k + 1) + column)];
        const uint16_t feedback = symbol ^ remainder[static_cast<std::size_t>(n - 1)];
        for (int j = n - 1; j > 0; --j) {
            remainder[static_cast<std::size_t>(j)] =
                remainder[static_cast<std::size_t>(j - 1)] ^ field.Multiply(feedback, generator[static_cast<std::size_t>(j)]);
        }
        remainder[0] = field.Multiply(feedback, generator[0]);
    }
    return {remainder.rbegin(), remainder.rend()};
}

// The syndromes the parity stands for: Syn_i = α^(−n·i) · P(α^i).
inline std::vector<uint16_t> SyndromesFromParity(const std::vector<uint16_t>& parityHighFirst) {
    const verify::Galois16& field = verify::Galois16::Field();
    const int n = static_cast<int>(parityHighFirst.size());
    std::vector<uint16_t> syndromes;
    for (int i = 0; i < n; ++i) {
        uint16_t value = 0;
        for (const uint16_t coefficient : parityHighFirst) value = field.Multiply(value, field.Exp(i)) ^ coefficient;
        syndromes.push_back(field.Multiply(value, field.Exp(-int64_t{n} * i)));
    }
    return syndromes;
}

// The database's parity file for `words` (the disc's audio): n syndromes of
// every column, all columns' first syndrome first, little-endian.
inline std::string ParityFile(const std::vector<uint16_t>& words, int n) {
    const verify::CtdbLayout layout{static_cast<int64_t>(words.size())};
    constexpr int64_t S = verify::CtdbLayout::kRowWords;
    std::vector<uint16_t> file(static_cast<std::size_t>(n * S));
    for (int64_t column = 0; column < S; ++column) {
        const std::vector<uint16_t> syndromes = SyndromesFromParity(EncodeColumn(words, layout, column, n));
        for (int i = 0; i < n; ++i) file[static_cast<std::size_t>(i * S + column)] = syndromes[static_cast<std::size_t>(i)];
    }
    return LittleEndian(file);
}

// A lookup answer holding `entries`, in the database's namespaces (names
// only: nothing is fetched from them).
inline std::string LookupDocument(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ctdb xmlns=\"http://db.cuetools.net/ns/mmd-1.0#\" "
           "xmlns:ext=\"http://db.cuetools.net/ns/ext-1.0#\">" + entries + "</ctdb>";
}

// What a database stand-in answers for a disc image's clean audio `clean`
// (its tracks starting at `starts`, the last the lead-out): the lookup's XML
// with one entry of confidence 7 whose parity is at `parityPath` (relative
// to the server), and the parity file with 16 syndromes a column.
struct TDatabaseAnswers {
    std::string Lookup;
    std::string Parity;
};

inline TDatabaseAnswers DatabaseAnswers(const std::vector<char>& clean, const std::vector<int32_t>& starts,
                                        const std::string& parityPath) {
    const auto hex = [](uint32_t value) {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", value);
        return std::string(text);
    };
    std::vector<uint16_t> words(clean.size() / 2);
    std::memcpy(words.data(), clean.data(), words.size() * 2);
    std::string toc;
    for (const int32_t start : starts) toc += (toc.empty() ? "" : ":") + std::to_string(start);
    verify::CtdbDiscChecksummer sums(*verify::CtdbToc::FromString(toc));
    sums.Add(words.data(), words.size());
    const verify::CtdbDiscChecksums checksums = sums.Result();
    TDatabaseAnswers answers;
    answers.Parity = ParityFile(words, 16);
    std::string syndrome;
    for (int i = 0; i < 16; ++i) syndrome += answers.Parity.substr(static_cast<std::size_t>(2 * i * 11760), 2);
    std::string trackCrcs;
    for (std::size_t t = 0; t < checksums.trackCrcs.size(); ++t)
        trackCrcs += (t == 0 ? "" : " ") + hex(checksums.TrackCrc(t));
    const std::string entry =
        "<entry confidence=\"7\" crc32=\"" + hex(checksums.DiscCrc()) + "\" id=\"41\" npar=\"16\" stride=\"5880\" "
        "hasparity=\"" + parityPath + "\" syndrome=\"" +
        verify::Base64Encode(reinterpret_cast<const uint8_t*>(syndrome.data()), syndrome.size()) +
        "\" trackcrcs=\"" + trackCrcs + "\" toc=\"" + toc + "\"/>";
    answers.Lookup = LookupDocument(entry);
    return answers;
}

}  // namespace ctdb_fixture
