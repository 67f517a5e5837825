// KovWork.h: the benchmark's work done through the whole engine, on the
// flat-file store kovflsm13, with a model of the given cache size.
//
// Every store is made in a directory of its own; reads go to stores built
// once by a bulk insert.  See Workload.h for the data.
#ifndef KOV_BENCH_KOV_WORK_H
#define KOV_BENCH_KOV_WORK_H

#include "Work.h"

#include <memory>

namespace bench {

// Opening a store of 10,000 records made with the default settings, which
// hash its password with the default iterations.
std::unique_ptr<Work> kovOpenDefault(int aCacheSize);
// An open of the store of kovOpenDefault that is refused: by a wrong user
// (aWrongUser) or by the right user with a wrong password.
std::unique_ptr<Work> kovRefusedOpen(bool aWrongUser);
// Records in one transaction into a new store, committed.
std::unique_ptr<Work> kovBulkInsert(int aRecords, int aCacheSize);
// Opening the store and loading every record through a selection, held.
std::unique_ptr<Work> kovLoad(int aRecords, int aCacheSize);
// On an open store: the records of one category, read one by one.
std::unique_ptr<Work> kovSelectByCondition(int aRecords, int aCacheSize);
// On an open store: every record in the order of its name.
std::unique_ptr<Work> kovSelectSorted(int aRecords, int aCacheSize);
// On an open store: every folder and, fetched lazily, its documents.
std::unique_ptr<Work> kovWalkAssociation(int aCacheSize);
// On an open store whose folders are held with their documents fetched:
// a walk over the documents again; with aReselectFirst, each walk comes
// after a selection of every folder (untimed), which meets them unchanged.
std::unique_ptr<Work> kovRewalkAssociation(int aCacheSize, bool aReselectFirst);
// Small transactions, each changing one held record, into a store of
// kCommitStoreSize records.
std::unique_ptr<Work> kovSmallCommits(int aCacheSize);
// Opening a model of aClasses classes (model/ChainModel.h) on a new store:
// its declarations, their checks, and the store made for them.
std::unique_ptr<Work> kovOpenClasses(int aClasses);

}  // namespace bench

#endif
