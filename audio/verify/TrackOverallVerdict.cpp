#include "verify/TrackOverallVerdict.h"

namespace verify {

OverallVerdict TrackOverallVerdict(const VerdictEvidence& evidence) {
    using CtdbStatus = CtdbTrackConfidence::Status;
    const CtdbTrackConfidence* ctdb = evidence.ctdb;
    if (ctdb && ctdb->status == CtdbStatus::Repaired) return {"repaired", true};
    const TrackReadReport* read = evidence.read;
    if (read && read->unrecoveredSamples > 0) return {DamagedVerdict, false};
    const TrackVerdict* database = evidence.accurateRip;
    const bool accurate = (database && database->status == AccurateRipStatus::Accurate) ||
                          (ctdb && ctdb->status == CtdbStatus::Accurate);
    if (accurate && !evidence.testAndCopyDiffer) return {"accurate", true};
    // The CUETools database knows the disc but no entry holds this track:
    // as much against the copy as AccurateRip's "not accurate".
    const bool contradicted = evidence.testAndCopyDiffer ||
                              (database && database->status == AccurateRipStatus::NotAccurate) ||
                              (ctdb && (ctdb->status == CtdbStatus::Differs || ctdb->status == CtdbStatus::NoMatch));
    if (contradicted) return {"not accurate", false};
    // An answer AccurateRip could not make sense of is no success, however the reads went.
    const bool databaseAllows = !database || AllowsVerified(*database);
    if (evidence.testAndCopyAgree || (read && read->readsAgree)) return {"copy ok", databaseAllows};
    // Read once, and in no database: nothing speaks against the copy, nothing for it.
    return {"unverified", databaseAllows};
}

std::string DamagedResultText(const std::string& accurateRipResult, const TrackReadReport& read) {
    return accurateRipResult + "; " + DamagedVerdict + ": " + UnsettledText(read);
}

}  // namespace verify
