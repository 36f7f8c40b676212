// The output of a Test & Copy test pass: reads its input to the end and
// keeps nothing (the input is a PcmTap whose sink checksums what passes).
// Runs on its worker like any writer and raises the same events.
#pragma once

#include <array>
#include <cstdint>

#include "pipeline/ACS_Classes.h"

class TTestPassOutput : public TACSOutput {
public:
    ~TTestPassOutput() override { ShutdownWorker(); }

protected:
    void Prepare() override;
    bool WriteChunk(bool abort) override;
    void Finish() override { FlushInput(); }

private:
    std::array<uint8_t, 65536> buffer_{};
    bool ended_ = false;
};
