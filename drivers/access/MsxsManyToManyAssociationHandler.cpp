// MsxsManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/access/MsxsManyToManyAssociationHandler.h>

#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>

namespace Kov {

namespace {

// Passes a name through the identifier check under "CREASS" and hands back the same reference, so
// a check and an assignment fit in one expression.
const String& checked(const String& aName) {
    requireSqlIdentifier(aName, "CREASS", "MsxsDriver::createAssociation");
    return aName;
}

}  // namespace

// init must run first: buildStatements reads the role and column names that init stores.
MsxsManyToManyAssociationHandler::MsxsManyToManyAssociationHandler(Association* anAssociation) {
    init(anAssociation);
    buildStatements();
}

void MsxsManyToManyAssociationHandler::init(Association* anAssociation) {
    myName = checked(anAssociation->getName());
    myOneClass = anAssociation->getOneClass();
    myOtherClass = anAssociation->getOtherClass();
    myOneRole = checked(anAssociation->getOneRole());
    myOtherRole = checked(anAssociation->getOtherRole());
    // A column joins the role and the class name with "_": role "owner" and class "Person" give
    // "owner_Person". The class name is checked separately, because the role was checked on its
    // own.
    myOneColumn = myOneRole + "_" + checked(myOneClass->getName());
    myOtherColumn = myOtherRole + "_" + checked(myOtherClass->getName());
}

void MsxsManyToManyAssociationHandler::buildStatements() {
    SqlLinkTable texts =
        sqlLinkTable(myName, myOneRole, myOneColumn, myOtherRole, myOtherColumn, "INTEGER");
    myDropTable = texts.dropTable;
    myCreateTable = texts.createTable;
    myPrimaryKeyIndex = texts.primaryKeyIndex;
    myCreateOneIndex = texts.oneIndex;
    myCreateOtherIndex = texts.otherIndex;
}

std::vector<SqlNewColumn> MsxsManyToManyAssociationHandler::getColumns() const {
    // The one column comes first, in the same order as in the CREATE TABLE text.
    return {SqlNewColumn{myOneColumn, ""}, SqlNewColumn{myOtherColumn, ""}};
}

}  // namespace Kov
