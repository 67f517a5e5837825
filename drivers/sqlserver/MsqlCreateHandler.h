// MsqlCreateHandler.h: the storage texts of one class, built from the
// fields its objects report.
//
// Run over a fresh object of the class (Class::getDummy) and completed
// with buildStatements(), it gives:
//   - the table: one column per reported field, in report order
//     (KovObjectID first), "CREATE TABLE C(KovObjectID NUMERIC(10) NOT
//     NULL,...)"; whole numbers and one-links NUMERIC(10), bool BIT, float
//     REAL, double FLOAT, Timestamp DATETIME, Blob IMAGE NULL, String
//     VARCHAR(N) NULL for N from 1 to 8000 and TEXT NULL otherwise; a
//     many-link member has no column;
//   - the primary-key index C_pk and one index per one-link column,
//     C + "_" + association (a second one-link of the same association in
//     the class, as in a one-to-one association of a class with itself,
//     gets "_" + its role appended, so the two names differ);
//   - the view C_C over the tables of every concrete class below C, joined
//     by UNION ALL (TEXT and IMAGE columns cannot be compared, and equal
//     rows of two tables are two objects), and the text that drops it when
//     the catalogue has it;
//   - the six procedures (MsqlProcedureTexts.cpp);
//   - the new layout's columns with the value a row gets for a column that
//     an older layout lacked (0, NULL, the current time), for upgrades.
// Every name (class, attribute, role, association) must be a plain SQL
// identifier; another raises "BADNAME".
//
// Thread-safety: one handler per driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_CREATE_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_CREATE_HANDLER_H

#include <drivers/sqlsupport/SqlCreateHandler.h>

namespace Kov {

// The table, index and view texts are SqlCreateHandler's; this adds SQL
// Server's column types, its way of dropping the view and the procedures.
class MsqlCreateHandler : public SqlCreateHandler<MsqlCreateHandler> {
public:
    explicit MsqlCreateHandler(Class* aClass);
    ~MsqlCreateHandler() override;

    // Completes the texts; once, after the object's handle() has run.
    void buildStatements();

    const String& getInsertProcedure() const { return myInsertProcedure; }
    const String& getUpdateProcedure() const { return myUpdateProcedure; }
    const String& getDeleteProcedure() const { return myDeleteProcedure; }
    const String& getRefreshProcedure() const { return myRefreshProcedure; }
    const String& getLockProcedure() const { return myLockProcedure; }
    const String& getCheckProcedure() const { return myCheckProcedure; }

private:
    friend class SqlCreateHandler<MsqlCreateHandler>;
    friend class TypedHandler<MsqlCreateHandler, SqlCreateTexts>;

    // Adds a column to the procedures' lists; the update sets no one-link
    // column (aLink): an object's links change only through link operations
    // (SqlLinkEnds.h).
    void onColumn(const String& aName, const SqlColumnType& aType, bool aLink);
    // Adds the count of the rows that refer to the object through a
    // restricting link to the delete procedure.
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances*);
    void buildProcedures();

    String myParameterDeclarations;
    String myProcedureColumns;
    String myUpdateAssignments;
    String myInsertValues;
    String myInsertProcedure;
    String myUpdateProcedure;
    String myDeleteProcedure;
    String myRefreshProcedure;
    String myLockProcedure;
    String myCheckProcedure;
};

}  // namespace Kov

#endif
