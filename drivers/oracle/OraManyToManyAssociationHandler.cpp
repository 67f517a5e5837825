// OraManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>

#include <db/Association.h>
#include <db/Class.h>

namespace Kov {

OraManyToManyAssociationHandler::OraManyToManyAssociationHandler(Association* anAssociation)
    : myOneClass(nullptr), myOtherClass(nullptr) {
    readAssociation(anAssociation);
    buildTable();
    buildParameters();
    buildPackageSpec();
    buildPackageBody();
}

void OraManyToManyAssociationHandler::readAssociation(Association* anAssociation) {
    myName = anAssociation->getName();
    myOneClass = anAssociation->getOneClass();
    myOtherClass = anAssociation->getOtherClass();
    myOneRole = anAssociation->getOneRole();
    myOtherRole = anAssociation->getOtherRole();
    myOneColumn = myOneRole + "_" + myOneClass->getName();
    myOtherColumn = myOtherRole + "_" + myOtherClass->getName();
    const struct {
        const String& name;
        const char* what;
    } names[] = {{myName, "association"},
                 {myOneRole, "role"},
                 {myOtherRole, "role"},
                 {myOneClass->getName(), "class"},
                 {myOtherClass->getName(), "class"}};
    for (const auto& each : names) {
        if (myRefusal.empty() && !isOraIdentifier(each.name)) {
            myRefusal = std::string("The ") + each.what + " name \"" +
                        static_cast<const char*>(each.name) + "\" is not an SQL identifier";
        }
    }
}

void OraManyToManyAssociationHandler::buildTable() {
    myTexts = sqlLinkTable(myName, myOneRole, myOneColumn, myOtherRole, myOtherColumn,
                           "NUMBER(10)");
}

void OraManyToManyAssociationHandler::buildParameters() {
    myParameters = "(" + myOneRole + "_p IN NUMBER, " + myOtherRole + "_p IN NUMBER)";
}

void OraManyToManyAssociationHandler::buildPackageSpec() {
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + myName + "_pkg AS \nPROCEDURE add" +
                    myParameters + "; \nPROCEDURE remove" + myParameters + "; \nEND " + myName +
                    "_pkg; \n";
}

void OraManyToManyAssociationHandler::buildPackageBody() {
    myInsert = "INSERT INTO " + myName + "(" + myOneColumn + ", " + myOtherColumn +
               ")\nVALUES(" + myOneRole + "_p, " + myOtherRole + "_p);\n";
    myDelete = "DELETE FROM " + myName + "\nWHERE " + myOneColumn + " = " + myOneRole +
               "_p\nAND " + myOtherColumn + " = " + myOtherRole + "_p;\n";
    myPackageBody = "CREATE OR REPLACE PACKAGE BODY " + myName + "_pkg AS \n" + "PROCEDURE add" +
                    myParameters + " AS \nBEGIN \n" + myInsert +
                    "EXCEPTION\n  WHEN dup_val_on_index THEN\n    NULL;\nEND add; \n" +
                    "PROCEDURE remove" + myParameters + " AS \nBEGIN \n" + myDelete +
                    "END remove; \nEND " + myName + "_pkg; \n";
}

std::vector<std::string> OraManyToManyAssociationHandler::getColumns() const {
    return {static_cast<const char*>(myOneColumn), static_cast<const char*>(myOtherColumn)};
}

}  // namespace Kov
