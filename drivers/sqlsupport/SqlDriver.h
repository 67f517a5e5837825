// SqlDriver.h: what the ODBC storage drivers do the same way.
//
// Each keeps the model in a database reached through one main connection
// (autocommit off) that carries the model's transaction, and the same
// bookkeeping tables:
//   kovmodel (name, object, version)   the stored versions of the model and
//                                      its classes and associations;
//   kovobjectid (id)                   the next object id.
// SqlDriver owns the ODBC environment and the main connection, runs texts on
// it (every one traced first), reads and writes the versions, makes the
// bookkeeping tables, the link tables of many-to-many associations, runs
// the texts of the commit's referee (SqlReferee.h), which decides every
// link, and ends transactions.  A failure leaves its message as the last
// error (getErrorMessage) and the operation answers false.
//
// A driver derives from it and adds the rest of the interface, telling the
// referee of the rows it inserts, writes, locks and deletes; it must hook
//   describeClass(class)   the class's texts (the driver's create handler);
//   tables()               what its database does its own way when a table
//                          of a new layout takes an old one's place, keeping
//                          its rows (SqlDriverTables.h);
//   hold(object)           how its database holds an object's row for the
//                          transaction (SqlRefereeStore.h);
// and it may hook
//   beforeWrite()          called before every text execute() runs;
//   transactionEnded()     after every commit and rollback.
//
// Thread-safety: a driver is used by one model at a time, on its thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_H

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLEnvironment.h>
#include <drivers/sqlsupport/SqlCreateHandler.h>
#include <drivers/sqlsupport/SqlRefereedDriver.h>
#include <drivers/sqlsupport/SqlReservedWords.h>
#include <drivers/sqlsupport/SqlTableReplacement.h>

#include <db/DBDriver.h>
#include <db/Exception.h>
#include <db/String.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace Kov {

class Model;

class SqlDriver : public SqlRefereedDriver {
public:
    // The names a driver's own refusals carry, and the words its database
    // reserves, which it writes quoted (SqlReservedWords.h).
    struct Refusals {
        const char* classCode;    // a bad name in a class's table or indices
        const char* classContext;
        const char* linkCode;     // a bad name in a link table
        const char* linkContext;
        const SqlReservedWords* reservedWords;
        const char* objectCode;   // a bad name in an object's or link's row
        const char* objectContext;
        const char* messagePrefix;  // before its own texts: "MSACCESS DRIVER: "
    };

    // anIdType: the database's column type of object ids and versions.
    SqlDriver(const SQLDialect& aDialect, OdbcApi& anApi, const char* anIdType,
              const Refusals& aRefusals);
    ~SqlDriver() override;

    // Versions (kovmodel): 0 when none is stored; a read that fails answers
    // 0 with the status StatusUnreadable and the failure's full text.
    int getVersion(const String& aName, const String& aKind) override;
    // False, writing nothing, also when the stored version cannot be read.
    // The model's new version ends the upgrade under way: its record
    // (DBDriver::UpgradeKind) goes with it.
    bool setVersion(const String& aName, const String& aKind, int aVersion) override;
    // The same as texts on the main connection, failures thrown: the stored
    // version (0 without a row), and a version written over anOld (0: no
    // row yet), or the row deleted for aVersion 0.
    int storedVersion(const String& aName, const String& aKind);
    void writeVersion(const String& aName, const String& aKind, int anOld, int aVersion);

    // Before an upgrade's first change: aModel's declared version recorded
    // as the upgrade under way (DBDriver::UpgradeKind), once per
    // transaction and inside it, so that it stands whenever a change of the
    // upgrade does (SqlTableReplacement.h); failures are thrown.
    void markUpgrade(Model* aModel);

    // A class's table in its current layout (keeping its rows, refusing a
    // type change that a stored value does not survive), its primary-key
    // and one-link indices and the indices the model declares.
    // Every name is checked first, also those of the link tables of the
    // class's many-to-many associations (made later, by createAssociation),
    // so that a name that is no identifier is refused with the class.
    bool createClass(Class* aClass) override;
    // The link table of a many-to-many association; nothing for another.
    bool createAssociation(Association* anAssociation) override;

    // One upgrade at a time (DBDriver.h): the driver's own lock
    // (takeUpgradeLock), held until endUpgrade or the end of the session.
    // Once it is taken the main connection's transaction, which has only
    // read, ends, so that the versions the engine reads again are those
    // other programs committed meanwhile.
    bool beginUpgrade(const String& aModelName, int aWaitSeconds) override;
    bool endUpgrade(const String& aModelName) override;

    const String& getErrorMessage() override { return myLastError; }
    int& getStatus() override { return myStatus; }
    bool commit() override;
    bool rollback() override;

