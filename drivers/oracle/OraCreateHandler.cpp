// OraCreateHandler.cpp: the pieces each reported member adds to the table,
// the package lists and the view, and the texts built from them.
#include <drivers/oracle/OraCreateHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/sqlsupport/SqlRestrictingLink.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Model.h>
#include <db/StoreNames.h>

#include <algorithm>

namespace Kov {

namespace {

// Appended right after a column or parameter P inside an open "TO_DATE(" or "TO_CHAR(", it
// supplies the format argument and closes the call: "TO_DATE(" + P + kDateMask gives
// TO_DATE(P,'DD-MM-YYYY HH24:MI:SS').
const char* const kDateMask = ",'DD-MM-YYYY HH24:MI:SS')";

// 0 stands for an unlimited text; a maximum of 2000 still fits VARCHAR2(2000), while 2001 goes to
// a CLOB.
bool isLobLength(int aMaxLength) { return aMaxLength == 0 || aMaxLength > 2000; }

// The parameter of a column, as the texts write it.
String parameterOf(const String& aColumn) {
    // The parameter name also passes through the reserved-word writer, so one that collides with a
    // reserved word is quoted, as the column names are.
    return oraReservedWords().written(StoreNames::parameter(aColumn));
}

}  // namespace

// Every list here starts open, with "(" or a keyword; each reported member appends its piece
// followed by a separator, and buildStatements closes the lists. A bad class name only records the
// refusal: the texts are still composed.
OraCreateHandler::OraCreateHandler(Class* aClass)
    : myClassName(aClass->getName()), myClass(aClass),
      myHasSubclasses(aClass->getSubClasses().size() > 0) {
    checkIdentifier(myClassName, "class");
    const String table = written(myClassName);
    myCreateTable = "CREATE TABLE " + table + "(";
    myDropTable = "DROP TABLE " + table;
    myPrimaryKeyIndex = "CREATE UNIQUE INDEX " +
                        written(StoreNames::primaryKeyIndex(myClassName)) + " ON " + table +
                        "(kovobjectid)";
    myAddParameters = "(";
    myRefreshParameters = "(";
    myInsertValues = "(";
    myCreateView = "CREATE VIEW " + written(StoreNames::view(myClassName)) + " AS\n";
}

OraCreateHandler::~OraCreateHandler() = default;

String OraCreateHandler::written(const String& aName) { return oraReservedWords().written(aName); }

void OraCreateHandler::checkColumn(const String& aName) {
    checkIdentifier(aName, "attribute");
    // The ROWID check runs only while no earlier refusal is kept, and it compares in capitals, so
    // "rowid" and "RowId" are refused too.
    if (myRefusal.empty() && aName.toUpper() == "ROWID") {
        myRefusal = std::string("The column name \"") + static_cast<const char*>(aName) +
                    "\" is one Oracle takes for no column, not even quoted: rename it in the "
                    "model";
    }
}

// Answers whether aName is an identifier, but none of the callers here reads that answer; the
// first failing name's message stays in myRefusal and later ones are dropped.
bool OraCreateHandler::checkIdentifier(const String& aName, const char* aWhat) {
    if (isOraIdentifier(aName)) return true;
    if (myRefusal.empty()) {
        myRefusal = std::string("The ") + aWhat + " name \"" + static_cast<const char*>(aName) +
                    "\" is not an SQL identifier";
    }
    return false;
}

// Every column passes through here, so the column definitions, the column list used by INSERT and
// the view, and myColumnList all keep one and the same order.
void OraCreateHandler::addColumn(const SqlNewColumn& aColumn, const String& aDefinition) {
    checkColumn(aColumn.name);
    const String column = written(aColumn.name);
    myCreateTable += column + aDefinition;
    myColumns += column + ", ";
    myColumnList.push_back(aColumn);
}

// The id stays an input of refresh and is not selected.  change sets no
// one-link column (aLink): an object's links change only through link
// operations (SqlLinkEnds.h).
void OraCreateHandler::addNumber(const SqlNewColumn& aColumn, const char* aType, bool aLink) {
    const String& aName = aColumn.name;
    // Number columns are NOT NULL; a row copied from an older layout gets the default that the
    // SqlNewColumn carries, which is 0 for every caller here.
    addColumn(aColumn, String(" ") + aType + " NOT NULL,");
    const String column = written(aName);
    const String parameter = parameterOf(aName);
    // For KovObjectID: add takes it IN; refresh takes it IN too, since it names the row to read.
    // change assigns it to itself, which is harmless because its WHERE matches that same id. It is
    // never selected into.
    const bool objectID = aName == "KovObjectID";
    myAddParameters += parameter + " IN NUMBER, ";
    myRefreshParameters += parameter + (objectID ? " IN NUMBER, " : " OUT NUMBER, ");
    myInsertValues += parameter + ", ";
    // A one-link column still appears in add, in the INSERT and in refresh, but never in change's
    // SET.
    if (!aLink) myUpdateAssignments += column + " = " + parameter + ", ";
    if (objectID) return;
    myRefreshColumns += column + ", ";
    myRefreshInto += parameter + ", ";
}

// The INSERT and UPDATE write empty_clob() or empty_blob(), and their RETURNING clauses hand the
// new locator back through the OUT parameter, so that the caller writes the content through it
// afterwards.
void OraCreateHandler::addLob(const SqlNewColumn& aColumn, const char* aType,
                              const char* anEmpty) {
    const String& aName = aColumn.name;
    addColumn(aColumn, String(" ") + aType + " NULL,");
    const String column = written(aName);
    const String parameter = parameterOf(aName);
    myAddParameters += parameter + " OUT " + aType + ", ";
    myRefreshParameters += parameter + " OUT " + aType + ", ";
    myInsertValues += String(anEmpty) + ", ";
    myUpdateAssignments += column + " = " + anEmpty + ", ";
    myRefreshColumns += column + ", ";
    myRefreshInto += parameter + ", ";
    myLobColumns += column + ", ";
    myLobParameters += parameter + ", ";
}

void OraCreateHandler::onString(const String& aName, String&, int aMaxLength) {
    // A text column allows NULL; sqlTextColumn receives "NULL" as the value that copied rows get
    // when their old layout lacks the column.
    const SqlNewColumn column = sqlTextColumn(aName, "NULL", aMaxLength);
    if (isLobLength(aMaxLength)) {
        addLob(column, "CLOB", "empty_clob()");
        return;
    }
    addColumn(column, " VARCHAR2(" + String(aMaxLength) + ") " + "NULL,");
    const String name = written(aName);
    const String parameter = parameterOf(aName);
    myAddParameters += parameter + " IN VARCHAR2, ";
    myRefreshParameters += parameter + " OUT VARCHAR2, ";
    myInsertValues += parameter + ", ";
    myUpdateAssignments += name + " = " + parameter + ", ";
    myRefreshColumns += name + ", ";
    myRefreshInto += parameter + ", ";
}

// A DATE column travels as text in the mask's format both ways; a copied row that lacked it gets
// SYSDATE.
void OraCreateHandler::onAttribute(const String& aName, Timestamp&) {
    addColumn(sqlAttributeColumn<Timestamp>(aName, "SYSDATE"), " DATE NOT NULL,");
    const String name = written(aName);
    const String parameter = parameterOf(aName);
    myAddParameters += parameter + " IN VARCHAR2, ";
    myRefreshParameters += parameter + " OUT VARCHAR2, ";
    myInsertValues += "TO_DATE(" + parameter + kDateMask + ", ";
    myUpdateAssignments += name + " = TO_DATE(" + parameter + kDateMask + ", ";
    // The alias keeps the column's own name in refresh's select list, where TO_CHAR would
    // otherwise leave an expression.
    myRefreshColumns += "TO_CHAR(" + name + kDateMask + " AS " + name + ", ";
    myRefreshInto += parameter + ", ";
}

void OraCreateHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                       OneAssociatedInstance*, Association::ConsistencyRule) {
    checkIdentifier(anAssociation, "association");
    checkIdentifier(aRole, "role");
    const String column = StoreNames::oneLinkColumn(aRole, anAssociation);
    // The link column is a NUMBER(10) holding the partner's id, 0 when there is none; aLink = true
    // leaves it out of change.
    addNumber(sqlIdColumn(column, "0"), "NUMBER(10)", true);
    // A class holding both ends of a one-to-one association of its own
    // would get one index name twice: the second is told apart by its role.
    String index = StoreNames::oneLinkIndex(myClassName, anAssociation);
    // For example, when a class holds both roles of the same self-association, the second role
    // finds the first index name already used and takes the name built with its role instead.
    if (std::find(myIndexNames.begin(), myIndexNames.end(), static_cast<const char*>(index)) !=
        myIndexNames.end()) {
        index = StoreNames::secondOneLinkIndex(myClassName, anAssociation, aRole);
    }
    myIndexNames.push_back(static_cast<const char*>(index));
    myIndexStatements.add("CREATE INDEX " + written(index) + " ON " + written(myClassName) + " (" +
                          written(column) + ")");
}

void OraCreateHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                        ManyAssociatedInstances*) {
    checkIdentifier(anAssociation, "association");
    checkIdentifier(aRole, "role");
    // Only a link that sqlRestrictingLink answers adds anything. Each partner table then adds one
    // SELECT that adds to retval the number of its rows whose link column holds the id being
    // removed.
    const auto link = sqlRestrictingLink(myClass->getModel(), anAssociation, aRole);
    if (!link) return;
    checkIdentifier(link->partnerRole, "role");
    for (Class* partner : link->partnerTables) {
        myReferenceCounts += "SELECT retval + count(kovobjectid)\nINTO retval FROM " +
                             written(partner->getName()) + "\nWHERE " + written(link->column) +
                             " = kovobjectid_p;\n";
    }
}

// Must run once, after every member has been reported, while each list still ends in its
// separator. For example, "(a_p IN NUMBER, b_p IN NUMBER, " becomes "(a_p IN NUMBER, b_p IN
// NUMBER) ". The last comma is always the separator, even after a TO_DATE(...) piece.
void OraCreateHandler::buildStatements() {
    myCreateTable = myCreateTable.replaceLast(",", ")");
    myColumns = myColumns.replaceLast(",", "");
    myAddParameters = myAddParameters.replaceLast(",", ")");
    myRefreshParameters = myRefreshParameters.replaceLast(",", ")");
    myInsertValues = myInsertValues.replaceLast(",", ")");
    myUpdateAssignments = myUpdateAssignments.replaceLast(",", "");
    myRefreshColumns = myRefreshColumns.replaceLast(", ", "");
    myRefreshInto = myRefreshInto.replaceLast(", ", "");
    myLobParameters = myLobParameters.replaceLast(", ", "");
    myLobColumns = myLobColumns.replaceLast(", ", "");
    buildPackageSpec();
    buildPackageBody();
    // Only a class with subclasses gets a view.
    if (myHasSubclasses) buildView();
}

