#include "verify/TestPassOutput.h"

void TTestPassOutput::Prepare() {
    Input()->Init();
    ended_ = false;
}

bool TTestPassOutput::WriteChunk(bool abort) {
    if (!Active()) return true;
    AnnounceProgress();
    if (abort || ended_) return false;
    ended_ = ReadFromInput(buffer_.data(), static_cast<int32_t>(buffer_.size())) == 0;
    return !ended_;
}
