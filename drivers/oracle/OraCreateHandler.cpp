// OraCreateHandler.cpp: the pieces each reported member adds to the table,
// the package lists and the view, and the texts built from them.
#include <drivers/oracle/OraCreateHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/sqlsupport/SqlRestrictingLink.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Model.h>

#include <algorithm>

namespace Kov {

namespace {

const char* const kDateMask = ",'DD-MM-YYYY HH24:MI:SS')";

bool isLobLength(int aMaxLength) { return aMaxLength == 0 || aMaxLength > 2000; }

}  // namespace

OraCreateHandler::OraCreateHandler(Class* aClass)
    : myClassName(aClass->getName()), myClass(aClass),
      myHasSubclasses(aClass->getSubClasses().size() > 0) {
    checkName(myClassName, "class");
    myCreateTable = "CREATE TABLE " + myClassName + "(";
    myDropTable = "DROP TABLE " + myClassName;
    myPrimaryKeyIndex =
        "CREATE UNIQUE INDEX " + myClassName + "_pk ON " + myClassName + "(kovobjectid)";
    myAddParameters = "(";
    myRefreshParameters = "(";
    myInsertValues = "(";
    myCreateView = "CREATE VIEW " + myClassName + "_C AS\n";
}

OraCreateHandler::~OraCreateHandler() = default;

bool OraCreateHandler::checkName(const String& aName, const char* aWhat) {
    if (!checkIdentifier(aName, aWhat)) return false;
    const std::string reserved = oraReservedWords().refusal(aName);
    if (reserved.empty()) return true;
    if (myRefusal.empty()) myRefusal = reserved;
    return false;
}

bool OraCreateHandler::checkIdentifier(const String& aName, const char* aWhat) {
    if (isOraIdentifier(aName)) return true;
    if (myRefusal.empty()) {
        myRefusal = std::string("The ") + aWhat + " name \"" + static_cast<const char*>(aName) +
                    "\" is not an SQL identifier";
    }
    return false;
}

void OraCreateHandler::addColumn(const SqlNewColumn& aColumn, const String& aDefinition) {
    myCreateTable += aColumn.name + aDefinition;
    myColumns += aColumn.name + ", ";
    myColumnList.push_back(aColumn);
}

// The id stays an input of refresh and is not selected.
void OraCreateHandler::addNumber(const SqlNewColumn& aColumn, const char* aType) {
    const String& aName = aColumn.name;
    checkName(aName, "attribute");
    addColumn(aColumn, String(" ") + aType + " NOT NULL,");
    const bool objectID = aName == "KovObjectID";
    myAddParameters += aName + "_p IN NUMBER, ";
    myRefreshParameters += aName + (objectID ? "_p IN NUMBER, " : "_p OUT NUMBER, ");
    myInsertValues += aName + "_p, ";
    myUpdateAssignments += aName + " = " + aName + "_p, ";
    if (objectID) return;
    myRefreshColumns += aName + ", ";
    myRefreshInto += aName + "_p, ";
}

void OraCreateHandler::addLob(const SqlNewColumn& aColumn, const char* aType,
                              const char* anEmpty) {
    const String& aName = aColumn.name;
    checkName(aName, "attribute");
    addColumn(aColumn, String(" ") + aType + " NULL,");
    myAddParameters += aName + "_p OUT " + aType + ", ";
    myRefreshParameters += aName + "_p OUT " + aType + ", ";
    myInsertValues += String(anEmpty) + ", ";
    myUpdateAssignments += aName + " = " + anEmpty + ", ";
    myRefreshColumns += aName + ", ";
    myRefreshInto += aName + "_p, ";
    myLobColumns += aName + ", ";
    myLobParameters += aName + "_p, ";
}

void OraCreateHandler::onString(const String& aName, String&, int aMaxLength) {
    const SqlNewColumn column = sqlTextColumn(aName, "NULL", aMaxLength);
    if (isLobLength(aMaxLength)) {
        addLob(column, "CLOB", "empty_clob()");
        return;
    }
    checkName(aName, "attribute");
    addColumn(column, " VARCHAR2(" + String(aMaxLength) + ") " + "NULL,");
    myAddParameters += aName + "_p IN VARCHAR2, ";
    myRefreshParameters += aName + "_p OUT VARCHAR2, ";
    myInsertValues += aName + "_p, ";
    myUpdateAssignments += aName + " = " + aName + "_p, ";
    myRefreshColumns += aName + ", ";
    myRefreshInto += aName + "_p, ";
}

void OraCreateHandler::onAttribute(const String& aName, Timestamp&) {
    checkName(aName, "attribute");
    addColumn(sqlAttributeColumn<Timestamp>(aName, "SYSDATE"), " DATE NOT NULL,");
    myAddParameters += aName + "_p IN VARCHAR2, ";
    myRefreshParameters += aName + "_p OUT VARCHAR2, ";
    myInsertValues += "TO_DATE(" + aName + "_p" + kDateMask + ", ";
    myUpdateAssignments += aName + " = TO_DATE(" + aName + "_p" + kDateMask + ", ";
    myRefreshColumns += "TO_CHAR(" + aName + kDateMask + " AS " + aName + ", ";
    myRefreshInto += aName + "_p, ";
}

void OraCreateHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                       OneAssociatedInstance*, Association::ConsistencyRule) {
    // The association and the role stand in the texts only as parts of the
    // column's and the index's names, which are checked for reserved words.
    checkIdentifier(anAssociation, "association");
    checkIdentifier(aRole, "role");
    String column = aRole + "_" + anAssociation;
    addNumber(sqlIdColumn(column, "0"), "NUMBER(10)");
    // A class holding both ends of a one-to-one association of its own
    // would get one index name twice: the second is told apart by its role.
    String index = myClassName + "_" + anAssociation;
    if (std::find(myIndexNames.begin(), myIndexNames.end(), static_cast<const char*>(index)) !=
        myIndexNames.end()) {
        index = index + "_" + aRole;
    }
    checkName(index, "index");
    myIndexNames.push_back(static_cast<const char*>(index));
    myIndexStatements.add("CREATE INDEX " + index + " ON " + myClassName + " (" + column + ")");
}

void OraCreateHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                        ManyAssociatedInstances*) {
    checkIdentifier(anAssociation, "association");
    checkIdentifier(aRole, "role");
    const auto link = sqlRestrictingLink(myClass->getModel(), anAssociation, aRole);
    if (!link) return;
    checkIdentifier(link->partnerRole, "role");
    for (Class* partner : link->partnerTables) {
        myReferenceCounts += "SELECT retval + count(kovobjectid)\nINTO retval FROM " +
                             partner->getName() + "\nWHERE " + link->column +
                             " = kovobjectid_p;\n";
    }
}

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
    if (myHasSubclasses) buildView();
}

void OraCreateHandler::buildPackageSpec() {
    myPackageSpec = "CREATE OR REPLACE PACKAGE " + myClassName + "_pkg AS\n" +
                    "  PROCEDURE add " + myAddParameters + ";\n" + "  FUNCTION change " +
                    myAddParameters + " RETURN NUMBER;\n" +
                    "  FUNCTION remove (kovobjectid_p IN NUMBER, kovversion_p IN NUMBER) RETURN "
                    "NUMBER;\n" +
                    "  FUNCTION refresh " + myRefreshParameters + " RETURN NUMBER;\n" +
                    "  FUNCTION reserve (kovobjectid_p IN NUMBER,kovversion_p IN NUMBER) RETURN "
                    "NUMBER;\n" +
                    "  FUNCTION find (kovobjectid_p IN NUMBER) RETURN NUMBER;\n" + "END " +
                    myClassName + "_pkg;";
}

void OraCreateHandler::buildPackageBody() {
    const String& c = myClassName;
    const bool lobs = myLobColumns.size() > 0;
    String body = "CREATE OR REPLACE PACKAGE BODY " + c + "_pkg AS\n  PROCEDURE add " +
                  myAddParameters + " AS \n  BEGIN \n    INSERT INTO " + c + "(" + myColumns +
                  ")\n    VALUES " + myInsertValues;
    if (lobs) body += "\n    RETURNING " + myLobColumns + "\n    INTO " + myLobParameters;
    body += ";\n  END add;\n  FUNCTION change " + myAddParameters +
            " RETURN NUMBER AS\n  BEGIN\n    UPDATE " + c + "\n     SET " + myUpdateAssignments +
            "\n     WHERE kovobjectid = kovobjectid_p\n      AND kovversion = kovversion_p-1\n";
    if (lobs) body += "    RETURNING " + myLobColumns + "\n    INTO " + myLobParameters;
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
    body += "  BEGIN\n    UPDATE " + c +
            "\n    SET kovobjectid = kovobjectid_p\n\n    WHERE kovobjectid = kovobjectid_p\n"
            "    AND kovversion = kovversion_p;\n    RETURN SQL%ROWCOUNT;\n  END reserve;\n";
    body += "  FUNCTION find (kovobjectid_p IN NUMBER) RETURN NUMBER AS\n  BEGIN\n    UPDATE " + c +
            "\n    SET kovobjectid = kovobjectid_p\n    WHERE kovobjectid = kovobjectid_p;\n"
            "    RETURN SQL%ROWCOUNT;\n  END find;\n";
    body += "END " + c + "_pkg;";
    myPackageBody = body;
}

// UNION ALL: the tables hold different objects anyway, and a UNION, which
// compares rows, is refused over CLOB and BLOB columns.
void OraCreateHandler::buildView() {
    PtrList<Class> concrete = myClass->getConcreteClasses();
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        checkName(each.value()->getName(), "class");
        myCreateView += "SELECT " + myColumns + "\nFROM " + each.value()->getName() + "\nUNION ALL\n";
    }
    myCreateView = myCreateView.replaceLast("\nUNION ALL\n", "");
}

}  // namespace Kov
