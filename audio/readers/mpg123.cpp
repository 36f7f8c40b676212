#include "readers/mpg123.h"

namespace {

bool ResolveMpg123(const TSharedLibrary& library, TMpg123Api& api) {
    bool ok = true;
    LORVANE_MPG123_ENTRY_POINTS(LORVANE_RESOLVE_ENTRY)
    // Required before any handle by libraries older than 1.27; harmless after.
    return ok && api.mpg123_init() == MPG123_OK;
}

}  // namespace

TLibraryBinding<TMpg123Api>& Mpg123Binding() {
    static TLibraryBinding<TMpg123Api> binding(kMpg123LibraryFile, ResolveMpg123);
    return binding;
}

void LoadMpg123Library() { Mpg123Binding().Load(); }
void UnloadMpg123Library() noexcept { Mpg123Binding().Unload(); }
