#include "writers/ogg.h"

namespace {

bool ResolveOgg(const TSharedLibrary& library, TOggApi& api) {
    bool ok = true;
    LORVANE_OGG_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

// Loaded when the program starts.
}  // namespace

TLibraryBinding<TOggApi>& OggBinding() {
    static TLibraryBinding<TOggApi> binding(kOggLibraryFile, ResolveOgg);
    return binding;
}

void LoadOggLibrary() { OggBinding().Load(); }
void UnloadOggLibrary() noexcept { OggBinding().Unload(); }
