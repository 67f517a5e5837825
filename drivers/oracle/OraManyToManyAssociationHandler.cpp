// OraManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>

#include <db/Association.h>
#include <db/Class.h>

namespace Kov {

OraManyToManyAssociationHandler::OraManyToManyAssociationHandler(Association* anAssociation)
{
    readAssociation(anAssociation);
    buildTable();
    buildParameters();
    buildPackageSpec();
    buildPackageBody();
}

void OraManyToManyAssociationHandler::readAssociation(Association* anAssociation) {
    myEnds = sqlLinkEnds(anAssociation);
    for (const SqlLinkEnds::Named& each : myEnds.names()) {
        if (myRefusal.empty() && !isOraIdentifier(each.name)) {
            myRefusal = std::string("The ") + each.what + " name \"" +
                        static_cast<const char*>(each.name) + "\" is not an SQL identifier";
        }
    }
}

void OraManyToManyAssociationHandler::buildTable() {
    myTexts = sqlLinkTable(myEnds, "NUMBER(10)");
}

void OraManyToManyAssociationHandler::buildParameters() {
    myParameters = "(" + myEnds.oneRole + "_p IN NUMBER, " + myEnds.otherRole + "_p IN NUMBER)";
}

void OraManyToManyAssociationHandler::buildPackageSpec() {
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + myEnds.table + "_pkg AS \nPROCEDURE add" +
                    myParameters + "; \nPROCEDURE remove" + myParameters + "; \nEND " + myEnds.table +
                    "_pkg; \n";
}

void OraManyToManyAssociationHandler::buildPackageBody() {
    myInsert = "INSERT INTO " + myEnds.table + "(" + myEnds.oneColumn + ", " + myEnds.otherColumn +
               ")\nVALUES(" + myEnds.oneRole + "_p, " + myEnds.otherRole + "_p);\n";
    myDelete = "DELETE FROM " + myEnds.table + "\nWHERE " + myEnds.oneColumn + " = " + myEnds.oneRole +
               "_p\nAND " + myEnds.otherColumn + " = " + myEnds.otherRole + "_p;\n";
    myPackageBody = "CREATE OR REPLACE PACKAGE BODY " + myEnds.table + "_pkg AS \n" + "PROCEDURE add" +
                    myParameters + " AS \nBEGIN \n" + myInsert +
                    "EXCEPTION\n  WHEN dup_val_on_index THEN\n    NULL;\nEND add; \n" +
                    "PROCEDURE remove" + myParameters + " AS \nBEGIN \n" + myDelete +
                    "END remove; \nEND " + myEnds.table + "_pkg; \n";
}

std::vector<std::string> OraManyToManyAssociationHandler::getColumns() const {
    return {static_cast<const char*>(myEnds.oneColumn), static_cast<const char*>(myEnds.otherColumn)};
}

}  // namespace Kov
