// OraDriver.cpp: the driver's lifecycle: making and opening the two
// sessions, versions, transactions, errors and the helpers that run one
// text.  The bookkeeping schema is in OraBootstrap.cpp, the object and
// link operations in OraDriverObjects.cpp, storage in OraClassStorage.cpp
// and selections in OraSelection.cpp.
#include <drivers/oracle/OciBackend.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/oracle/OraStream.h>

#include <cstdio>
#include <optional>

namespace Kov {

OraDriver::OraDriver() : OraDriver(OciBackend::instance()) {}

OraDriver::OraDriver(StreamBackend& aBackend)
    : myConnection(std::make_unique<StreamConnection>(aBackend)),
      myIDManager(std::make_unique<OraIDManager>(aBackend)),
      myStatus(StatusNone) {}

// Each connection logs off if it is still on, rolling back first what the
// model did not commit (StreamConnection::logOff).
OraDriver::~OraDriver() {
    myConnection.reset();
    myIDManager.reset();
}

bool OraDriver::open(const String& aUser, const String& aPassword, const String&,
                     const String& aHost) {
    return guarded([&] {
        myConnection->logOn(static_cast<const char*>(aUser), static_cast<const char*>(aPassword),
                            static_cast<const char*>(aHost));
        createModelTable();
        createObjectIDSequence();
        myIDManager->open(static_cast<const char*>(aUser), static_cast<const char*>(aPassword),
                          static_cast<const char*>(aHost));
        return true;
    });
}

// Both sessions end, also when the first reports a failure; the first
// failure is the one reported.
bool OraDriver::close() {
    std::optional<StreamError> failure;
    // Ending the session frees the upgrade lock, should the engine not
    // have given it back.
    myUpgradeLocked = false;
    try {
        myConnection->logOff();
    } catch (const StreamError& error) {
        failure = error;
    }
    try {
        myIDManager->close();
    } catch (const StreamError& error) {
        if (!failure) failure = error;
    }
    if (!failure) return true;
    setError(*failure);
    return false;
}

int OraDriver::storedVersion(const String& aName, const String& aKind) {
    OraStream query(this, 1,
                    "SELECT version FROM kovmodel WHERE name = " + sqlStringLiteral(aName) +
                        " AND object = " + sqlStringLiteral(aKind),
                    *myConnection);
    int version = 0;
    if (!query.eof()) query >> version;
    return version;
}

bool OraDriver::readVersion(const String& aName, const String& aKind, int& aVersion) {
    aVersion = 0;
    return guarded([&] {
        aVersion = storedVersion(aName, aKind);
        return true;
    });
}

int OraDriver::getVersion(const String& aName, const String& aKind) {
    int version = 0;
    if (!readVersion(aName, aKind, version)) {
        myStatus = StatusUnreadable;
        return 0;
    }
    return version;
}

// A stored version that cannot be read is no missing row: nothing is
// written then.
bool OraDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    int old = 0;
    if (!readVersion(aName, aKind, old)) return false;
    if (old == aVersion) return true;
    return guarded([&] {
        writeVersion(aName, aKind, old, aVersion);
        return true;
    });
}

// The model's new version ends the upgrade that was under way: its record
// goes in the same transaction.
void OraDriver::writeVersion(const String& aName, const String& aKind, int anOld, int aVersion) {
    const String name = sqlStringLiteral(aName);
    const String kind = sqlStringLiteral(aKind);
    if (anOld == 0) {
        execute("INSERT INTO kovmodel(name,object,version) VALUES(" + name + "," + kind + "," +
                String(aVersion) + ")");
    } else {
        execute("UPDATE kovmodel SET version = " + String(aVersion) + " WHERE name = " + name +
                " AND object = " + kind);
    }
    if (aKind == "MODEL") {
        execute("DELETE FROM kovmodel WHERE name = " + name + " AND object = " +
                sqlStringLiteral(UpgradeKind));
    }
}

const String& OraDriver::getErrorMessage() { return myErrorText; }

int& OraDriver::getStatus() { return myStatus; }

unsigned long OraDriver::newObjectID() {
    try {
        return myIDManager->newObjectID();
    } catch (const StreamError& error) {
        setError(error);
        return 0;
    }
}

// A failed commit or rollback keeps what the referee holds until a later
// one succeeds.  The links of the commit have the last word on the rows it
// wrote whole (SqlLinkEnds.h).
bool OraDriver::commit() {
    return judged([&](SqlRefusal& aRefusal) {
        if (!myReferee.settle(aRefusal)) return false;
        myConnection->commit();
        myReferee.transactionEnded();
        myUpgrade = Upgrade();
        return true;
    });
}

bool OraDriver::rollback() {
    return guarded([&] {
        myConnection->rollback();
        myReferee.transactionEnded();
        myUpgrade = Upgrade();
        return true;
    });
}

void OraDriver::execute(const String& aText, bool anIgnoreErrors) {
    trace(aText + ";");
    try {
        myConnection->executeDirect(static_cast<const char*>(aText));
    } catch (const StreamError&) {
        if (!anIgnoreErrors) throw;
    }
}

bool OraDriver::tableExists(const String& aName) {
    try {
        OraStream probe(this, 1, "select 1 from " + oraReservedWords().written(aName),
                        *myConnection);
        if (!probe.eof()) {
            int one = 0;
            probe >> one;
        }
        return true;
    } catch (const StreamError& error) {
        if (error.getCode() == kNoSuchTable) return false;
        throw;
    }
}

bool OraDriver::hasRow(const String& aQuery) {
    OraStream query(this, 1, aQuery, *myConnection);
    return !query.eof();
}

void OraDriver::setError(const StreamError& anError) {
    myStatus = StatusNone;
    myErrorText = oraErrorText(anError).c_str();
}

void OraDriver::setRefusal(const std::string& aMessage) {
    myStatus = StatusNone;
    myErrorText = ("ORACLE DRIVER: " + aMessage).c_str();
}

}  // namespace Kov
