#include "metadata/DiscIds.h"

#include <discid/discid.h>

#include <array>
#include <memory>
#include <stdexcept>

#include "libraries/OnDemandLibrary.h"
#include "metadata/CddbDiscId.h"

namespace metadata {

namespace {

#define LORVANE_DISCID_ENTRY_POINTS(X) \
    X(discid_new) X(discid_free) X(discid_put) X(discid_get_error_msg) X(discid_get_id) X(discid_get_toc_string)

struct TDiscIdApi {
    LORVANE_DISCID_ENTRY_POINTS(LORVANE_DECLARE_ENTRY)
};

LORVANE_DEFINE_RESOLVER(ResolveDiscId, TDiscIdApi, LORVANE_DISCID_ENTRY_POINTS)

// libdiscid, loaded when a disc ID is first computed: a rip that looks
// nothing up never needs it.
const TDiscIdApi& DiscIdLibrary() {
    static TOnDemandLibrary<TDiscIdApi> library("libdiscid.so.0", ResolveDiscId);
    const TDiscIdApi* api = library.Entries();
    if (!api) throw std::runtime_error(library.NotLoadedMessage());
    return *api;
}

struct DiscIdFree {
    void operator()(DiscId* disc) const noexcept { DiscIdLibrary().discid_free(disc); }
};

constexpr int32_t MaxTracks = 99;

}  // namespace

DiscIds ComputeDiscIds(const DiscToc& toc) {
    if (toc.Empty() || toc.firstTrack < 1 || toc.LastTrack() > MaxTracks)
        throw std::invalid_argument("The table of contents has no tracks a disc ID can be computed from");
    // offsets[0] is the lead-out, offsets[n] track n's start.
    std::array<int, 100> offsets{};
    offsets[0] = toc.leadOutLba;
    for (std::size_t i = 0; i < toc.trackLbas.size(); ++i)
        offsets[static_cast<std::size_t>(toc.firstTrack) + i] = toc.trackLbas[i];

    const TDiscIdApi& discid = DiscIdLibrary();
    std::unique_ptr<DiscId, DiscIdFree> disc(discid.discid_new());
    if (!disc) throw std::bad_alloc();
    if (discid.discid_put(disc.get(), toc.firstTrack, toc.LastTrack(), offsets.data()) == 0)
        throw std::invalid_argument(std::string("No disc ID: ") + discid.discid_get_error_msg(disc.get()));
    // libdiscid's freedb ID counts only the tracks it was given; gnudb knows a
    // disc by all of them, an enhanced CD's data track included.
    return DiscIds{discid.discid_get_id(disc.get()),
                   CddbDiscIdText(CddbDiscId(toc.AllTrackLbas(), toc.DiscLeadOutLba())),
                   discid.discid_get_toc_string(disc.get())};
}

}  // namespace metadata