void OraCreateHandler::buildPackageSpec() {
    const String package = written(StoreNames::package(myClassName));
    // change reuses add's parameter list, so one call text serves both. change matches kovversion
    // = kovversion_p-1: with a stored version of 4, the caller passes 5, and 5 is written.
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + package + " AS\n" +
                    "  PROCEDURE add " + myAddParameters + ";\n" + "  FUNCTION change " +
                    myAddParameters + " RETURN NUMBER;\n" +
                    "  FUNCTION remove (kovobjectid_p IN NUMBER, kovversion_p IN NUMBER) RETURN "
                    "NUMBER;\n" +
                    "  FUNCTION refresh " + myRefreshParameters + " RETURN NUMBER;\n" +
                    "  FUNCTION reserve (kovobjectid_p IN NUMBER,kovversion_p IN NUMBER) RETURN "
                    "NUMBER;\n" +
                    "  FUNCTION find (kovobjectid_p IN NUMBER) RETURN NUMBER;\n" + "END " +
                    package + ";";
}

void OraCreateHandler::buildPackageBody() {
    const String c = written(myClassName);
    const String package = written(StoreNames::package(myClassName));
    // The RETURNING clauses are written only when there is at least one LOB column, since their
    // lists would otherwise be empty.
    const bool lobs = myLobColumns.size() > 0;
    String body = "CREATE OR REPLACE PACKAGE BODY " + package + " AS\n  PROCEDURE add " +
                  myAddParameters + " AS \n  BEGIN \n    INSERT INTO " + c + "(" + myColumns +
                  ")\n    VALUES " + myInsertValues;
    if (lobs) body += "\n    RETURNING " + myLobColumns + "\n    INTO " + myLobParameters;
    body += ";\n  END add;\n  FUNCTION change " + myAddParameters +
            " RETURN NUMBER AS\n  BEGIN\n    UPDATE " + c + "\n     SET " + myUpdateAssignments +
            "\n     WHERE kovobjectid = kovobjectid_p\n      AND kovversion = kovversion_p-1\n";
    if (lobs) body += "    RETURNING " + myLobColumns + "\n    INTO " + myLobParameters;
    // remove deletes only when the reference counts sum to 0, and then answers 1, or 0 when the
    // version or the row does not match; any referring row makes it answer 3.
    body += ";\n    RETURN SQL%ROWCOUNT;\n  END change;\n"
            "  FUNCTION remove (kovobjectid_p IN NUMBER, kovversion_p IN NUMBER) RETURN NUMBER "
            "AS\n    retval NUMBER;\n  BEGIN\n    retval := 0;\n" +
            myReferenceCounts + "    IF retval = 0 THEN\n      DELETE FROM " + c +
            "\n      WHERE kovobjectid = kovobjectid_p\n      AND kovversion = kovversion_p-1;\n"
            "      retval := SQL%ROWCOUNT;\n    ELSE\n      retval := 3;\n    END IF;\n"
            "    RETURN retval;\n  END remove;\n  FUNCTION refresh " +
            myRefreshParameters + " RETURN NUMBER AS\n  BEGIN\n    SELECT " + myRefreshColumns +
            "\n   INTO " + myRefreshInto + "\n   FROM " + c +
            "\n   WHERE kovobjectid = kovobjectid_p;\n    RETURN SQL%ROWCOUNT;\n  END refresh;\n"
            "  FUNCTION reserve (kovobjectid_p IN NUMBER,kovversion_p IN NUMBER) RETURN NUMBER "
            "AS\n";
    // reserve sets the id to itself, which locks the row without changing it. It answers 1 only
    // when the stored version equals kovversion_p exactly; find locks the row whatever its
    // version.
    body += "  BEGIN\n    UPDATE " + c +
            "\n    SET kovobjectid = kovobjectid_p\n\n    WHERE kovobjectid = kovobjectid_p\n"
            "    AND kovversion = kovversion_p;\n    RETURN SQL%ROWCOUNT;\n  END reserve;\n";
    body += "  FUNCTION find (kovobjectid_p IN NUMBER) RETURN NUMBER AS\n  BEGIN\n    UPDATE " + c +
            "\n    SET kovobjectid = kovobjectid_p\n    WHERE kovobjectid = kovobjectid_p;\n"
            "    RETURN SQL%ROWCOUNT;\n  END find;\n";
    body += "END " + package + ";";
    myPackageBody = body;
}

