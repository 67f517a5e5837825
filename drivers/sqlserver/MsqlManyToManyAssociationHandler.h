// MsqlManyToManyAssociationHandler.h: the link table texts of an
// association whose two ends both hold many partners
// (drivers/sqlsupport/SqlLinkTable.h), with NUMERIC(10) object ids.  The
// column of an end is role + "_" + the end's class.  Every name must be a
// plain SQL identifier; another raises "BADNAME".
//
// Thread-safety: one handler per driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_MANY_TO_MANY_ASSOCIATION_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_MANY_TO_MANY_ASSOCIATION_HANDLER_H

#include <drivers/sqlsupport/SqlLinkTable.h>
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
    const String& getDropTable() const { return myTexts.dropTable; }
    const String& getCreateTable() const { return myTexts.createTable; }
    const String& getPrimaryKeyIndex() const { return myTexts.primaryKeyIndex; }
    const String& getCreateOneIndex() const { return myTexts.oneIndex; }
    const String& getCreateOtherIndex() const { return myTexts.otherIndex; }
    // The two columns, for upgrades; a link row cannot do without either.
    std::vector<SqlNewColumn> getNewColumns() const;

private:
    void init(Association* anAssociation);

    Class* myOneClass;
    Class* myOtherClass;
    String myOneRole;
    String myOtherRole;
    String myName;
    String myOneColumn;
    String myOtherColumn;
    SqlLinkTable myTexts;
};

}  // namespace Kov

#endif
