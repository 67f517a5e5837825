// MsqlCreateHandler.cpp: SQL Server's column types and the procedures'
// column lists.
#include <drivers/sqlserver/MsqlCreateHandler.h>

#include <drivers/sqlserver/MsqlReservedWords.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/StoreNames.h>

namespace Kov {

namespace {

// A new object's timestamp is the time it was made: a row that had no such
// column gets the time of the upgrade.
const SqlColumnTypes theTypes{
    .whole = {" NUMERIC(10) NOT NULL,", " NUMERIC(10),", "0"},
    .flag = {" BIT NOT NULL,", " BIT,", "0"},
    .single = {" REAL NOT NULL,", " REAL,", "0"},
    .real = {" FLOAT NOT NULL,", " FLOAT,", "0"},
    .time = {" DATETIME NOT NULL,", " DATETIME,", "CURRENT_TIMESTAMP"},
    .binary = {" IMAGE NULL,", " IMAGE,", "NULL"},
    .longText = {" TEXT NULL,", " TEXT,", "NULL"},
    .longestVarchar = 8000,
    .varcharEmpty = "NULL",
};

}  // namespace

MsqlCreateHandler::MsqlCreateHandler(Class* aClass)
    : SqlCreateHandler(aClass, theTypes, msqlReservedWords(), "BADNAME", "MsqlCreateHandler") {
    const String view = StoreNames::view(myClassName);
    // Asks the catalogue, not the view: a view whose table lost a column it
    // names no longer reads, yet it is there and must go.
    myDropView = "IF OBJECT_ID(" + sqlStringLiteral(view) + ", 'V') IS NOT NULL DROP VIEW " +
                 written(view);
    // NOCOUNT: the caller reads the procedure's result row, which the
    // DELETE's row count would otherwise stand before.
    myDeleteProcedure = "CREATE PROCEDURE " +
                        written(StoreNames::procedure(myClassName, StoreNames::Delete)) +
                        "(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))\nAS\n"
                        "SET NOCOUNT ON\nDECLARE @dummy NUMERIC(10)\nSELECT @dummy = 0\n";
}

MsqlCreateHandler::~MsqlCreateHandler() = default;

// The parameters are named after the columns with "@", which needs no
// quotes whatever the name.
void MsqlCreateHandler::onColumn(const String& aName, const SqlColumnType& aType, bool aLink) {
    const String column = written(aName);
    const String parameter = StoreNames::procedureParameter(aName);
    myParameterDeclarations += parameter + aType.parameter;
    myProcedureColumns += column + ",";
    myInsertValues += parameter + ",";
    if (!aLink) myUpdateAssignments += column + " = " + parameter + ",";
}

void MsqlCreateHandler::buildStatements() {
    SqlCreateTexts::buildStatements();
    myParameterDeclarations = myParameterDeclarations.replaceLast(",", "");
    myProcedureColumns = myProcedureColumns.replaceLast(",", "");
    myInsertValues = myInsertValues.replaceLast(",", "");
    myUpdateAssignments = myUpdateAssignments.replaceLast(",", "");
    buildProcedures();
}

}  // namespace Kov
