// MsxsIDManager.h: hands out object ids from the database's kovobjectid
// table, on a connection of its own.
//
// Every id is taken in one short transaction of the id connection: the
// counter is raised first ("UPDATE kovobjectid SET id = id + 1"), then
// read ("SELECT id FROM kovobjectid"), then the transaction is committed,
// and the id handed out is the value before the raise.  The update makes
// the database lock the counter's row until the commit, so connections
// that take ids at the same moment, in this process or in others, wait
// for each other and never receive the same id.  Ids are kept by the
// database at once: a rollback of the main transaction never gives them
// back, and ids of objects that were never stored leave gaps.
//
// Failures are the ODBC errors of ODBCLib, thrown to the caller; a failed
// hand-out is rolled back first, so the counter is never left locked.
//
// Thread-safety: used by its driver, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_ID_MANAGER_H
#define KOV_DRIVERS_ACCESS_MSXS_ID_MANAGER_H

#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLStatement.h>

class SQLEnvironment;

namespace Kov {

class MsxsIDManager {
public:
    // Not connected; anEnvironment is the driver's and outlives this.
    explicit MsxsIDManager(SQLEnvironment* anEnvironment);
    MsxsIDManager(const MsxsIDManager&) = delete;
    MsxsIDManager& operator=(const MsxsIDManager&) = delete;
    ~MsxsIDManager();

    // Connects to the database file and prepares the two statements.
    void open(const char* aFile, const char* aUser, const char* aPassword);
    // Releases the statements and disconnects.
    void close();

    // The next object id: never 0, never handed out before.
    unsigned long newObjectID();

private:
    SQLConnection myConnection;
    SQLStatement mySelectStatement;
    SQLStatement myIncrementStatement;
};

}  // namespace Kov

#endif
