// MsxsReservedWords.cpp: the reserved words of the Access database
// engine's SQL, as Access's SQL reference lists them (data type names and
// their synonyms among them: a column named Number, Text or Date breaks
// the statements that name it), with the constants True, False, Yes and
// No, which its expressions read as values.
#include <drivers/access/MsxsReservedWords.h>

namespace Kov {

const SqlReservedWords& msxsReservedWords() {
    static const SqlReservedWords theWords(
        "Access",
        {"ADD", "ALL", "ALPHANUMERIC", "ALTER", "AND", "ANY", "AS", "ASC", "AUTOINCREMENT", "AVG",
         "BETWEEN", "BINARY", "BIT", "BOOLEAN", "BY", "BYTE", "CHAR", "CHARACTER", "COLUMN",
         "CONSTRAINT", "COUNT", "COUNTER", "CREATE", "CURRENCY", "DATABASE", "DATE", "DATETIME",
         "DELETE", "DESC", "DISALLOW", "DISTINCT", "DISTINCTROW", "DOUBLE", "DROP", "EXISTS",
         "FALSE", "FLOAT", "FLOAT4", "FLOAT8", "FOREIGN", "FROM", "GENERAL", "GROUP", "GUID",
         "HAVING", "IEEEDOUBLE", "IEEESINGLE", "IGNORE", "IMP", "IN", "INDEX", "INNER", "INSERT",
         "INT", "INTEGER", "INTEGER1", "INTEGER2", "INTEGER4", "INTO", "IS", "JOIN", "KEY",
         "LEFT", "LEVEL", "LIKE", "LOGICAL", "LOGICAL1", "LONG", "LONGBINARY", "LONGTEXT", "MAX",
         "MEMO", "MIN", "MOD", "MONEY", "NO", "NOT", "NULL", "NUMBER", "NUMERIC", "OLEOBJECT",
         "ON", "OPTION", "OR", "ORDER", "OUTER", "OWNERACCESS", "PARAMETERS", "PERCENT", "PIVOT",
         "PRIMARY", "PROCEDURE", "REAL", "REFERENCES", "RIGHT", "SELECT", "SET", "SHORT",
         "SINGLE", "SMALLINT", "SOME", "STDEV", "STDEVP", "STRING", "SUM", "TABLE", "TABLEID",
         "TEXT", "TIME", "TIMESTAMP", "TOP", "TRANSFORM", "TRUE", "UNION", "UNIQUE", "UPDATE",
         "VALUE", "VALUES", "VAR", "VARBINARY", "VARCHAR", "VARP", "WHERE", "WITH", "XOR", "YES",
         "YESNO"});
    return theWords;
}

}  // namespace Kov
