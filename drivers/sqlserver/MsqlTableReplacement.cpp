// MsqlTableReplacement.cpp: what SQL Server plugs into the replacement of
// a table (SqlTableReplacement.h): its catalogue, sp_rename, and the tests
// of the type check.  Its schema changes belong to the upgrade's
// transaction, which the engine commits or rolls back as one.
//
// Thread-safety: on the model's thread, within one driver operation.
#include <drivers/sqlserver/MsqlTableReplacement.h>

#include <drivers/sqlsupport/SqlDriver.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <strings.h>

namespace Kov {

namespace {

// A column as INFORMATION_SCHEMA.COLUMNS describes it.
SqlValueType typeOf(const String& aType, int aLength, int aPrecision, int aScale) {
    const auto is = [&](const char* aName) { return strcasecmp(aType, aName) == 0; };
    SqlValueType type;
    if (is("numeric") || is("decimal")) {
        if (aScale > 0) {
            type.kind = SqlValueKind::Real;
            return type;
        }
        return sqlDecimalWholeType(aPrecision);
    }
    if (is("int")) return sqlWholeType(true);
    if (is("smallint")) return sqlWholeRange(-32768, 32767);
    if (is("tinyint")) return sqlWholeRange(0, 255);
    if (is("bigint")) return sqlDecimalWholeType(0);
    if (is("bit")) {
        type = sqlWholeRange(0, 1, SqlValueKind::Flag);
    } else if (is("real") || (is("float") && aPrecision > 0 && aPrecision <= 24)) {
        type.kind = SqlValueKind::Single;
    } else if (is("float")) {
        type.kind = SqlValueKind::Real;
    } else if (is("datetime") || is("datetime2") || is("smalldatetime") || is("date")) {
        type.kind = SqlValueKind::Time;
    } else if (is("image") || is("varbinary") || is("binary")) {
        type.kind = SqlValueKind::Binary;
    } else if (is("varchar") || is("char") || is("nvarchar") || is("nchar")) {
        // -1: varchar(max).
        type = sqlTextType(aLength > 0 ? aLength : 0);
    } else if (is("text") || is("ntext")) {
        type = sqlTextType(0);
    }
    return type;
}

}  // namespace

MsqlTables::MsqlTables(SqlDriver& aDriver)
    : SqlDriverTables(aDriver, "MSSQLSERVER DRIVER: ", "CRECLS", "MsqlDriver::createClass") {}

std::vector<SqlStoredColumn> MsqlTables::storedColumns(const String& aTable) {
    SQLStatement statement = myDriver.query(
        "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
        "NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = " +
        sqlStringLiteral(aTable));
    std::vector<SqlStoredColumn> columns;
    while (statement.fetch()) {
        String name;
        String type;
        // NULL where the figure does not apply: it stays 0.
        int length = 0;
        int precision = 0;
        int scale = 0;
        statement.get(name).get(type).get(length).get(precision).get(scale);
        columns.push_back({name, typeOf(type, length, precision, scale)});
    }
    return columns;
}

String MsqlTables::renameTable(const String& aFrom, const String& aTo) const {
    return "EXEC sp_rename " + sqlStringLiteral(aFrom) + ", " + sqlStringLiteral(aTo);
}

bool MsqlTables::rollsBackSchemaChanges() const { return true; }

String MsqlTables::changesAsSingle(const String& aColumn, const SqlValueType&) const {
    return "CAST(CAST(" + aColumn + " AS REAL) AS FLOAT) <> CAST(" + aColumn + " AS FLOAT)";
}

// DATALENGTH counts the characters of a VARCHAR and of a TEXT alike (LEN
// takes no TEXT and drops trailing blanks).
String MsqlTables::longerThan(const String& aColumn, int aLength, const SqlValueType&) const {
    return "DATALENGTH(" + aColumn + ") > " + String(aLength);
}

}  // namespace Kov
