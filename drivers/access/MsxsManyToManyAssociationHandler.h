// MsxsManyToManyAssociationHandler.h: the texts of the link table of an
// association whose both ends are many.
//
// With A the association's name, C1 the one role + "_" + the one class's
// name and C2 the other role + "_" + the other class's name:
//   getDropTable           "DROP TABLE A"
//   getCreateTable         "CREATE TABLE A(C1 INTEGER NOT NULL, C2 INTEGER NOT NULL)"
//   getPrimaryKeyIndex     "CREATE UNIQUE INDEX A_pk ON A (C1,C2)"
//   getCreateOneIndex      "CREATE INDEX A_<one role> ON A (C1)"
//   getCreateOtherIndex    "CREATE INDEX A_<other role> ON A (C2)"
// A link row holds the object ids of the two linked objects.  Every name is
// checked to be a plain SQL identifier ("CREASS").
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_MANY_TO_MANY_ASSOCIATION_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_MANY_TO_MANY_ASSOCIATION_HANDLER_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class Association;
class Class;

class MsxsManyToManyAssociationHandler {
public:
    explicit MsxsManyToManyAssociationHandler(Association* anAssociation);

    const String& getDropTable() const { return myDropTable; }
    const String& getCreateTable() const { return myCreateTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const String& getCreateOneIndex() const { return myCreateOneIndex; }
    const String& getCreateOtherIndex() const { return myCreateOtherIndex; }
    // The two columns; a link cannot be copied without both (no empty
    // value).
    std::vector<SqlNewColumn> getColumns() const;

private:
    void init(Association* anAssociation);
    void buildStatements();

    String myName;
    Class* myOneClass;
    Class* myOtherClass;
    String myOneRole;
    String myOtherRole;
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
