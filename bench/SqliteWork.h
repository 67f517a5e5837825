// SqliteWork.h: the same work as KovWork.h through raw SQLite: prepared
// statements, one transaction where the work is one, WAL journal and
// synchronous=FULL, rows materialised as plain structs.
#ifndef KOV_BENCH_SQLITE_WORK_H
#define KOV_BENCH_SQLITE_WORK_H

#include "Work.h"

#include <memory>

namespace bench {

// Opening a database of kOpenedRecords records: the connection with its
// journal settings, as every other piece of work opens it.
std::unique_ptr<Work> sqliteOpen();
std::unique_ptr<Work> sqliteBulkInsert(int aRecords);
std::unique_ptr<Work> sqliteLoad(int aRecords);
std::unique_ptr<Work> sqliteSelectByCondition(int aRecords);
std::unique_ptr<Work> sqliteSelectSorted(int aRecords);
std::unique_ptr<Work> sqliteWalkAssociation();
std::unique_ptr<Work> sqliteSmallCommits();

}  // namespace bench

#endif
