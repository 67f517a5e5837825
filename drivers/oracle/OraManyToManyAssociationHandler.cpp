// OraManyToManyAssociationHandler.cpp: the link table's texts.
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/StoreNames.h>

namespace Kov {

// The order matters: readAssociation fills myEnds and myRefusal, which every build step reads, and
// buildParameters must come before both package steps, which put myParameters into their texts.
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
        // Only the first name that fails is reported; the later names are still checked but never
        // overwrite it.
        if (myRefusal.empty() && !isOraIdentifier(each.name)) {
            myRefusal = std::string("The ") + each.what + " name \"" +
                        static_cast<const char*>(each.name) + "\" is not an SQL identifier";
        }
    }
}

namespace {

String written(const String& aName) { return oraReservedWords().written(aName); }

}  // namespace

void OraManyToManyAssociationHandler::buildTable() {
    // Both id columns of the link table are created as NUMBER(10).
    myTexts = sqlLinkTable(myEnds, "NUMBER(10)", oraReservedWords());
}

void OraManyToManyAssociationHandler::buildParameters() {
    // The parameter list is built once and used by spec and body alike, so both declare add and
    // remove with the same signature, as PL/SQL needs for a body to match its spec.
    myParameters = "(" + written(StoreNames::parameter(myEnds.oneRole)) + " IN NUMBER, " +
                   written(StoreNames::parameter(myEnds.otherRole)) + " IN NUMBER)";
}

void OraManyToManyAssociationHandler::buildPackageSpec() {
    const String package = written(StoreNames::package(myEnds.table));
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + package + " AS \nFUNCTION add" +
                    myParameters + " RETURN NUMBER; \nFUNCTION remove" + myParameters +
                    " RETURN NUMBER; \nEND " + package + "; \n";
}

void OraManyToManyAssociationHandler::buildPackageBody() {
    const SqlLinkEnds& e = myEnds;
    const String table = written(e.table);
    const String oneColumn = written(e.oneColumn);
    const String otherColumn = written(e.otherColumn);
    const String oneParameter = written(StoreNames::parameter(e.oneRole));
    const String otherParameter = written(StoreNames::parameter(e.otherRole));
    const String package = written(StoreNames::package(e.table));
    // The one role's parameter goes into the one column and the other role's into the other
    // column, in both the insert and the delete.
    myInsert = "INSERT INTO " + table + "(" + oneColumn + ", " + otherColumn + ")\nVALUES(" +
               oneParameter + ", " + otherParameter + ");\n";
    myDelete = "DELETE FROM " + table + "\nWHERE " + oneColumn + " = " + oneParameter +
               "\nAND " + otherColumn + " = " + otherParameter + ";\n";
    // add answers 1 after its insert, and 0 when the insert raises dup_val_on_index because the
    // pair is already stored; any other exception leaves the function to its caller. remove
    // answers SQL%ROWCOUNT, the rows its delete took out, so 0 for a pair that was not stored.
    myPackageBody = "CREATE OR REPLACE PACKAGE BODY " + package + " AS \n" + "FUNCTION add" +
                    myParameters + " RETURN NUMBER AS \nBEGIN \n" + myInsert +
                    "RETURN 1;\nEXCEPTION\n  WHEN dup_val_on_index THEN\n    RETURN 0;\n" +
                    "END add; \n" + "FUNCTION remove" + myParameters +
                    " RETURN NUMBER AS \nBEGIN \n" + myDelete +
                    "RETURN SQL%ROWCOUNT;\nEND remove; \nEND " + package + "; \n";
}

// A row is kept only where both of its ends are found by name: no empty
// value.
std::vector<SqlNewColumn> OraManyToManyAssociationHandler::getColumns() const {
    return {sqlIdColumn(myEnds.oneColumn, ""), sqlIdColumn(myEnds.otherColumn, "")};
}

}  // namespace Kov
