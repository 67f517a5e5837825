// OraUpgradeLock.cpp: the lock that keeps a second upgrade of a model out
// of the schema (DBDriver.h: beginUpgrade, endUpgrade).
//
// Oracle commits every DDL statement of an upgrade at once, and with it
// any row lock the upgrading session holds: the lock is a user lock of
// DBMS_LOCK instead, requested by the main session in exclusive mode and
// kept past commits (release_on_commit FALSE), which the database frees
// when the session ends, also when the program crashed.  Its name holds
// the schema, since user locks are the instance's: two schemas with a
// model of one name do not wait for each other.  ALLOCATE_UNIQUE, which
// turns the name into the lock's handle, commits; it runs before the
// upgrade and after its end, when the session holds nothing uncommitted.
// The user needs the right to execute DBMS_LOCK.
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlUpgradeLock.h>

#include <string>

namespace Kov {

namespace {

// A block that runs aCall on the handle of the model's lock and answers
// its result.
String lockBlock(const String& aModelName, const char* aCall) {
    return "DECLARE lock_handle VARCHAR2(128); BEGIN DBMS_LOCK.ALLOCATE_UNIQUE(SUBSTRB(" +
           sqlStringLiteral(sqlUpgradeLockName(aModelName) + " in ") +
           " || SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), 1, 128), lock_handle); "
           ":result<int,out> := " +
           aCall + "; END;";
}

// The meaning of an answer of DBMS_LOCK.REQUEST or RELEASE other than
// success.
String answerText(const char* aFunction, int anAnswer) {
    const char* meaning = anAnswer == 2   ? "a deadlock"
                          : anAnswer == 3 ? "a parameter error"
                          : anAnswer == 4 ? "the lock is not held"
                          : anAnswer == 5 ? "an illegal lock handle"
                                          : "an unknown answer";
    return String("DBMS_LOCK.") + aFunction + " answered " + String(anAnswer) + " (" + meaning +
           ")";
}

}  // namespace

bool OraDriver::beginUpgrade(const String& aModelName, int aWaitSeconds) {
    int answer = -1;
    try {
        const String request = "DBMS_LOCK.REQUEST(lock_handle, DBMS_LOCK.X_MODE, " +
                               String(aWaitSeconds) + ", FALSE)";
        OraStream block(this, 1, lockBlock(aModelName, request), *myConnection);
        block >> answer;
    } catch (const StreamError& error) {
        // Most likely a user without the right to run DBMS_LOCK (PLS-00201).
        const std::string cause = oraErrorText(error);
        const std::string right =
            cause.find("DBMS_LOCK") == std::string::npos
                ? ""
                : " (an upgrade needs the right to execute DBMS_LOCK: GRANT EXECUTE ON "
                  "SYS.DBMS_LOCK TO the user)";
        setRefusal(static_cast<const char*>(
            sqlUpgradeLockFailure(aModelName, (cause + right).c_str())));
        return false;
    }
    // 4: this session holds it already.
    if (answer == 0 || answer == 4) {
        myUpgradeLocked = true;
        return true;
    }
    setRefusal(static_cast<const char*>(
        answer == 1 ? sqlUpgradeBusyText(aModelName, aWaitSeconds)
                    : sqlUpgradeLockFailure(aModelName, answerText("REQUEST", answer))));
    return false;
}

bool OraDriver::endUpgrade(const String& aModelName) {
    if (!myUpgradeLocked) return true;
    int answer = -1;
    try {
        OraStream block(this, 1, lockBlock(aModelName, "DBMS_LOCK.RELEASE(lock_handle)"),
                        *myConnection);
        block >> answer;
    } catch (const StreamError& error) {
        setError(error);
        return false;
    }
    // 4: not held any more; there is nothing to give back.
    if (answer != 0 && answer != 4) {
        setRefusal(static_cast<const char*>(answerText("RELEASE", answer)));
        return false;
    }
    myUpgradeLocked = false;
    return true;
}

}  // namespace Kov
