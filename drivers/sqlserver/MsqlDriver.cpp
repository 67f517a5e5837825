// MsqlDriver.cpp: the driver's life (open, close), the bootstrap tables,
// object ids, versions, transactions and the two statement helpers the
// other parts of the driver run their texts through.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlserver/MsqlIDManager.h>
#include <drivers/sqlserver/MsqlReservedWords.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Exception.h>

namespace Kov {

namespace {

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
    : SqlDriver(SQLDialect::sqlServer(), anApi, "NUMERIC(10)",
                {"BADNAME", "MsqlDriver::createClass", "BADNAME",
                 "MsqlManyToManyAssociationHandler", &msqlReservedWords(), "BADNAME",
                 "MsqlDriver", "MSSQLSERVER DRIVER: "}),
      myConnectionBusy(false),
      myIDManager(new MsqlIDManager(&myEnvironment)),
      myInsertCalls(String::hash, 25, 25),
      myUpdateCalls(String::hash, 25, 25),
      myTables(*this, msqlTableDialect()) {}

MsqlDriver::~MsqlDriver() {
    close();
    delete myIDManager;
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
        if (createObjectIDTable()) {
            commitWork();
            execute(dropProcedureText("kov_getobjectid"), false);
            execute(theObjectIDProcedure, false);
        }
        commitWork();
        myIDManager->open(myHost, myDatabase, myUser, myPassword);
    });
}

bool MsqlDriver::close() {
    return attempt([&] {
        myInsertCalls.clear();
        myUpdateCalls.clear();
        myConnection->disconnect();
        // The session's end frees the upgrade lock, should the engine not
        // have given it back.
        myUpgradeLocked = false;
        myIDManager->close();
    });
}

unsigned long MsqlDriver::newObjectID() { return myIDManager->newObjectID(); }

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
    if (aConnection == myConnection.get()) {
        myConnectionBusy = false;
    } else {
        delete aConnection;
    }
}

}  // namespace Kov
