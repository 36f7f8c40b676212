#include "writers/VorbisFile.h"

#include "writers/VorbisEnc.h"

namespace {

bool ResolveVorbisFile(const TSharedLibrary& library, TVorbisFileApi& api) {
    bool ok = true;
    LORVANE_VORBISFILE_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    return ok;
}

}  // namespace

TLibraryBinding<TVorbisFileApi>& VorbisFileBinding() {
    static TLibraryBinding<TVorbisFileApi> binding(kVorbisFileLibraryFile, ResolveVorbisFile);
    return binding;
}

void LoadVorbisFileLibrary() {
    LoadVorbisEncLibrary();
    VorbisFileBinding().Load();
}

void UnloadVorbisFileLibrary() noexcept { VorbisFileBinding().Unload(); }
