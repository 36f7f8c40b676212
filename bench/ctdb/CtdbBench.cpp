// Times the CUETools database's work on a disc of a given length (74
// minutes by default) of noise, in CPU seconds of this thread:
//   ctdb_bench [MINUTES] [SPOOL_FOLDER]
// - while ripping, what the rip's sink does with every chunk read (12
//   tracks, 16 sectors a chunk): each track's part of the checksums (its
//   CRCs at every offset, its edges) and the write into the spool beside
//   the output (SPOOL_FOLDER, else the current folder; the kernel's copy
//   into the page cache counts as this thread's system time);
// - syndromes: the 16 syndromes of every column, one pass over the audio,
//   taken only when a repair is tried;
// - repair: finding the offset and correcting the columns of a rip with a
//   70-sector burst, from the syndromes; and of a rip with six damaged words
//   in every column, each column's in other rows.
// The timed passes feed one block of made audio over and over, so that
// making it is not in their figures (their cost does not depend on what the
// audio is); the repairs' inputs are taken from the disc's own audio, made
// a row at a time and never held whole.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "rip/PcmSpool.h"
#include "verify/CtdbRepair.h"

namespace {

using namespace verify;
// This thread's CPU time: the machine may be shared, and only our own work counts.
struct Clock {
    static double now() {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    }
};

double Seconds(double since) { return Clock::now() - since; }

using Damaged = std::function<bool(int64_t word)>;

// Feeds the disc to `sink` a chunk at a time; the words `damaged` names are changed.
void Stream(int64_t words, const Damaged& damaged, const std::function<void(const uint16_t*, std::size_t)>& sink) {
    std::vector<uint16_t> chunk(588 * 2 * 16);
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int64_t at = 0; at < words; at += static_cast<int64_t>(chunk.size())) {
        const std::size_t count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), words - at));
        for (std::size_t i = 0; i < count; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const int64_t w = at + static_cast<int64_t>(i);
            chunk[i] = static_cast<uint16_t>(state) ^ (damaged(w) ? 0x1234 : 0);
        }
        sink(chunk.data(), count);
    }
}

constexpr std::size_t kChunkWords = 588 * 2 * 16;  // 16 sectors, as a rip reads them

