// MsxsReservedWords.cpp: the reserved words of the Access database
// engine's SQL, as Access's SQL reference lists them (data type names and
// their synonyms among them: a column named Number, Text or Date breaks
// the statements that name it), with the constants True, False, Yes and
// No, which its expressions read as values; the rest of Microsoft's
// published list of Access's reserved words, the names of Access's objects,
// properties, methods and functions (Name, Type, Note, Function, Error,
// Version), which Access may read in place of a column of that name; and
// the keywords ODBC reserves (its reference's list, SQL-92's words), since
// the driver reaches the database through ODBC.  Quoting a word Access
// would have taken unquoted changes nothing.
#include <drivers/access/MsxsReservedWords.h>

namespace Kov {

const SqlReservedWords& msxsReservedWords() {
    static const SqlReservedWords theWords(
        SqlReservedWords::Quotes::Brackets,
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
         "YESNO",
         // The rest of the published list: Access's objects, properties,
         // methods and functions.
         "APPLICATION", "ASSISTANT", "COMPACTDATABASE", "CONTAINER", "CREATEDATABASE",
         "CREATEFIELD", "CREATEGROUP", "CREATEINDEX", "CREATEOBJECT", "CREATEPROPERTY",
         "CREATERELATION", "CREATETABLEDEF", "CREATEUSER", "CREATEWORKSPACE", "CURRENTUSER",
         "DESCRIPTION", "DOCUMENT", "ECHO", "EQV", "ERROR", "EXIT", "FIELD", "FIELDS",
         "FILLCACHE", "FORM", "FORMS", "FUNCTION", "GETOBJECT", "GETOPTION", "GOTOPAGE", "IDLE",
         "IF", "INDEXES", "INSERTTEXT", "LASTMODIFIED", "MACRO", "MOVE", "NAME", "NEWPASSWORD",
         "NOTE", "OBJECT", "OFF", "OPENRECORDSET", "ORIENTATION", "PARAMETER", "PROPERTY",
         "QUERIES", "QUERY", "QUIT", "RECALC", "RECORDSET", "REFRESH", "REFRESHLINK",
         "REGISTERDATABASE", "RELATION", "REPAINT", "REPAIRDATABASE", "REPORT", "REPORTS",
         "REQUERY", "SCREEN", "SETFOCUS", "SETOPTION", "TABLEDEF", "TABLEDEFS", "TYPE",
         "VERSION", "WORKSPACE",
         // ODBC
         "ABSOLUTE", "ACTION", "ADA", "ALLOCATE", "ARE", "ASSERTION", "AT", "AUTHORIZATION",
         "BEGIN", "BIT_LENGTH", "BOTH", "CASCADE", "CASCADED", "CASE", "CAST", "CATALOG",
         "CHAR_LENGTH", "CHARACTER_LENGTH", "CHECK", "CLOSE", "COALESCE", "COLLATE",
         "COLLATION", "COMMIT", "CONNECT", "CONNECTION", "CONSTRAINTS", "CONTINUE", "CONVERT",
         "CORRESPONDING", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME",
         "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DAY", "DEALLOCATE", "DEC", "DECIMAL",
         "DECLARE", "DEFAULT", "DEFERRABLE", "DEFERRED", "DESCRIBE", "DESCRIPTOR",
         "DIAGNOSTICS", "DISCONNECT", "DOMAIN", "ELSE", "END", "END-EXEC", "ESCAPE", "EXCEPT",
         "EXCEPTION", "EXEC", "EXECUTE", "EXTERNAL", "EXTRACT", "FETCH", "FIRST", "FORTRAN",
         "FOUND", "FULL", "GET", "GLOBAL", "GO", "GOTO", "GRANT", "HOUR", "IDENTITY",
         "IMMEDIATE", "INCLUDE", "INDICATOR", "INITIALLY", "INPUT", "INSENSITIVE", "INTERSECT",
         "INTERVAL", "ISOLATION", "LANGUAGE", "LAST", "LEADING", "LOCAL", "LOWER", "MATCH",
         "MINUTE", "MODULE", "MONTH", "NAMES", "NATIONAL", "NATURAL", "NCHAR", "NEXT", "NONE",
         "NULLIF", "OCTET_LENGTH", "OF", "ONLY", "OPEN", "OUTPUT", "OVERLAPS", "PAD", "PARTIAL",
         "PASCAL", "POSITION", "PRECISION", "PREPARE", "PRESERVE", "PRIOR", "PRIVILEGES",
         "PUBLIC", "READ", "RELATIVE", "RESTRICT", "REVOKE", "ROLLBACK", "ROWS", "SCHEMA",
         "SCROLL", "SECOND", "SECTION", "SESSION", "SESSION_USER", "SIZE", "SPACE", "SQL",
         "SQLCA", "SQLCODE", "SQLERROR", "SQLSTATE", "SQLWARNING", "SUBSTRING", "SYSTEM_USER",
         "TEMPORARY", "THEN", "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "TO", "TRAILING",
         "TRANSACTION", "TRANSLATE", "TRANSLATION", "TRIM", "UNKNOWN", "UPPER", "USAGE", "USER",
         "USING", "VARYING", "VIEW", "WHEN", "WHENEVER", "WORK", "WRITE", "YEAR", "ZONE"});
    return theWords;
}

}  // namespace Kov
