// MsxsTableReplacement.cpp: the catalogue of an Access table and the tests
// of the type check.
#include <drivers/access/MsxsTableReplacement.h>

#include <drivers/sqlsupport/SqlDriver.h>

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

}  // namespace

MsxsTables::MsxsTables(SqlDriver& aDriver)
    : SqlDriverTables(aDriver, "MSACCESS DRIVER: ", "CRECLS", "MsxsDriver::createClass") {}

std::vector<SqlStoredColumn> MsxsTables::storedColumns(const String& aTable) {
    SQLStatement statement = myDriver.query("SELECT * FROM " + written(aTable) + " WHERE 1 = 0");
    std::vector<SqlStoredColumn> columns;
    for (const SQLStatement::ColumnDescription& column : statement.describeColumns()) {
        columns.push_back({column.name, typeOf(column)});
    }
    return columns;
}

String MsxsTables::renameTable(const String&, const String&) const { return ""; }

bool MsxsTables::rollsBackSchemaChanges() const { return true; }

String MsxsTables::changesAsSingle(const String& aColumn, const SqlValueType&) const {
    return "CSng(" + aColumn + ") <> " + aColumn;
}

String MsxsTables::longerThan(const String& aColumn, int aLength, const SqlValueType&) const {
    String pattern;
    for (int i = 0; i <= aLength; ++i) pattern += "_";
    return aColumn + " LIKE '" + pattern + "%'";
}

}  // namespace Kov
