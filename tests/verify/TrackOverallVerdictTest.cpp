// A track's one verdict, and whether it counts as a success, from each mix
// of evidence the rip can hold. The exit status, the log's verdict and the
// window's row all follow this one table.
#include <gtest/gtest.h>

#include <optional>

#include "verify/TrackOverallVerdict.h"

namespace {

using verify::AccurateRipStatus;
using Ctdb = verify::CtdbTrackConfidence::Status;

struct Case {
    const char* what;
    std::optional<AccurateRipStatus> accurateRip;
    std::optional<Ctdb> ctdb;
    bool differ = false;
    bool agree = false;
    int64_t unsettledSamples = -1;  // -1: read from an image, no read report
    const char* verdict;
    bool verified;
};

TEST(TrackOverallVerdict, EachMixOfEvidenceGivesOneVerdict) {
    const Case cases[] = {
        {"AccurateRip alone", AccurateRipStatus::Accurate, {}, false, false, -1, "accurate", true},
        {"CTDB alone, AccurateRip lacks the disc", AccurateRipStatus::NotInDatabase, Ctdb::Accurate, false, false, -1,
         "accurate", true},
        {"either database is enough", AccurateRipStatus::NotAccurate, Ctdb::Accurate, false, false, -1, "accurate",
         true},
        {"accurate but test and copy differ", AccurateRipStatus::Accurate, {}, true, false, -1, "not accurate", false},
        {"AccurateRip against", AccurateRipStatus::NotAccurate, {}, false, true, -1, "not accurate", false},
        {"CTDB finds it different", AccurateRipStatus::NotInDatabase, Ctdb::Differs, false, true, -1, "not accurate",
         false},
        {"CTDB knows the disc, not this track", AccurateRipStatus::NotInDatabase, Ctdb::NoMatch, false, true, -1,
         "not accurate", false},
        {"repaired, though the reads left samples", AccurateRipStatus::NotAccurate, Ctdb::Repaired, false, false, 500,
         "repaired", true},
        {"damaged outweighs AccurateRip", AccurateRipStatus::Accurate, Ctdb::Accurate, false, false, 500, "damaged",
         false},
        {"in no database, test and copy agree", AccurateRipStatus::NotInDatabase, {}, false, true, -1, "copy ok", true},
        {"in no database, secure reads agree", AccurateRipStatus::NotInDatabase, {}, false, false, 0, "copy ok", true},
        {"in no database, read once", AccurateRipStatus::NotInDatabase, {}, false, false, -1, "unverified", true},
        {"database not reachable", AccurateRipStatus::NotReachable, {}, false, false, -1, "unverified", true},
        {"database's answer unusable", AccurateRipStatus::Unusable, {}, false, true, -1, "copy ok", false},
        {"nothing checked", {}, {}, false, false, -1, "unverified", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<verify::TrackVerdict> accurateRip;
        if (c.accurateRip) accurateRip.emplace().status = *c.accurateRip;
        std::optional<verify::CtdbTrackConfidence> ctdb;
        if (c.ctdb) ctdb.emplace().status = *c.ctdb;
        std::optional<verify::TrackReadReport> read;
        if (c.unsettledSamples >= 0) {
            read.emplace();
            read->unrecoveredSamples = c.unsettledSamples;
            read->readsAgree = c.unsettledSamples == 0;
        }
        const verify::OverallVerdict verdict = verify::TrackOverallVerdict(
            {accurateRip ? &*accurateRip : nullptr, c.differ, c.agree, read ? &*read : nullptr, ctdb ? &*ctdb : nullptr});
        EXPECT_EQ(verdict.name, c.verdict);
        EXPECT_EQ(verdict.verified, c.verified);
    }
}

}  // namespace
