// MsxsDriver.h: the Access storage driver (plug-in kovmxsm13).
//
// A MsxsDriver keeps a model in one Access database file, reached through
// the ODBC driver "Microsoft Access Driver (*.mdb)".  open(user, password,
// database, host) takes the file's path as database (host is not used).
// When the file cannot be connected to and does not exist, it is created
// through the ODBC installer (MsxsDatabaseFile); an existing file is never
// recreated, and its connection error is reported as it is.  Then the
// bookkeeping tables are made when missing:
//   kovmodel     name VARCHAR(30), object VARCHAR(10), version INTEGER:
//                one row per stored model or class version;
//   kovobjectid  id INTEGER: the next object id, 1 at the start.
//
// Two connections per driver: the main one, with autocommit off, carries
// everything the engine writes until commit or rollback; the id connection
// (MsxsIDManager) hands out object ids in short transactions of its own.
//
// The schema (one table per concrete class, a "_C" view per class with
// subclasses, a link table per many-to-many association) is created by the
// engine's upgrade (MsxsSchema.cpp); an existing table keeps its rows when
// its layout changes, and a type change that a stored value does not
// survive is refused (MsxsTableReplacement.cpp).  Object operations
// (MsxsObjects.cpp) run prepared statements that are kept per class in
// seven caches (and the query for an id's holder by its text, before
// every insert: a new object whose id a stored one holds is refused);
// optimistic locking rests on the kovversion column.  Links, and the
// checks of every commit, are the referee's (SqlReferee.h).
// Selections (MsxsSelection.h) run one SELECT per concrete class.
//
// Error texts: the message of the failure (or, for the version records, its
// full text) in getErrorMessage; object operations report conflicts as
// "MSACCESS DRIVER: ..." texts and a DBDriver::Status in getStatus:
//   0 nothing to report, 1 changed or partner gone, 2 row gone,
//   3 removal restricted by stored links.
//
// Every name from the model is checked to be a plain SQL identifier before
// it goes into a text, and values written into texts are quoted, so that
// neither can change what a statement does.
//
// Thread-safety: a driver is used by one model at a time, on its thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_DRIVER_H
#define KOV_DRIVERS_ACCESS_MSXS_DRIVER_H

#include <drivers/access/MsxsIDManager.h>
#include <drivers/access/MsxsStatementCache.h>
#include <drivers/access/MsxsUpgradeLock.h>
#include <drivers/sqlsupport/SqlDriver.h>
#include <drivers/sqlsupport/SqlDriverTables.h>

#include <db/StoreNames.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace Kov {

class MsxsDriverSelection;

// What Access does its own way when a table is replaced (MsxsTableReplacement.cpp).
const SqlTableDialect& msxsTableDialect();

// Versions, the main connection's texts, link tables, links, commit and
// rollback are SqlDriver's.
class MsxsDriver : public SqlDriver {
public:
    // A new, unopened driver on the system's ODBC driver manager.
    static MsxsDriver* create();
    explicit MsxsDriver(OdbcApi& anApi = OdbcApi::system());
    ~MsxsDriver() override;

    // The database file, made when missing, and the id connection
    // (MsxsDriver.cpp).
    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    unsigned long newObjectID() override;
    // Access's names (StoreNames.h).
    int getNamingStore() const override { return StoreNames::Access; }

    // The number of statements the caches hold (for tests).
    int cachedStatements() const;

    // Views, made during the engine's upgrade (MsxsSchema.cpp; the class
    // tables are SqlDriver::createClass's); none of these commits.
    bool createView(Class* aClass) override;
    // Access keeps no stored code: nothing to make or drop.
    bool dropClassProcedures(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;
    // The column names of a table or view.
    std::vector<String> columnsOf(const String& aName);
    // Drops a table or a view of that name ("DROP TABLE", then "DROP VIEW"
    // when that fails); a failure of both is thrown unless the name is gone.
    void drop(const String& aName);

    // Rows, each through its cached statement (MsxsObjects.cpp).
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* anInstance) override;
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;
    // Links are SqlDriver's.
    using SqlDriver::add;
    using SqlDriver::remove;

    // Selections, one SELECT per concrete class (MsxsSelection.cpp), whose
    // cursors run on the main connection, which close() lets go of first.
    void adopt(MsxsDriverSelection* aCursor) { myCursors.insert(aCursor); }
    void letGo(MsxsDriverSelection* aCursor) { myCursors.erase(aCursor); }
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

protected:
    // Called before every write on the main connection.  The first write
    // after a commit or rollback ends the transaction first: it can only
    // have read, and a database that gives a transaction a snapshot of what
    // was committed when it first read would refuse to write from that
    // snapshot once another connection (the id connection among them) has
    // committed since.  The write then starts from what is committed now,
    // which is also what the version checks must see.
    void beforeWrite() override;
    void transactionEnded() override { myWriting = false; }
    // The catalogue and the type checks of a table replacement
    // (MsxsTableReplacement.cpp).
    SqlTableStore& tables() override { return myTables; }
    // Queries with markers are prepared once, by their text, and kept.
    SQLStatement preparedQuery(const String& aText) override;
    void forgetQuery(const String& aText) override;
    std::unique_ptr<SqlCreateTexts> describeClass(Class* aClass) override;
    // Writes the row of an object unchanged: true when it is there, which
    // holds it until the transaction ends.
    bool hold(Instance* anObject) override;
    // The upgrade lock: the operating system's lock on a file beside the
    // database (MsxsUpgradeLock.h).
    bool takeUpgradeLock(const String& aModelName, int aWaitSeconds,
                         String& aFailure) override;
    void giveUpgradeLockBack(const String& aModelName) override;

private:
    // The statement of aCache for the class name, prepared from aText()
    // (and traced) when none is cached.
    SQLStatement cached(MsxsStatementCache& aCache, const String& aClass,
                        const std::function<String()>& aText);
    // Runs aUse on a cached statement and closes its cursor; when aUse
    // raises, the statement leaves the cache and the exception goes on.
    bool use(MsxsStatementCache& aCache, const String& aClass, SQLStatement& aStatement,
             const std::function<bool()>& aUse);
    // Runs a cached statement that writes one row with the values aValues
    // queues: true when it wrote exactly one, otherwise the changed-or-
    // removed failure (the row is gone or holds another version).
    bool writeOneRow(MsxsStatementCache& aCache, const String& aClass, SQLStatement& aStatement,
                     const std::function<void()>& aValues);
    // A changed-or-removed failure.
    bool changedOrRemoved();
    // Tells the referee that the transaction wrote anInstance's row: true.
    bool held(Instance* anInstance);

    std::unique_ptr<MsxsIDManager> myIDManager;
    // Whether the main connection has written since its last commit or
    // rollback.
    bool myWriting;
    MsxsStatementCache myInsertStatements;
    MsxsStatementCache myUpdateStatements;
    MsxsStatementCache myDeleteStatements;
    MsxsStatementCache myRefreshStatements;
    MsxsStatementCache myLockStatements;
    MsxsStatementCache myLockRowStatements;
    MsxsStatementCache myRestrictStatements;
    // By their text: the query for an id's holder (SqlIdHolder.h).
    MsxsStatementCache myQueryStatements;
    std::set<MsxsDriverSelection*> myCursors;
    SqlDriverTables myTables;
    // The database file open() was given, and the upgrade lock beside it.
    String myDatabaseFile;
    MsxsUpgradeLock myUpgradeLock;
};

}  // namespace Kov

#endif
