// MsqlDriverSelection.h: a cursor over the rows of one concrete class.
//
// Runs "SELECT <select list>  FROM <class> t" + the definition's WHERE
// (and, for a definition that added tables, the subquery form) + its
// ORDER BY on the connection it is given, reads one row ahead, and turns
// each row into an object: the cached one when the model holds it (its
// values read again unless it takes part in the running transaction; its
// class's listeners hear instanceChanged when the version moved), a new
// one entered into the cache otherwise.
//
// The connection and the statement go back to the driver as soon as the
// last row is read, when opening or reading fails, or when the cursor is
// deleted, whichever comes first.  A failure is raised as "SELFAIL" at
// "Selection::next" with the cause's full text; one of opening is thrown
// also when an installed handler returns.  A row whose id the cache holds
// for an object of another class is refused so too, as damage naming the
// id and both classes; the cached object is left as it was.  A cursor whose
// reading failed is at its end: should an installed handler return, next()
// answers false and value() is null.
//
// Thread-safety: on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_SELECTION_H
#define KOV_DRIVERS_SQLSERVER_MSQL_DRIVER_SELECTION_H

#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SQLStatement.h>

#include <db/DBDriverSelection.h>
#include <db/Pointer.h>
#include <db/String.h>

class SQLConnection;

namespace Kov {

class Class;
class MsqlDriver;
class SelectionDefinition;

class MsqlDriverSelection : public DBDriverSelection {
public:
    explicit MsqlDriverSelection(MsqlDriver* aDriver);
    ~MsqlDriverSelection() override;

    // Builds and runs the SELECT on aConnection, which the cursor gives
    // back to the driver when it is done with it (also when this fails).
    // Failures are thrown on as they came.
    void execute(SQLConnection* aConnection, Class* aClass, SelectionDefinition* aDefinition);

    bool next() override;
    Instance* value() override;

    const String& getSQL() const { return mySQL; }

private:
    // Builds the SELECT text.
    void buildSQL(Class* aClass, SelectionDefinition* aDefinition);
    // Makes the next row's object current; false, with the text in
    // aRefusal, when the row's id is cached for an object of another class.
    bool readRow(String& aRefusal);
    // Gives the statement and the connection back, once.
    void finish();
    // Ends the cursor (nothing current, everything given back) and raises
    // SELFAIL with aMessage; false when an installed handler returns.
    bool fail(const String& aMessage);

    String mySQL;
    SQLStatement myStatement;
    MsqlGetHandler myGetHandler;
    SelectionDefinition* myDefinition;
    Pointer<Instance> myCurrent;
    Class* myClass;
    SQLConnection* myConnection;
    MsqlDriver* myDriver;
    bool myHasRow;
};

}  // namespace Kov

#endif
