#include "writers/lame.h"

namespace {

bool ResolveLame(const TSharedLibrary& library, TLameApi& api) {
    bool ok = true;
    LORVANE_LAME_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TLameApi>& LameBinding() {
    static TLibraryBinding<TLameApi> binding(kLameLibraryFile, ResolveLame);
    return binding;
}

void LoadLameLibrary() { LameBinding().Load(); }
void UnloadLameLibrary() noexcept { LameBinding().Unload(); }
