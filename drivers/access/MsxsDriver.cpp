// MsxsDriver.cpp: opening and closing, the bookkeeping tables, versions,
// object ids, transactions, and the plain statements the other operations
// run.
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsDatabaseFile.h>
#include <drivers/access/MsxsDialect.h>
#include <drivers/access/MsxsSelection.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Exception.h>

namespace Kov {

MsxsDriver* MsxsDriver::create() {
    return new MsxsDriver();
}

MsxsDriver::MsxsDriver(OdbcApi& anApi)
    : myLastError(),
      myEnvironment(MsxsDialect::access(), anApi),
      myConnection(new SQLConnection(&myEnvironment)),
      myIDManager(new MsxsIDManager(&myEnvironment)),
      myStatus(StatusNone),
      myWriting(false) {}

MsxsDriver::~MsxsDriver() {
    close();
    // The connections go before the environment they were made on.
    myIDManager.reset();
    myConnection.reset();
}

bool MsxsDriver::guarded(const std::function<bool()>& anOperation) {
    try {
        return anOperation();
    } catch (const Exception& e) {
        myLastError = e.getMessage();
        return false;
    }
}

bool MsxsDriver::open(const String& aUser, const String& aPassword, const String& aDatabase,
                      const String&) {
    return guarded([&] {
        try {
            myConnection->connect(nullptr, aDatabase, aUser, aPassword, false);
        } catch (const Exception& first) {
            // A file that exists is never made anew: its own connection
            // error is the one to tell.
            if (MsxsDatabaseFile::exists(aDatabase)) throw;
            MsxsDatabaseFile::create(aDatabase);
            myConnection->connect(nullptr, aDatabase, aUser, aPassword, false);
        }
        createModelTable();
        createObjectIDTable();
        commit();
        myIDManager->open(aDatabase, aUser, aPassword);
        return true;
    });
}

void MsxsDriver::createModelTable() {
    if (tableExists("kovmodel")) return;
    execute("CREATE TABLE kovmodel(name VARCHAR(30) NOT NULL,object VARCHAR(10) NOT NULL,"
            "version INTEGER NOT NULL)",
            false);
    execute("CREATE UNIQUE INDEX kovmodel_pk ON kovmodel (name,object)", false);
}

void MsxsDriver::createObjectIDTable() {
    if (tableExists("kovobjectid")) return;
    execute("CREATE TABLE kovobjectid(id INTEGER NOT NULL)", false);
    execute("CREATE UNIQUE INDEX kovobjectid_ind ON kovobjectid(id)", false);
    execute("INSERT INTO kovobjectid(id) VALUES(1)", false);
}

bool MsxsDriver::close() {
    return guarded([&] {
        // Their statements go while the connection they were made on is open.
        for (MsxsDriverSelection* cursor : myCursors) cursor->detach();
        myCursors.clear();
        myInsertStatements.clear();
        myUpdateStatements.clear();
        myDeleteStatements.clear();
        myRefreshStatements.clear();
        myLockStatements.clear();
        myLockRowStatements.clear();
        myRestrictStatements.clear();
        myConnection->disconnect();
        myWriting = false;
        myIDManager->close();
        return true;
    });
}

int MsxsDriver::cachedStatements() const {
    return myInsertStatements.size() + myUpdateStatements.size() + myDeleteStatements.size() +
           myRefreshStatements.size() + myLockStatements.size() + myLockRowStatements.size() +
           myRestrictStatements.size();
}

int MsxsDriver::getVersion(const String& aName, const String& aKind) {
    try {
        SQLStatement statement = query("SELECT version FROM kovmodel WHERE name = " +
                                       sqlStringLiteral(aName) +
                                       " AND object = " + sqlStringLiteral(aKind));
        int version = 0;
        if (statement.fetch()) statement.get(version);
        return version;
    } catch (const Exception& e) {
        myLastError = e.asString();
        return 0;
    }
}

bool MsxsDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    const int stored = getVersion(aName, aKind);
    if (stored == aVersion) return true;
    const String name = sqlStringLiteral(aName);
    const String kind = sqlStringLiteral(aKind);
    try {
        if (stored != 0) {
            execute("UPDATE kovmodel SET version = " + String(aVersion) + " WHERE name = " + name +
                        " AND object = " + kind,
                    false);
        } else {
            execute("INSERT INTO kovmodel(name,object,version) VALUES(" + name + "," + kind + "," +
                        String(aVersion) + ")",
                    false);
        }
        return true;
    } catch (const Exception& e) {
        myLastError = e.asString();
        return false;
    }
}

unsigned long MsxsDriver::newObjectID() {
    return myIDManager->newObjectID();
}

bool MsxsDriver::commit() {
    return guarded([&] {
        myConnection->commit();
        myWriting = false;
        return true;
    });
}

bool MsxsDriver::rollback() {
    return guarded([&] {
        myConnection->rollback();
        myWriting = false;
        return true;
    });
}

void MsxsDriver::startWriting() {
    if (myWriting) return;
    myConnection->commit();
    myWriting = true;
}

void MsxsDriver::execute(const String& aSql, bool anIgnoreErrors) {
    trace(aSql);
    try {
        startWriting();
        myConnection->execute(aSql);
    } catch (const Exception&) {
        if (!anIgnoreErrors) throw;
    }
}

SQLStatement MsxsDriver::query(const String& aSql) {
    trace(aSql);
    return myConnection->execute(aSql);
}

bool MsxsDriver::tableExists(const String& aName) {
    try {
        query("select distinct 1 from " + aName);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

std::vector<String> MsxsDriver::columnsOf(const String& aName) {
    SQLStatement statement = query("SELECT * FROM " + aName + " WHERE 1 = 0");
    return statement.getColumnNames();
}

void MsxsDriver::drop(const String& aName) {
    try {
        execute("DROP TABLE " + aName, false);
    } catch (const Exception& first) {
        // A view: databases that keep views apart from tables drop it so.
        try {
            execute("DROP VIEW " + aName, false);
        } catch (const Exception&) {
            if (tableExists(aName)) throw first;
        }
    }
}

}  // namespace Kov
