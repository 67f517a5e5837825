// MsxsDriver.cpp: opening and closing, the bookkeeping tables, versions,
// object ids, transactions, and the plain statements the other operations
// run.
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsDatabaseFile.h>
#include <drivers/access/MsxsDialect.h>
#include <drivers/access/MsxsReservedWords.h>
#include <drivers/access/MsxsSelection.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Exception.h>

namespace Kov {

MsxsDriver* MsxsDriver::create() {
    return new MsxsDriver();
}

MsxsDriver::MsxsDriver(OdbcApi& anApi)
    : SqlDriver(MsxsDialect::access(), anApi, "INTEGER",
                {"CRECLS", "MsxsDriver::createClass", "CREASS", "MsxsDriver::createAssociation",
                 &msxsReservedWords(), "MSXSNAME", "MsxsDriver", "MSACCESS DRIVER: "}),
      myIDManager(new MsxsIDManager(&myEnvironment)),
      myWriting(false),
      myTables(*this, msxsTableDialect()) {}

MsxsDriver::~MsxsDriver() {
    close();
}

bool MsxsDriver::open(const String& aUser, const String& aPassword, const String& aDatabase,
                      const String&) {
    myDatabaseFile = aDatabase;
    return attempt([&] {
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

bool MsxsDriver::close() {
    return attempt([&] {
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
        myQueryStatements.clear();
        myConnection->disconnect();
        myWriting = false;
        myIDManager->close();
        // Should the engine not have given it back.
        myUpgradeLock.giveBack();
        myUpgradeLocked = false;
        return true;
    });
}

bool MsxsDriver::takeUpgradeLock(const String&, int aWaitSeconds, String& aFailure) {
    return myUpgradeLock.take(myDatabaseFile, aWaitSeconds, aFailure);
}

void MsxsDriver::giveUpgradeLockBack(const String&) { myUpgradeLock.giveBack(); }

int MsxsDriver::cachedStatements() const {
    return myInsertStatements.size() + myUpdateStatements.size() + myDeleteStatements.size() +
           myRefreshStatements.size() + myLockStatements.size() + myLockRowStatements.size() +
           myRestrictStatements.size() + myQueryStatements.size();
}

unsigned long MsxsDriver::newObjectID() {
    return myIDManager->newObjectID();
}

void MsxsDriver::beforeWrite() {
    if (myWriting) return;
    myConnection->commit();
    myWriting = true;
}

std::vector<String> MsxsDriver::columnsOf(const String& aName) {
    SQLStatement statement = query("SELECT * FROM " + written(aName) + " WHERE 1 = 0");
    return statement.getColumnNames();
}

void MsxsDriver::drop(const String& aName) {
    try {
        execute("DROP TABLE " + written(aName), false);
    } catch (const Exception& first) {
        // A view: databases that keep views apart from tables drop it so.
        try {
            execute("DROP VIEW " + written(aName), false);
        } catch (const Exception&) {
            // Unless the name is known to be free, the first failure is the
            // one to tell.
            bool gone = false;
            try {
                gone = !tableExists(aName);
            } catch (const Exception&) {
            }
            if (!gone) throw first;
        }
    }
}

}  // namespace Kov
