// One APE compression: PCM arrives through the lock/unlock buffer protocol
// into a buffer of one frame; each full frame is encoded and handed to the
// file writer, and `Finish` encodes the rest as the final frame.
//
// Not thread-safe: one thread at a time uses a compressor. After a failure
// every further call reports that failure's code.
//
// A compression that received no audio still completes its file: descriptor
// and header with no frames and no seek table. The format cannot hold zero
// blocks, so decoders (FFmpeg among them) refuse such a file, but the rip of
// an empty range ends as a rip of nothing rather than as an error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ApeFileWriter.h"
#include "FrameEncoder.h"
#include "MACDllApi.h"

namespace ape {

class TApeCompressor {
public:
    // Each operation throws TApeError on failure.
    void Start(const std::string& path, const WAVEFORMATEX& format, int64_t maxAudioBytes,
               int level, std::vector<uint8_t> headerData);
    uint8_t* LockBuffer(int& bytesAvailable);
    void UnlockBuffer(int bytesAdded, bool process);
    void AddData(const uint8_t* data, int bytes);
    int BytesAvailable() const;
    void Finish(const uint8_t* terminatingData, int terminatingBytes);
    // Abandons the run, closing the files without completing them.
    void Kill();

    // Remembers a failure of a started compression so that later calls report it too.
    void SetFailure(int code) {
        if (writer_) failure_ = code;
    }

private:
    void CheckRunning() const;
    void EncodeBufferedFrame();

    std::optional<int> failure_;
    std::unique_ptr<TApeFileWriter> writer_;
    std::unique_ptr<TFrameEncoder> encoder_;
    uint32_t blockAlign_ = 0;
    std::vector<uint8_t> frameBuffer_;  // PCM of one frame
    std::size_t buffered_ = 0;
    int64_t maxAudioBytes_ = -1;
    int64_t audioBytes_ = 0;
    std::vector<uint8_t> frameBytes_;  // logical bytes of the frame being written
};

}  // namespace ape
