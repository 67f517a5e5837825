// MsqlManyToManyAssociationHandler.h: the link table texts of an
// association whose two ends both hold many partners.
//
// The table bears the association's name A and has one column per end,
// role + "_" + the end's class (C1 for the association's one side, C2 for
// its other side; "one" and "other" name the sides, not pluralities):
//   CREATE TABLE A(C1 NUMERIC(10) NOT NULL, C2 NUMERIC(10) NOT NULL)
//   CREATE UNIQUE INDEX A_pk ON A (C1,C2)
//   CREATE INDEX A_<one role> ON A (C1)
//   CREATE INDEX A_<other role> ON A (C2)
// Every name must be a plain SQL identifier; another raises "BADNAME".
//
// Thread-safety: one handler per driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_MANY_TO_MANY_ASSOCIATION_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_MANY_TO_MANY_ASSOCIATION_HANDLER_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class Association;
class Class;

class MsqlManyToManyAssociationHandler {
public:
    explicit MsqlManyToManyAssociationHandler(Association* anAssociation);

    const String& getName() const { return myName; }
    const String& getDropTable() const { return myDropTable; }
    const String& getCreateTable() const { return myCreateTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const String& getCreateOneIndex() const { return myCreateOneIndex; }
    const String& getCreateOtherIndex() const { return myCreateOtherIndex; }
    // The two columns, for upgrades; a link row cannot do without either.
    std::vector<SqlNewColumn> getNewColumns() const;

private:
    void init(Association* anAssociation);
    void buildStatements();

    Class* myOneClass;
    Class* myOtherClass;
    String myOneRole;
    String myOtherRole;
    String myName;
    String myOneColumn;
    String myOtherColumn;
    String myDropTable;
    String myCreateTable;
    String myPrimaryKeyIndex;
    String myCreateOneIndex;
    String myCreateOtherIndex;
};

}  // namespace Kov

#endif