    // Runs a text without markers on the main connection, traced first.  A
    // failure is thrown, or dropped when anIgnoreErrors is true.
    void execute(const String& aSql, bool anIgnoreErrors);
    // Runs a query without markers on the main connection, traced first;
    // failures are thrown.  The caller reads its rows.
    SQLStatement query(const String& aSql);
    // Whether a table or view of that name can be read ("select distinct 1
    // from <name>"): false when the database answers that there is none
    // (sqlIsNoSuchTable); any other failure (a lost connection, a view that
    // no longer reads) is thrown, since it tells nothing of the name.
    bool tableExists(const String& aName) override;
    // aName as the database's SQL writes it: a reserved word quoted.
    String written(const String& aName) const;
    const SqlReservedWords& reservedWords() const { return *myRefusals.reservedWords; }
    // Runs a text without markers that writes rows on the main connection,
    // traced first, and answers how many it changed; failures are thrown.
    long executeCounting(const String& aSql);

protected:
    virtual void beforeWrite() {}
    virtual void transactionEnded() {}
    virtual std::unique_ptr<SqlCreateTexts> describeClass(Class* aClass) = 0;
    virtual SqlTableStore& tables() = 0;
    // Takes the store's upgrade lock of the model, waiting at most
    // aWaitSeconds for another program's: false when that program still
    // holds it, or, with aFailure, when the store answered otherwise.
    // Gives it back.  Failures of the connection are thrown.
    virtual bool takeUpgradeLock(const String& aModelName, int aWaitSeconds,
                                 String& aFailure) = 0;
    virtual void giveUpgradeLockBack(const String& aModelName) = 0;

    // Commits the main connection; failures are thrown.
    void commitWork();
    // kovmodel, when it is not there.
    void createModelTable();
    // kovobjectid holding 1, when it is not there: whether it was made.
    bool createObjectIDTable();

    // What the referee of the commit (SqlReferee.h) is told and answers.
    // Before anInstance's insert: true when no stored object of its model
    // holds its id; otherwise false and the refusal naming the holder.
    bool idIsFree(Instance* anInstance);
    // The driver inserted anInstance's row, or wrote or locked it.
    void rowInserted(Instance* anInstance) { myReferee.inserted(anInstance); }
    void rowHeld(Instance* anInstance) { myReferee.held(anInstance); }
    // The driver deleted anInstance's row: true when no link of it is
    // left; otherwise false, the status and the refusal.
    bool rowRemoved(Instance* anInstance);
    // A check of the referee under attempt(); a refusal becomes the status
    // and the last error, after the driver's prefix.
    bool judged(const std::function<bool(SqlRefusal&)>& aCheck) override;
    // Holds anObject's row for the transaction, the store's way: false
    // when it is gone.  Failures are thrown.
    bool hold(Instance* anObject) override = 0;
    // The statement that runs aText, a query with markers, on the main
    // connection: prepared and traced anew by default; a driver that keeps
    // its prepared statements gives the one it keeps.  forgetQuery drops a
    // kept one whose use failed (its values and cursor are in no known
    // state).
    virtual SQLStatement preparedQuery(const String& aText);
    virtual void forgetQuery(const String& aText);

    // Keeps a failure's message as the last error; false.
    bool failed(const Exception& aFailure);
    bool failed(const char* aMessage);
    // Runs aWork (void, or bool for its own verdict); a failure it throws
    // becomes the last error and false.
    template <typename Work>
    bool attempt(Work&& aWork);

    String myLastError;
    int myStatus;
    SQLEnvironment myEnvironment;
    // The main connection; it goes before the environment it was made on.
    std::unique_ptr<SQLConnection> myConnection;

private:
    // The stored version in aVersion (0 without a row); false when it could
    // not be read, with the failure's full text as the last error.
    bool readVersion(const String& aName, const String& aKind, int& aVersion);
    // The texts the referee runs, on the main connection (SqlRefereeStore.h).
    void requireName(const String& aName, const char* aWhat) override;
    const SqlReservedWords& words() const override { return reservedWords(); }
    long rowsChanged(const String& aText) override { return executeCounting(aText); }
    bool firstID(const String& aQuery, unsigned long& anID) override;
    std::optional<String> firstText(const String& aQuery, int aMarkers,
                                    unsigned long anID) override;
    String idMarker(int) const override { return "?unsigned?"; }
    long linkRowsChanged(bool aMaking, const SqlLink& aLink) override;
    // firstText's query, prepared; every failure thrown.
    String readFirstText(const String& aQuery, int aMarkers, unsigned long anID);

    const char* myIdType;
    Refusals myRefusals;
    // Whether this transaction has recorded the upgrade under way.
    bool myUpgradeMarked = false;

protected:
    // Whether the driver holds the upgrade lock.
    bool myUpgradeLocked = false;
};

// Whether aFailure is the database's answer that a statement names a table
// or view that is not there: SQLSTATE 42S02 (S0002 to an ODBC 2
// application), as SQL Server and Access give it.
bool sqlIsNoSuchTable(const Exception& aFailure);

template <typename Work>
bool SqlDriver::attempt(Work&& aWork) {
    try {
        if constexpr (std::is_void_v<decltype(aWork())>) {
            aWork();
            return true;
        } else {
            return aWork();
        }
    } catch (const Exception& failure) {
        return failed(failure);
    }
}

}  // namespace Kov

#endif
