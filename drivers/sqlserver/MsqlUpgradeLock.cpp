// MsqlUpgradeLock.cpp: the lock that keeps a second upgrade of a model out
// of the database (DBDriver.h: beginUpgrade, endUpgrade).
//
// An application lock of sp_getapplock, exclusive and owned by the main
// connection's session, not by its transaction: the upgrade's commit and
// rollback leave it, and only sp_releaseapplock or the end of the session
// frees it, so a program that crashes gives it up with its connection.
// Application locks are the database's, so the name needs nothing else.
// The request's result is read from a batch that switches row counts off
// around the call, so that the result set is the first thing the server
// answers, and on again for the driver's own statements, which read them.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlUpgradeLock.h>

namespace Kov {

bool MsqlDriver::takeUpgradeLock(const String& aModelName, int aWaitSeconds,
                                 String& aFailure) {
    SQLStatement statement =
        query("SET NOCOUNT ON; DECLARE @result INT; EXEC @result = sp_getapplock @Resource = " +
              sqlStringLiteral(sqlUpgradeLockName(aModelName)) +
              ", @LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = " +
              String(aWaitSeconds * 1000) + "; SET NOCOUNT OFF; SELECT @result");
    int result = -999;
    if (statement.fetch()) statement.get(result);
    // 0: granted at once, 1: after waiting; -1: the wait ran out.
    if (result >= 0) return true;
    if (result == -1) return false;
    const char* meaning = result == -2   ? "the request was cancelled"
                          : result == -3 ? "it was chosen as a deadlock victim"
                                         : "a parameter or other error";
    aFailure = "sp_getapplock answered " + String(result) + " (" + meaning + ")";
    return false;
}

void MsqlDriver::giveUpgradeLockBack(const String& aModelName) {
    execute("EXEC sp_releaseapplock @Resource = " +
                sqlStringLiteral(sqlUpgradeLockName(aModelName)) + ", @LockOwner = 'Session'",
            false);
}

}  // namespace Kov
