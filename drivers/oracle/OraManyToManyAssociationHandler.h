// OraManyToManyAssociationHandler.h: the texts that store a many-to-many
// association: the link table <assoc> with one column per end
// (<role>_<class>, the partner's object id), its unique index <assoc>_pk,
// one index per column (<assoc>_<role>) and the package <assoc>_pkg whose
// functions add and remove take the two ids as <role>_p and answer the
// rows they changed: add inserts a row only where there is none (0 for a
// duplicate), remove deletes the row there is (0 for a missing one).
//
// The names are composed as StoreNames.h says and written as Oracle writes
// them (a reserved word in double quotes and capitals).  Names that are no
// SQL identifiers are not built into texts: getRefusal() tells the first
// one.
//
// Thread-safety: lives inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_MANY_TO_MANY_ASSOCIATION_HANDLER_H
#define KOV_DRIVERS_ORACLE_ORA_MANY_TO_MANY_ASSOCIATION_HANDLER_H

#include <drivers/sqlsupport/SqlAttributeTypes.h>
#include <drivers/sqlsupport/SqlLinkTable.h>

#include <db/String.h>

#include <string>
#include <vector>

namespace Kov {

class Association;
class Class;

class OraManyToManyAssociationHandler {
public:
    explicit OraManyToManyAssociationHandler(Association* anAssociation);

    const String& getDropTable() const { return myTexts.dropTable; }
    const String& getCreateTable() const { return myTexts.createTable; }
    const String& getPrimaryKeyIndex() const { return myTexts.primaryKeyIndex; }
    const String& getOneIndex() const { return myTexts.oneIndex; }
    const String& getOtherIndex() const { return myTexts.otherIndex; }
    const String& getPackageSpec() const { return myPackageSpec; }
    const String& getPackageBody() const { return myPackageBody; }
    // The two column names, for copying the rows of an older link table.
    std::vector<SqlNewColumn> getColumns() const;
    const std::string& getRefusal() const { return myRefusal; }

private:
    void readAssociation(Association* anAssociation);
    void buildTable();
    void buildParameters();
    void buildPackageSpec();
    void buildPackageBody();

    SqlLinkEnds myEnds;
    SqlLinkTable myTexts;
    String myParameters;
    String myPackageSpec;
    String myInsert;
    String myDelete;
    String myPackageBody;
    std::string myRefusal;
};

}  // namespace Kov

#endif
