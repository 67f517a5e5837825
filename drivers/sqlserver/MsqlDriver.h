// MsqlDriver.h: the SQL Server storage driver (plug-in kovmqlm13).
//
// A model lives in a SQL Server database reached through ODBC (the driver
// registered as "SQL Server", e.g. FreeTDS):
//   - kovmodel (name, object, version): the stored versions;
//   - kovobjectid (id) and the procedure kov_getobjectid: the next object
//     id, handed out on a connection of its own in autocommit mode, so an
//     id is never handed out twice, also after a rollback;
//   - per concrete class a table (class name) with its indices, per class
//     with subclasses a view (class + "_C"), per many-to-many association
//     a link table (association name);
//   - per class six procedures (_insert, _update, _delete, _refresh, _lock,
//     _check) that carry the optimistic version checks.
// The main connection (autocommit off) carries the model's transaction; a
// selection cursor that starts while another holds it gets a connection of
// its own (autocommit on), given back when its last row is read, when it
// fails, or when it is deleted.
//
// Operations return false and keep the text of the failure
// (getErrorMessage); the texts the driver writes itself begin with
// "MSSQLSERVER DRIVER: ".  Names from the model go into the SQL unquoted
// and must be plain identifiers; values from the model and the
// application stay inside their literals.  A schema upgrade that replaces
// a table keeps its rows (MsqlTableReplacement.cpp), and runs as one
// transaction: none of its operations commits, so a failure anywhere,
// the recording of the versions included, leaves the store as it was.
//
// Every statement of the main connection passes through trace() (a
// selection's after it ran).
//
// Thread-safety: used from the thread of its model only.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_H

#include <drivers/sqlsupport/SqlDriver.h>
#include <drivers/sqlsupport/SqlDriverTables.h>

#include <db/Hashtables.h>
#include <db/StoreNames.h>
#include <db/String.h>

#include <initializer_list>

namespace Kov {

class MsqlIDManager;

// What SQL Server does its own way when a table is replaced (MsqlTableReplacement.cpp).
const SqlTableDialect& msqlTableDialect();
class Handler;

// Versions, the main connection's texts, link tables, links, commit and
// rollback are SqlDriver's.
class MsqlDriver : public SqlDriver {
public:
    // A new, unopened driver; what gdd returns.
    static DBDriver* create();

    // Not connected.  anApi is the seam to ODBC (the driver manager itself
    // unless a test stands in for it); it must outlive the driver.
    explicit MsqlDriver(OdbcApi& anApi = OdbcApi::system());
    ~MsqlDriver() override;

    // The main connection, the bootstrap tables and the id connection
    // (MsqlDriver.cpp).
    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    unsigned long newObjectID() override;
    // SQL Server's names (StoreNames.h).
    int getNamingStore() const override { return StoreNames::SqlServer; }
    // Takes back the connection of a cursor: the main connection is marked
    // free, any other is closed and deleted.
    void releaseConnection(SQLConnection* aConnection);

    // Views (MsqlSchema.cpp; the class tables are SqlDriver::createClass's);
    // like every schema operation, inside the upgrade's transaction.
    bool createView(Class* aClass) override;
    // The six procedures of each class that carry the version checks
    // (MsqlSchema.cpp; their texts in MsqlProcedureTexts.cpp).
    bool dropClassProcedures(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;

    // Rows, through the class's procedures (MsqlObjects.cpp).
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* anInstance) override;
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;
    // Links are SqlDriver's.
    using SqlDriver::add;
    using SqlDriver::remove;

    // Selections, on the main connection or one of their own while it is
    // busy (MsqlDriverSelection.cpp).
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

protected:
    // The check procedure: true when the object's row is there, whose
    // update lock it takes (MsqlObjects.cpp).
    bool hold(Instance* anObject) override;
    // The catalogue, sp_rename and the type checks of a table replacement
    // (MsqlTableReplacement.cpp).
    SqlTableStore& tables() override { return myTables; }
    std::unique_ptr<SqlCreateTexts> describeClass(Class* aClass) override;
    // The upgrade lock: an application lock owned by the main connection's
    // session (MsqlUpgradeLock.cpp).
    bool takeUpgradeLock(const String& aModelName, int aWaitSeconds,
                         String& aFailure) override;
    void giveUpgradeLockBack(const String& aModelName) override;

private:
    friend class MsqlDriverSelection;

    // The text that drops a procedure if it is there (MsqlSchema.cpp).
    String dropProcedureText(const String& aName) const;
    // A connection of its own for a cursor, connected like the main one
    // but in autocommit mode; owned by the caller.
    SQLConnection* newCursorConnection();

    // Object operations (MsqlObjects.cpp).
    // Whether the call of a lock or check procedure answers with a row; its
    // cursor closed.
    static bool answersRow(SQLStatement aStatement);
    // The insert or update call of the object's class, built once.
    String callText(ValValHashtable<String, String>& aCache, Instance* anInstance,
                    StoreNames::Procedure aProcedure);
    // Traces and runs a procedure call with every value anInstance reports
    // (or with someValues: object id, version); the statement comes back.
    SQLStatement call(const String& aText, Instance* anInstance);
    SQLStatement call(const String& aText, std::initializer_list<unsigned long> someValues);

    String myHost;
    String myDatabase;
    String myUser;
    String myPassword;
    bool myConnectionBusy;
    MsqlIDManager* myIDManager;
    ValValHashtable<String, String> myInsertCalls;
    ValValHashtable<String, String> myUpdateCalls;
    SqlDriverTables myTables;
};

}  // namespace Kov

#endif
