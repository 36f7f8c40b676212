#include "readers/FLACDecoder.h"

namespace {

bool ResolveFLACDecoder(const TSharedLibrary& library, TFLACDecoderApi& api) {
    bool ok = true;
    LORVANE_FLAC_DECODER_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TFLACDecoderApi>& FLACDecoderBinding() {
    static TLibraryBinding<TFLACDecoderApi> binding(kFLACLibraryFile, ResolveFLACDecoder);
    return binding;
}

void LoadFLACDecoderLibrary() { FLACDecoderBinding().Load(); }
void UnloadFLACDecoderLibrary() noexcept { FLACDecoderBinding().Unload(); }
