// MsqlCreateHandler.cpp: the table, index and view texts of a class.
#include <drivers/sqlserver/MsqlCreateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Class.h>
#include <db/Lists.h>

namespace Kov {

namespace {

const char* const theNameCode = "BADNAME";
const char* const theNameContext = "MsqlCreateHandler";

void requireName(const String& aName) {
    requireSqlIdentifier(aName, theNameCode, theNameContext);
}

}  // namespace

MsqlCreateHandler::MsqlCreateHandler(Class* aClass)
    : myClass(aClass),
      myClassName(aClass->getName()),
      myHasSubclasses(aClass->getSubClasses().size() > 0) {
    requireName(myClassName);
    const String& c = myClassName;
    myCreateTable = "CREATE TABLE " + c + "(";
    myDropTable = "DROP TABLE " + c;
    myPrimaryKeyIndex = "CREATE UNIQUE INDEX " + c + "_pk ON " + c + "(kovobjectid)";
    myCreateView = "CREATE VIEW " + c + "_C AS ";
    // Asks the catalogue, not the view: a view whose table lost a column it
    // names no longer reads, yet it is there and must go.
    myDropView = "IF OBJECT_ID(" + sqlStringLiteral(c + "_C") + ", 'V') IS NOT NULL DROP VIEW " +
                 c + "_C";
    // NOCOUNT: the caller reads the procedure's result row, which the
    // DELETE's row count would otherwise stand before.
    myDeleteProcedure = "CREATE PROCEDURE " + c +
                        "_delete(@kovobjectid NUMERIC(10),@kovversion NUMERIC(10))\nAS\n"
                        "SET NOCOUNT ON\nDECLARE @dummy NUMERIC(10)\nSELECT @dummy = 0\n";
}

MsqlCreateHandler::~MsqlCreateHandler() = default;

void MsqlCreateHandler::addColumn(const String& aName, const char* aColumnText,
                                  const char* aParameterText, const char* anEmptyValue) {
    requireName(aName);
    myCreateTable += aName + aColumnText;
    myColumns += aName + ", ";
    myParameterDeclarations += "@" + aName + aParameterText;
    myProcedureColumns += aName + ",";
    myInsertValues += "@" + aName + ",";
    myUpdateAssignments += aName + " = @" + aName + ",";
    myNewColumns.push_back(SqlNewColumn{aName, anEmptyValue});
}

void MsqlCreateHandler::handleULong(const String& aName, unsigned long&) {
    addColumn(aName, " NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0");
}

void MsqlCreateHandler::handleLong(const String& aName, long&) {
    addColumn(aName, " NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0");
}

void MsqlCreateHandler::handleString(const String& aName, String&, int aMaxLength) {
    if (aMaxLength > 8000 || aMaxLength == 0) {
        addColumn(aName, " TEXT NULL,", " TEXT,", "NULL");
        return;
    }
    const String length(aMaxLength);
    addColumn(aName, " VARCHAR(" + length + ") NULL,", " VARCHAR(" + length + "),", "NULL");
}

void MsqlCreateHandler::handleInt(const String& aName, int&) {
    addColumn(aName, " NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0");
}

void MsqlCreateHandler::handleUInt(const String& aName, unsigned int&) {
    addColumn(aName, " NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0");
}

void MsqlCreateHandler::handleBool(const String& aName, bool&) {
    addColumn(aName, " BIT NOT NULL,", " BIT,", "0");
}

void MsqlCreateHandler::handleFloat(const String& aName, float&) {
    addColumn(aName, " REAL NOT NULL,", " REAL,", "0");
}

void MsqlCreateHandler::handleDouble(const String& aName, double&) {
    addColumn(aName, " FLOAT NOT NULL,", " FLOAT,", "0");
}

// A new object's timestamp is the time it was made: a row that had no such
// column gets the time of the upgrade.
void MsqlCreateHandler::handleTimestamp(const String& aName, Timestamp&) {
    addColumn(aName, " DATETIME NOT NULL,", " DATETIME,", "CURRENT_TIMESTAMP");
}

void MsqlCreateHandler::handleBlob(const String& aName, Blob&) {
    addColumn(aName, " IMAGE NULL,", " IMAGE,", "NULL");
}

void MsqlCreateHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                            OneAssociatedInstance*, Association::ConsistencyRule) {
    requireName(anAssociation);
    requireName(aRole);
    const String column = aRole + "_" + anAssociation;
    addColumn(column, " NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0");
    String index = myClassName + "_" + anAssociation;
    if (!myIndexedAssociations.insert(static_cast<const char*>(anAssociation)).second) {
        index += "_" + aRole;
    }
    myIndexStatements.push_back("CREATE INDEX " + index + " ON " + myClassName + " (" + column +
                                ")");
}

void MsqlCreateHandler::buildStatements() {
    myCreateTable = myCreateTable.replaceLast(",", ")");
    myParameterDeclarations = myParameterDeclarations.replaceLast(",", "");
    myProcedureColumns = myProcedureColumns.replaceLast(",", "");
    myInsertValues = myInsertValues.replaceLast(",", "");
    myUpdateAssignments = myUpdateAssignments.replaceLast(",", "");
    buildProcedures();
    if (myHasSubclasses) buildView();
}

void MsqlCreateHandler::buildView() {
    const String select = "SELECT " + myColumns.replaceLast(", ", " FROM ");
    const PtrList<Class> concrete = myClass->getConcreteClasses();
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        requireName(each.value()->getName());
        myCreateView += select + each.value()->getName() + " UNION ALL ";
    }
    myCreateView = myCreateView.replaceLast(" UNION ALL ", "");
}

}  // namespace Kov