// Feeds `words` words of the disc to `sink` a chunk at a time, from one block
// of made audio fed over and over.
void Cycle(int64_t words, const std::function<void(int64_t at, const uint16_t*, std::size_t)>& sink) {
    static const std::vector<uint16_t> block = [] {
        std::vector<uint16_t> made;
        Stream(static_cast<int64_t>(kChunkWords) * 64, [](int64_t) { return false; },
               [&made](const uint16_t* chunk, std::size_t count) { made.insert(made.end(), chunk, chunk + count); });
        return made;
    }();
    for (int64_t at = 0; at < words; at += static_cast<int64_t>(kChunkWords)) {
        const std::size_t count = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(kChunkWords), words - at));
        const std::size_t from = static_cast<std::size_t>(at) % block.size();
        sink(at, block.data() + from, count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 74;
    const std::filesystem::path spoolFolder = argc > 2 ? argv[2] : ".";
    const int64_t sectors = int64_t{minutes} * 60 * 75;
    CtdbToc toc;
    for (int track = 0; track < 12; ++track) toc.tracks.push_back({static_cast<int32_t>(sectors * track / 12), false});
    toc.leadout = static_cast<int32_t>(sectors);
    const CtdbLayout layout = CtdbLayout::ForSectors(sectors);
    const int64_t damageFrom = layout.words / 2;
    const int64_t damageTo = damageFrom + 70 * CtdbLayout::kWordsPerSector;
    const Damaged burst = [&](int64_t w) { return w >= damageFrom && w < damageTo; };
    // Six words of every column, in rows that differ from column to column:
    // no two columns share their damage, the hardest case for the search
    // of where the errors are.
    const int64_t rows = layout.Rows();
    const Damaged scattered = [&](int64_t w) {
        if (w < CtdbLayout::kRowWords || w >= layout.CheckedEnd()) return false;
        const int64_t row = (w - CtdbLayout::kRowWords) / CtdbLayout::kRowWords;
        const int64_t column = w % CtdbLayout::kRowWords;
        return (row + column * 7919) % (rows / 6) == 0 && row < rows / 6 * 6;
    };

    // The reference: what the database would hold.
    CtdbDiscChecksummer referenceChecksums(toc);
    CtdbSyndromeCalculator referenceSyndromes(layout);
    Stream(layout.words, [](int64_t) { return false; }, [&](const uint16_t* words, std::size_t count) {
        referenceChecksums.Add(words, count);
        referenceSyndromes.Add(words, count);
    });
    const CtdbColumnSyndromes parity = referenceSyndromes.Result();
    CtdbEntry entry;
    entry.crc32 = referenceChecksums.Result().DiscCrc();
    entry.parity = 16;
    for (int i = 0; i < 16; ++i) entry.syndromes.push_back(parity.At(i, 0));

    // The repair's inputs: the burst rip's checksums and syndromes.
    CtdbDiscChecksummer checksummer(toc);
    CtdbSyndromeCalculator calculator(layout);
    Stream(layout.words, burst, [&](const uint16_t* words, std::size_t count) {
        checksummer.Add(words, count);
        calculator.Add(words, count);
    });
    const CtdbDiscChecksums checksums = checksummer.Result();
    const CtdbColumnSyndromes ours = calculator.Result();

    // While ripping: each track's part and the spool, chunk by chunk.
    std::vector<CtdbChecksumPart> parts;
    for (std::size_t track = 0; track < toc.tracks.size(); ++track) parts.push_back(CtdbChecksumPart::ForTrack(toc, track));
    const auto partOf = [&parts](int64_t word) {
        std::size_t part = 0;
        while (part + 1 < parts.size() && word >= parts[part].To()) ++part;
        return &parts[part];
    };
    const auto feedParts = [&](int64_t at, const uint16_t* words, std::size_t count) {
        // A chunk that spans two tracks is split, as the rip reads each track on its own.
        while (count > 0) {
            CtdbChecksumPart* part = partOf(at);
            const auto take = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(count), part->To() - at));
            part->Add(words, take);
            at += static_cast<int64_t>(take);
            words += take;
            count -= take;
        }
    };
    auto start = Clock::now();
    Cycle(layout.words, feedParts);
    const double checksumming = Seconds(start);
    const bool partsComplete = std::all_of(parts.begin(), parts.end(), [](const CtdbChecksumPart& part) { return part.Complete(); });
    double spooling = 0;
    {
        TPcmSpool spool(spoolFolder);
        start = Clock::now();
        Cycle(layout.words, [&spool](int64_t at, const uint16_t* words, std::size_t count) {
            spool.Write(2 * at, reinterpret_cast<const uint8_t*>(words), 2 * count);
        });
        spooling = Seconds(start);
        if (!spool.Usable()) std::printf("the spool in %s could not be written\n", spoolFolder.c_str());
    }

    start = Clock::now();
    CtdbSyndromeCalculator timedCalculator(layout);
    Cycle(layout.words, [&](int64_t, const uint16_t* words, std::size_t count) { timedCalculator.Add(words, count); });
    const double syndromes = Seconds(start);

    start = Clock::now();
    const CtdbRepair repair = RepairAgainstCtdbEntry(
        checksums, ours, entry,
        [&](int n) { return CtdbColumnSyndromes{n, {parity.values.begin(), parity.values.begin() + n * CtdbLayout::kRowWords}}; },
        16);
    const double repairing = Seconds(start);

    // The scattered damage: the syndromes again, then the repair.
    CtdbDiscChecksummer scatteredChecksummer(toc);
    CtdbSyndromeCalculator scatteredCalculator(layout);
    Stream(layout.words, scattered, [&](const uint16_t* words, std::size_t count) {
        scatteredChecksummer.Add(words, count);
        scatteredCalculator.Add(words, count);
    });
    start = Clock::now();
    const CtdbRepair scatteredRepair = RepairAgainstCtdbEntry(
        scatteredChecksummer.Result(), scatteredCalculator.Result(), entry,
        [&](int n) { return CtdbColumnSyndromes{n, {parity.values.begin(), parity.values.begin() + n * CtdbLayout::kRowWords}}; },
        16);
    const double scatteredRepairing = Seconds(start);

    std::printf("disc: %d min, %lld sectors, a 70-sector burst (%s, %zu samples)\n", minutes,
                static_cast<long long>(sectors), repair.status == CtdbRepair::Status::Repaired ? "repaired" : "NOT repaired",
                repair.RepairedSamples().size());
    std::printf("CPU seconds:\n");
    std::printf("while ripping: the tracks' checksum parts (CRCs at every offset, edges): %.3f s%s\n", checksumming,
                partsComplete ? "" : " (INCOMPLETE)");
    std::printf("while ripping: the spool's writes:                                      %.3f s\n", spooling);
    std::printf("while ripping: together:                                                %.3f s\n", checksumming + spooling);
    std::printf("syndromes of every column (16), when a repair is tried:                 %.3f s\n", syndromes);
    std::printf("offset search and column repair:                       %.3f s\n", repairing);
    std::printf("repair of 6 scattered words in every column (%s, %zu samples): %.3f s\n",
                scatteredRepair.status == CtdbRepair::Status::Repaired ? "repaired" : "NOT repaired",
                scatteredRepair.RepairedSamples().size(), scatteredRepairing);
    return repair.status == CtdbRepair::Status::Repaired && scatteredRepair.status == CtdbRepair::Status::Repaired ? 0 : 1;
}