// UNION ALL: the tables hold different objects anyway, and a UNION, which
// compares rows, is refused over CLOB and BLOB columns.
//
// With no concrete class below, no table holds an object of the class: the
// view is of its columns and holds no row (each column's value for a row
// copied from a layout without it), so that a condition on its objects
// finds none.
void OraCreateHandler::buildView() {
    PtrList<Class> concrete = myClass->getConcreteClasses();
    // No concrete class means that no table holds rows: the view selects each column's emptyValue
    // under its own name from dual, and WHERE 1 = 0 leaves it empty while keeping the layout.
    if (concrete.size() == 0) {
        String values;
        for (const SqlNewColumn& column : myColumnList) {
            values += column.emptyValue + " AS " + written(column.name) + ", ";
        }
        myCreateView += "SELECT " + values.replaceLast(", ", "") + "\nFROM dual WHERE 1 = 0";
        return;
    }
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        checkIdentifier(each.value()->getName(), "class");
        // Each concrete class adds a SELECT of the same column list from its own table.
        myCreateView += "SELECT " + myColumns + "\nFROM " + written(each.value()->getName()) +
                        "\nUNION ALL\n";
    }
    // Removes the separator after the last SELECT.
    myCreateView = myCreateView.replaceLast("\nUNION ALL\n", "");
}

}  // namespace Kov
