// MsxsManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/access/MsxsManyToManyAssociationHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>

namespace Kov {

namespace {

const String& checked(const String& aName) {
    requireSqlIdentifier(aName, "CREASS", "MsxsDriver::createAssociation");
    return aName;
}

}  // namespace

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
    myOneColumn = myOneRole + "_" + checked(myOneClass->getName());
    myOtherColumn = myOtherRole + "_" + checked(myOtherClass->getName());
}

void MsxsManyToManyAssociationHandler::buildStatements() {
    const char* a = myName;
    myDropTable = "DROP TABLE " + myName;
    myCreateTable.assignFormat("CREATE TABLE %s(%s INTEGER NOT NULL, %s INTEGER NOT NULL)", a,
                               static_cast<const char*>(myOneColumn),
                               static_cast<const char*>(myOtherColumn));
    myPrimaryKeyIndex.assignFormat("CREATE UNIQUE INDEX %s_pk ON %s (%s,%s)", a, a,
                                   static_cast<const char*>(myOneColumn),
                                   static_cast<const char*>(myOtherColumn));
    myCreateOneIndex.assignFormat("CREATE INDEX %s_%s ON %s (%s)", a,
                                  static_cast<const char*>(myOneRole), a,
                                  static_cast<const char*>(myOneColumn));
    myCreateOtherIndex.assignFormat("CREATE INDEX %s_%s ON %s (%s)", a,
                                    static_cast<const char*>(myOtherRole), a,
                                    static_cast<const char*>(myOtherColumn));
}

std::vector<SqlNewColumn> MsxsManyToManyAssociationHandler::getColumns() const {
    return {SqlNewColumn{myOneColumn, ""}, SqlNewColumn{myOtherColumn, ""}};
}

}  // namespace Kov
