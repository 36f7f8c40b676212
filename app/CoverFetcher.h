// Fetches releases' front covers on worker threads, so that the window stays
// usable while the Cover Art Archive answers (or does not). Each release is
// asked once; its cover (or why there is none) comes back on the GUI thread
// through Fetched.
//
// Thread-safety: Fetch, CoverOf and the destructor on the GUI thread only.
// The destructor waits for running fetches, which end within their time-outs
// (TWorkerJobs hands the results over).
#pragma once

#include <QObject>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "WorkerJobs.h"
#include "metadata/DiscLookup.h"
#include "tags/TagValues.h"

class TCoverFetcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts fetching the front cover of `release`, unless it has none or
    // was asked for before.
    void Fetch(const metadata::DiscMetadata& release, const metadata::LookupSettings& settings);
    // The front cover of release `releaseId`, once fetched; nullptr before,
    // or when it has none.
    std::shared_ptr<const TCoverArt> CoverOf(const std::string& releaseId) const;

signals:
    // `problem` says why there is no cover, or is empty.
    void Fetched(const QString& releaseId, const QString& problem);

private:
    void Deliver(const std::string& releaseId, const metadata::CoverResult& result);

    std::set<std::string> asked_;
    std::map<std::string, std::shared_ptr<const TCoverArt>> covers_;
    // Last: its destructor waits for the fetches still running.
    TWorkerJobs jobs_;
};
