// MsqlTableReplacement.cpp: SQL Server's part in replacing a table during
// an upgrade (SqlDriverTables.h):
//   - the stored columns from INFORMATION_SCHEMA.COLUMNS (name, type,
//     length, precision, scale);
//   - renaming with sp_rename; index names are the table's own, so the
//     old table keeps its indices under their names while it is aside;
//   - schema changes are part of the transaction: the replacement, like
//     the whole upgrade, is undone by the engine's rollback;
//   - a number a float does not keep: CAST(CAST(c AS REAL) AS FLOAT) <>
//     CAST(c AS FLOAT); a longer text: DATALENGTH(c) > n.
//
// Thread-safety: used inside one driver operation, on the model's thread.
#include <drivers/sqlserver/MsqlDriver.h>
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

std::vector<SqlStoredColumn> storedColumns(SqlDriver& aDriver, const String& aTable) {
    SQLStatement statement = aDriver.query(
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

String renameTable(const String& aFrom, const String& aTo) {
    return "EXEC sp_rename " + sqlStringLiteral(aFrom) + ", " + sqlStringLiteral(aTo);
}

String changesAsSingle(const String& aColumn) {
    return "CAST(CAST(" + aColumn + " AS REAL) AS FLOAT) <> CAST(" + aColumn + " AS FLOAT)";
}

// DATALENGTH counts the characters of a VARCHAR and of a TEXT alike (LEN
// takes no TEXT and drops trailing blanks).
String longerThan(const String& aColumn, int aLength) {
    return "DATALENGTH(" + aColumn + ") > " + String(aLength);
}

}  // namespace

const SqlTableDialect& msqlTableDialect() {
    static const SqlTableDialect dialect{
        "MSSQLSERVER DRIVER: ", "CRECLS",        "MsqlDriver::createClass", storedColumns,
        renameTable,            changesAsSingle, longerThan};
    return dialect;
}

}  // namespace Kov
