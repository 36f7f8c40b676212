#include "writers/FLAC.h"

namespace {

bool ResolveFLAC(const TSharedLibrary& library, TFLACApi& api) {
    bool ok = true;
    LORVANE_FLAC_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TFLACApi>& FLACBinding() {
    static TLibraryBinding<TFLACApi> binding(kFLACLibraryFile, ResolveFLAC);
    return binding;
}

void LoadFLACLibrary() { FLACBinding().Load(); }
void UnloadFLACLibrary() noexcept { FLACBinding().Unload(); }
