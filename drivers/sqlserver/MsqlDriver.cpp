// MsqlDriver.cpp: the driver's life (open, close), the bootstrap tables,
// object ids, versions, transactions and the two statement helpers the
// other parts of the driver run their texts through.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlserver/MsqlIDManager.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Exception.h>

namespace Kov {

namespace {

long hashID(const unsigned long& anID) { return static_cast<long>(anID); }

// The procedure hands out the current value and leaves the next one.  The
// UPDATE reads and raises the counter under one row lock, so two callers
// never get one value; NOCOUNT keeps the UPDATE's row count from standing
// before the result row.
const char* const theObjectIDProcedure =
    "CREATE PROCEDURE kov_getobjectid AS\n"
    "SET NOCOUNT ON\n"
    "DECLARE @id NUMERIC(10)\n"
    "UPDATE kovobjectid SET @id = id, id = id + 1\n"
    "SELECT @id";

}  // namespace

DBDriver* MsqlDriver::create() { return new MsqlDriver(); }

MsqlDriver::MsqlDriver(OdbcApi& anApi)
    : myConnectionBusy(false),
      myEnvironment(SQLDialect::sqlServer(), anApi),
      myConnection(new SQLConnection(&myEnvironment)),
      myIDManager(new MsqlIDManager(&myEnvironment)),
      myStatus(0),
      myInsertCalls(String::hash, 25, 25),
      myUpdateCalls(String::hash, 25, 25),
      myVerifiedIDs(hashID, 25, 25) {}

MsqlDriver::~MsqlDriver() {
    close();
    delete myConnection;
    delete myIDManager;
}

bool MsqlDriver::failed(const Exception& aFailure) {
    myLastError = aFailure.getMessage();
    return false;
}

bool MsqlDriver::failed(const char* aMessage) {
    myLastError = aMessage;
    return false;
}

bool MsqlDriver::open(const String& aUser, const String& aPassword, const String& aDatabase,
                      const String& aHost) {
    myHost = aHost;
    myDatabase = aDatabase;
    myUser = aUser;
    myPassword = aPassword;
    return attempt([&] {
        myConnection->connect(myHost, myDatabase, myUser, myPassword, false);
        createModelTable();
        createObjectIDTable();
        commitWork();
        myIDManager->open(myHost, myDatabase, myUser, myPassword);
    });
}

bool MsqlDriver::close() {
    return attempt([&] {
        myInsertCalls.clear();
        myUpdateCalls.clear();
        myConnection->disconnect();
        myIDManager->close();
    });
}

void MsqlDriver::createModelTable() {
    if (tableExists("kovmodel")) return;
    execute("CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL,object VARCHAR(10) NOT NULL,"
            "version NUMERIC(10) NOT NULL)",
            false);
    execute("CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)", false);
}

void MsqlDriver::createObjectIDTable() {
    if (tableExists("kovobjectid")) return;
    execute("CREATE TABLE kovobjectid(id NUMERIC(10) NOT NULL)", false);
    execute("CREATE UNIQUE INDEX kovobjectid_ind ON kovobjectid(id)", false);
    execute("INSERT INTO kovobjectid(id) VALUES(1)", false);
    commitWork();
    execute("DROP PROCEDURE kov_getobjectid", true);
    execute(theObjectIDProcedure, false);
}

void MsqlDriver::execute(const String& aSql, bool anIgnoreErrors) {
    trace(aSql);
    try {
        myConnection->execute(aSql);
    } catch (const Exception&) {
        if (!anIgnoreErrors) throw;
    }
}

SQLStatement MsqlDriver::query(const String& aSql) {
    trace(aSql);
    return myConnection->execute(aSql);
}

bool MsqlDriver::tableExists(const String& aTable) {
    const String probe = "select distinct 1 from " + aTable;
    trace(probe);
    try {
        myConnection->execute(probe);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

int MsqlDriver::getVersion(const String& aName, const String& aKind) {
    int version = 0;
    try {
        const String sql = "SELECT version FROM kovmodel WHERE name = " + sqlStringLiteral(aName) +
                           " AND object = " + sqlStringLiteral(aKind);
        trace(sql);
        SQLStatement statement = myConnection->execute(sql);
        if (statement.fetch()) statement.get(version);
    } catch (const Exception& failure) {
        myLastError = failure.asString();
    }
    return version;
}

bool MsqlDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    try {
        const int current = getVersion(aName, aKind);
        String sql;
        if (current != 0) {
            if (current == aVersion) return true;
            sql = "UPDATE kovmodel SET version = " + String(aVersion) +
                  " WHERE name = " + sqlStringLiteral(aName) +
                  " AND object = " + sqlStringLiteral(aKind);
        } else {
            sql = "INSERT INTO kovmodel(name,object,version) VALUES(" + sqlStringLiteral(aName) +
                  "," + sqlStringLiteral(aKind) + "," + String(aVersion) + ")";
        }
        execute(sql, false);
        return true;
    } catch (const Exception& failure) {
        myLastError = failure.asString();
        return false;
    }
}

const String& MsqlDriver::getErrorMessage() { return myLastError; }

int& MsqlDriver::getStatus() { return myStatus; }

unsigned long MsqlDriver::newObjectID() { return myIDManager->newObjectID(); }

void MsqlDriver::commitWork() {
    myConnection->commit();
    myVerifiedIDs.clear();
}

bool MsqlDriver::commit() {
    return attempt([&] { commitWork(); });
}

bool MsqlDriver::rollback() {
    return attempt([&] {
        myConnection->rollback();
        myVerifiedIDs.clear();
    });
}

SQLConnection* MsqlDriver::newCursorConnection() {
    SQLConnection* connection = new SQLConnection(&myEnvironment);
    try {
        connection->connect(myHost, myDatabase, myUser, myPassword, true);
    } catch (...) {
        delete connection;
        throw;
    }
    return connection;
}

void MsqlDriver::releaseConnection(SQLConnection* aConnection) {
    if (aConnection == myConnection) {
        myConnectionBusy = false;
    } else {
        delete aConnection;
    }
}

}  // namespace Kov
