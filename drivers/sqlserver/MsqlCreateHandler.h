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

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Handler.h>
#include <db/String.h>

#include <set>
#include <string>
#include <vector>

namespace Kov {

class Class;

class MsqlCreateHandler : public Handler {
public:
    explicit MsqlCreateHandler(Class* aClass);
    ~MsqlCreateHandler() override;

    // Completes the texts; once, after the object's handle() has run.
    void buildStatements();

    const String& getCreateTable() const { return myCreateTable; }
    const String& getDropTable() const { return myDropTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const std::vector<String>& getIndexStatements() const { return myIndexStatements; }
    const String& getCreateView() const { return myCreateView; }
    const String& getDropView() const { return myDropView; }
    const String& getInsertProcedure() const { return myInsertProcedure; }
    const String& getUpdateProcedure() const { return myUpdateProcedure; }
    const String& getDeleteProcedure() const { return myDeleteProcedure; }
    const String& getRefreshProcedure() const { return myRefreshProcedure; }
    const String& getLockProcedure() const { return myLockProcedure; }
    const String& getCheckProcedure() const { return myCheckProcedure; }
    const std::vector<SqlNewColumn>& getNewColumns() const { return myNewColumns; }

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

private:
    // Adds a column to every list: its table piece, its parameter type and
    // the empty value of a row that lacked it.
    void addColumn(const String& aName, const char* aColumnText, const char* aParameterText,
                   const char* anEmptyValue);
    void buildProcedures();
    void buildView();

    Class* myClass;
    String myCreateTable;
    String myDropTable;
    String myPrimaryKeyIndex;
    String myClassName;
    bool myHasSubclasses;
    String myCreateView;
    String myDropView;
    std::vector<String> myIndexStatements;
    String myColumns;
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
    std::vector<SqlNewColumn> myNewColumns;
    std::set<std::string> myIndexedAssociations;
};

}  // namespace Kov

#endif
