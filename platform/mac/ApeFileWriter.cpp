#include "ApeFileWriter.h"

#include <cstring>
#include <filesystem>

#include "ApeError.h"
#include "ApeFormat.h"

namespace ape {
namespace {

constexpr std::size_t kSpoolChunk = 1 << 20;

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

TApeFileWriter::TApeFileWriter(const std::string& path, const TApeStreamFormat& format,
                               std::vector<uint8_t> headerData)
    : format_(format),
      headerData_(std::move(headerData)),
      output_(TFileHandle::Create(path)),
      spool_(TFileHandle::CreateScratch(FolderOf(path))) {
    storedBuffer_.reserve(kSpoolChunk + 4);
    // The descriptor's MD5 covers the stored header data first.
    md5_.Update(headerData_.data(), headerData_.size());
}

void TApeFileWriter::StoreWords(const uint8_t* logical, std::size_t count) {
    logicalLength_ += count;
    // First the word a previous frame began.
    for (; partialBytes_ > 0 && count > 0; --count) AddToPartialWord(*logical++);
    // Then whole words at once, each with its bytes reversed.
    const std::size_t words = count / 4;
    const std::size_t stored = storedBuffer_.size();
    storedBuffer_.resize(stored + 4 * words);
    uint8_t* target = storedBuffer_.data() + stored;
    for (std::size_t i = 0; i < words; ++i) {
        uint32_t word;
        std::memcpy(&word, logical + 4 * i, 4);
        word = __builtin_bswap32(word);
        std::memcpy(target + 4 * i, &word, 4);
    }
    logical += 4 * words;
    count -= 4 * words;
    for (; count > 0; --count) AddToPartialWord(*logical++);
    if (storedBuffer_.size() >= kSpoolChunk) FlushSpool();
}

void TApeFileWriter::AddToPartialWord(uint8_t logical) {
    partialWord_[partialBytes_ % 4] = logical;
    if (++partialBytes_ == 4) {
        storedBuffer_.insert(storedBuffer_.end(),
                             {partialWord_[3], partialWord_[2], partialWord_[1], partialWord_[0]});
        partialBytes_ = 0;
    }
}

void TApeFileWriter::FlushSpool() {
    md5_.Update(storedBuffer_.data(), storedBuffer_.size());
    spool_.WriteAt(storedBuffer_.data(), storedBuffer_.size(), spoolBytes_);
    spoolBytes_ += static_cast<int64_t>(storedBuffer_.size());
    storedBuffer_.clear();
}

void TApeFileWriter::AddFrame(const std::vector<uint8_t>& logicalBytes, uint32_t blocks) {
    frameStarts_.push_back(logicalLength_);
    finalFrameBlocks_ = blocks;
    StoreWords(logicalBytes.data(), logicalBytes.size());
}

std::vector<uint8_t> TApeFileWriter::HeaderAndSeekTable() const {
    // The header (kHeaderBytes = 24, little-endian), offsets from its start:
    std::vector<uint8_t> out;
    Put16(out, format_.level);                                    //  0 nCompressionLevel
    Put16(out, headerData_.empty() ? kFlagCreateWavHeader : 0);   //  2 nFormatFlags
    Put32(out, format_.blocksPerFrame);                           //  4 nBlocksPerFrame
    Put32(out, finalFrameBlocks_);                                //  8 nFinalFrameBlocks, 1..nBlocksPerFrame
    Put32(out, FrameCount());                                     // 12 nTotalFrames
    Put16(out, 16);                                               // 16 nBitsPerSample
    Put16(out, format_.channels);                                 // 18 nChannels
    Put32(out, format_.sampleRate);                               // 20 nSampleRate
    // The seek table right after it: one 32-bit entry per frame, the frame's
    // byte offset from the first byte of the descriptor. Frame data starts
    // after the descriptor, the header, the table and the stored WAV header.
    const uint64_t firstFrame =
        kDescriptorBytes + kHeaderBytes + 4ull * FrameCount() + headerData_.size();
    for (uint64_t start : frameStarts_) Put32(out, static_cast<uint32_t>(firstFrame + start));
    return out;
}

void TApeFileWriter::Finish(const uint8_t* terminatingData, std::size_t terminatingBytes) {
    if (FrameCount() > 0) {
        // Always 1 to 4 bytes of padding, as the reference encoder writes.
        const uint8_t zeros[4] = {};
        StoreWords(zeros, 4 - logicalLength_ % 4);
    }
    FlushSpool();
    md5_.Update(terminatingData, terminatingBytes);
    const std::vector<uint8_t> headerAndTable = HeaderAndSeekTable();
    md5_.Update(headerAndTable.data(), headerAndTable.size());
    const TMd5::TDigest digest = md5_.Final();

    // The descriptor (kDescriptorBytes = 52, little-endian), offsets from
    // the start of the file:
    std::vector<uint8_t> head;
    head.insert(head.end(), {'M', 'A', 'C', ' '});                   //  0 ID
    Put16(head, kFileVersion);                                        //  4 nVersion
    Put16(head, 0);                                                   //  6 nPadding
    Put32(head, kDescriptorBytes);                                    //  8 nDescriptorBytes
    Put32(head, kHeaderBytes);                                        // 12 nHeaderBytes
    Put32(head, 4 * FrameCount());                                    // 16 nSeekTableBytes
    Put32(head, static_cast<uint32_t>(headerData_.size()));          // 20 nHeaderDataBytes
    Put32(head, static_cast<uint32_t>(spoolBytes_));                  // 24 nAPEFrameDataBytes, low 32 bits
    Put32(head, static_cast<uint32_t>(uint64_t(spoolBytes_) >> 32));  // 28 nAPEFrameDataBytesHigh
    Put32(head, static_cast<uint32_t>(terminatingBytes));             // 32 nTerminatingDataBytes
    head.insert(head.end(), digest.begin(), digest.end());            // 36 cFileMD5, 16 bytes
    // Then the header and seek table (at 52), the stored WAV header, and the
    // frame data from the spool.
    head.insert(head.end(), headerAndTable.begin(), headerAndTable.end());
    head.insert(head.end(), headerData_.begin(), headerData_.end());
    output_.Write(head.data(), head.size());

    output_.Append(spool_, spoolBytes_);
    output_.Write(terminatingData, terminatingBytes);
    spool_.Close();
    output_.Close();
}

}  // namespace ape
