// OraManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>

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
    for (const String& name : myEnds.writtenNames()) {
        if (myRefusal.empty()) myRefusal = oraReservedWords().refusal(name);
    }
}

void OraManyToManyAssociationHandler::buildTable() {
    myTexts = sqlLinkTable(myEnds, "NUMBER(10)");
}

void OraManyToManyAssociationHandler::buildParameters() {
    myParameters = "(" + myEnds.oneRole + "_p IN NUMBER, " + myEnds.otherRole + "_p IN NUMBER)";
}

void OraManyToManyAssociationHandler::buildPackageSpec() {
    const String& name = myEnds.table;
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + name + "_pkg AS \nFUNCTION add" +
                    myParameters + " RETURN NUMBER; \nFUNCTION remove" + myParameters +
                    " RETURN NUMBER; \nEND " + name + "_pkg; \n";
}

void OraManyToManyAssociationHandler::buildPackageBody() {
    const SqlLinkEnds& e = myEnds;
    myInsert = "INSERT INTO " + e.table + "(" + e.oneColumn + ", " + e.otherColumn +
               ")\nVALUES(" + e.oneRole + "_p, " + e.otherRole + "_p);\n";
    myDelete = "DELETE FROM " + e.table + "\nWHERE " + e.oneColumn + " = " + e.oneRole +
               "_p\nAND " + e.otherColumn + " = " + e.otherRole + "_p;\n";
    myPackageBody = "CREATE OR REPLACE PACKAGE BODY " + e.table + "_pkg AS \n" +
                    "FUNCTION add" + myParameters + " RETURN NUMBER AS \nBEGIN \n" + myInsert +
                    "RETURN 1;\nEXCEPTION\n  WHEN dup_val_on_index THEN\n    RETURN 0;\n" +
                    "END add; \n" + "FUNCTION remove" + myParameters +
                    " RETURN NUMBER AS \nBEGIN \n" + myDelete +
                    "RETURN SQL%ROWCOUNT;\nEND remove; \nEND " + e.table + "_pkg; \n";
}

// A row is kept only where both of its ends are found by name: no empty
// value.
std::vector<SqlNewColumn> OraManyToManyAssociationHandler::getColumns() const {
    return {sqlIdColumn(myEnds.oneColumn, ""), sqlIdColumn(myEnds.otherColumn, "")};
}

}  // namespace Kov
