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
// a table keeps its rows (MsqlTableReplacement.h).
//
// Every statement of the main connection passes through trace() (a
// selection's after it ran).
//
// Thread-safety: used from the thread of its model only.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_H

#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLEnvironment.h>

#include <db/DBDriver.h>
#include <db/Exception.h>
#include <db/Hashtables.h>
#include <db/String.h>

#include <initializer_list>
#include <type_traits>

namespace Kov {

class MsqlIDManager;
class Handler;

class MsqlDriver : public DBDriver {
public:
    // A new, unopened driver; what gdd returns.
    static DBDriver* create();

    // Not connected.  anApi is the seam to ODBC (the driver manager itself
    // unless a test stands in for it); it must outlive the driver.
    explicit MsqlDriver(OdbcApi& anApi = OdbcApi::system());
    ~MsqlDriver() override;

    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    int getVersion(const String& aName, const String& aKind) override;
    bool setVersion(const String& aName, const String& aKind, int aVersion) override;

    bool createClass(Class* aClass) override;
    bool dropClassProcedures(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;
    bool createView(Class* aClass) override;
    bool createAssociation(Association* anAssociation) override;

    const String& getErrorMessage() override;
    int& getStatus() override;
    unsigned long newObjectID() override;
    bool commit() override;
    bool rollback() override;

    bool add(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
             const String& aSecondRole, Association* anAssociation, bool aWritten) override;
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                const String& aSecondRole, Association* anAssociation, bool aWritten) override;
    bool remove(Instance* anInstance) override;
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;

    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

    // Runs a text without parameters on the main connection, traced first.
    // A failure is thrown on unless anIgnoreErrors.
    void execute(const String& aSql, bool anIgnoreErrors);
    // Runs a query without parameters on the main connection, traced
    // first; failures are thrown.  The caller reads the rows.
    SQLStatement query(const String& aSql);
    // Whether the main connection can read from aTable (traced probe).
    bool tableExists(const String& aTable);
    // Takes back the connection of a cursor: the main connection is marked
    // free, any other is closed and deleted.
    void releaseConnection(SQLConnection* aConnection);

private:
    friend class MsqlDriverSelection;

    // Commits the main connection and forgets the verified ids; failures
    // are thrown.
    void commitWork();
    // Bootstrap of open().
    void createModelTable();
    void createObjectIDTable();
    // A connection of its own for a cursor, connected like the main one
    // but in autocommit mode; owned by the caller.
    SQLConnection* newCursorConnection();

    // Object operations (MsqlObjects.cpp).
    bool check(Instance* anInstance);
    bool lockRow(Instance* anInstance, bool aWithVersion, const char* aMissingText);
    bool partnerCheck(Instance* anInstance);
    bool setOneLink(Instance* aHolder, Instance* aPartner, bool aWritten);
    bool insertLink(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                    const String& aSecondRole, Association* anAssociation);
    bool removeLink(Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                    const String& aSecondRole, Association* anAssociation);
    // The insert or update call of the object's class, built once.
    String callText(ValValHashtable<String, String>& aCache, Instance* anInstance,
                    const char* aSuffix);
    // Traces and runs a procedure call with every value anInstance reports
    // (or with someValues: object id, version); the statement comes back.
    SQLStatement call(const String& aText, Instance* anInstance);
    SQLStatement call(const String& aText, std::initializer_list<unsigned long> someValues);
    // "INSERT INTO"/"DELETE FROM" text of a link table row.
    String linkText(bool anInsert, Instance* aFirst, const String& aFirstRole, Instance* aSecond,
                    const String& aSecondRole, Association* anAssociation);
    // Keeps a failure's message as the last error; false.
    bool failed(const Exception& aFailure);
    bool failed(const char* aMessage);
    // Runs aWork (void, or bool for its own verdict); a failure it throws
    // becomes the last error and false.
    template <typename Work>
    bool attempt(Work&& aWork);

    String myLastError;
    String myHost;
    String myDatabase;
    String myUser;
    String myPassword;
    bool myConnectionBusy;
    SQLEnvironment myEnvironment;
    SQLConnection* myConnection;
    MsqlIDManager* myIDManager;
    int myStatus;
    ValValHashtable<String, String> myInsertCalls;
    ValValHashtable<String, String> myUpdateCalls;
    ValValHashtable<unsigned long, char> myVerifiedIDs;
};

template <typename Work>
bool MsqlDriver::attempt(Work&& aWork) {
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
