#include "verify/PcmTap.h"

TPcmTap::~TPcmTap() {
    DetachFromHolders();
    if (Busy()) Reset();
}

void TPcmTap::SetSink(Sink sink) {
    if (Busy()) throw EACSException("The component is buisy");
    sink_ = std::move(sink);
}

void TPcmTap::Init() {
    source_.Init();
    size_ = source_.Size();
    position_ = 0;
    busy_ = true;
}

int32_t TPcmTap::ReadData(void* buffer, int32_t capacity) {
    const int32_t count = source_.ReadData(buffer, capacity);
    if (count > 0) {
        if (sink_) sink_(static_cast<const uint8_t*>(buffer), static_cast<std::size_t>(count));
        position_ += count;
    }
    return count;
}

void TPcmTap::Flush() {
    busy_ = false;
    size_ = 0;
    source_.Flush();
}
