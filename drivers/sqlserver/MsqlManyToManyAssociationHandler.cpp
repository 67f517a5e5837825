// MsqlManyToManyAssociationHandler.cpp: the link table texts.
#include <drivers/sqlserver/MsqlManyToManyAssociationHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>

namespace Kov {

MsqlManyToManyAssociationHandler::MsqlManyToManyAssociationHandler(Association* anAssociation)
    : myOneClass(nullptr), myOtherClass(nullptr) {
    // The names and both column names must be set before sqlLinkTable builds the texts from them;
    // NUMERIC(10) matches the type the class procedures give @KovObjectID.
    init(anAssociation);
    myTexts = sqlLinkTable(myName, myOneRole, myOneColumn, myOtherRole, myOtherColumn,
                           "NUMERIC(10)");
}

void MsqlManyToManyAssociationHandler::init(Association* anAssociation) {
    myName = anAssociation->getName();
    myOneClass = anAssociation->getOneClass();
    myOtherClass = anAssociation->getOtherClass();
    myOneRole = anAssociation->getOneRole();
    myOtherRole = anAssociation->getOtherRole();
    // All five names are checked before any column is formed, so a bad one raises BADNAME and the
    // handler never gets its texts.
    for (const char* name : {static_cast<const char*>(myName), static_cast<const char*>(myOneRole),
                             static_cast<const char*>(myOtherRole),
                             static_cast<const char*>(myOneClass->getName()),
                             static_cast<const char*>(myOtherClass->getName())}) {
        requireSqlIdentifier(name, "BADNAME", "MsqlManyToManyAssociationHandler");
    }
    // A role "owner" with the class "Person" gives the column "owner_Person"; two ends of the same
    // class stay apart only through their roles.
    myOneColumn = myOneRole + "_" + myOneClass->getName();
    myOtherColumn = myOtherRole + "_" + myOtherClass->getName();
}

std::vector<SqlNewColumn> MsqlManyToManyAssociationHandler::getNewColumns() const {
    return {SqlNewColumn{myOneColumn, ""}, SqlNewColumn{myOtherColumn, ""}};
}

}  // namespace Kov
