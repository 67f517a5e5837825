// MsxsTableReplacement.cpp: Access's part in replacing a table during an
// upgrade (SqlDriverTables.h):
//   - the stored columns as the ODBC driver describes an empty result of
//     the table (names, sizes and the database's type names);
//   - Access SQL renames no table: the rows go into <t>_kovn, the old
//     table is made anew and they come back; all of it inside the
//     upgrade's transaction, which the engine rolls back on failure;
//   - a number a float does not keep: CSng(c) <> c; a longer text: c LIKE
//     as many "_" as one character more than the length, then "%" (the
//     same in every SQL the driver's ODBC layer meets).
//
// Thread-safety: used inside one driver operation, on the model's thread.
#include <drivers/access/MsxsDriver.h>

#include <initializer_list>
#include <strings.h>

namespace Kov {

namespace {

bool isOneOf(const String& aName, std::initializer_list<const char*> someNames) {
    for (const char* name : someNames) {
        if (strcasecmp(aName, name) == 0) return true;
    }
    return false;
}

// A column by the name of its type (in Access's words, and in those of
// other databases behind the same ODBC driver name) and its size.
SqlValueType typeOf(const SQLStatement::ColumnDescription& aColumn) {
    const String name = aColumn.typeName.before("(");
    SqlValueType type;
    if (isOneOf(name, {"INTEGER", "INT", "LONG", "COUNTER", "AUTOINCREMENT"})) {
        return sqlWholeType(true);
    }
    if (isOneOf(name, {"SMALLINT", "SHORT"})) return sqlWholeRange(-32768, 32767);
    if (isOneOf(name, {"BYTE", "TINYINT"})) return sqlWholeRange(0, 255);
    if (isOneOf(name, {"BIT", "YESNO", "LOGICAL", "BOOLEAN"})) {
        // Access stores true as -1.
        type = sqlWholeRange(-1, 1, SqlValueKind::Flag);
    } else if (isOneOf(name, {"SINGLE", "REAL", "FLOAT4"})) {
        type.kind = SqlValueKind::Single;
    } else if (isOneOf(name, {"DOUBLE", "FLOAT", "FLOAT8", "NUMBER", "NUMERIC", "DECIMAL",
                              "CURRENCY", "MONEY"})) {
        type.kind = SqlValueKind::Real;
    } else if (isOneOf(name, {"DATETIME", "TIMESTAMP", "DATE"})) {
        type.kind = SqlValueKind::Time;
    } else if (isOneOf(name, {"LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL", "BINARY",
                              "VARBINARY", "BLOB"})) {
        type.kind = SqlValueKind::Binary;
    } else if (isOneOf(name, {"VARCHAR", "CHAR", "TEXT", "STRING", "ALPHANUMERIC"})) {
        type = sqlTextType(static_cast<int>(aColumn.size));
    } else if (isOneOf(name, {"LONGTEXT", "MEMO", "LONGCHAR", "NOTE"})) {
        type = sqlTextType(0);
    }
    return type;
}

std::vector<SqlStoredColumn> storedColumns(SqlDriver& aDriver, const String& aTable) {
    SQLStatement statement =
        aDriver.query("SELECT * FROM " + aDriver.written(aTable) + " WHERE 1 = 0");
    std::vector<SqlStoredColumn> columns;
    for (const SQLStatement::ColumnDescription& column : statement.describeColumns()) {
        columns.push_back({column.name, typeOf(column)});
    }
    return columns;
}

String changesAsSingle(const String& aColumn) { return "CSng(" + aColumn + ") <> " + aColumn; }

String longerThan(const String& aColumn, int aLength) {
    String pattern;
    for (int i = 0; i <= aLength; ++i) pattern += "_";
    return aColumn + " LIKE '" + pattern + "%'";
}

}  // namespace

const SqlTableDialect& msxsTableDialect() {
    static const SqlTableDialect dialect{"MSACCESS DRIVER: ", "CRECLS", "MsxsDriver::createClass",
                                         storedColumns,      nullptr,  changesAsSingle,
                                         longerThan};
    return dialect;
}

}  // namespace Kov
