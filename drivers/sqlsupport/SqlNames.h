// SqlNames.h: the names a model gives its classes, attributes, roles and
// associations, checked before they go into an SQL text.
//
// The database drivers write these names into their SQL as the stores'
// schemas name their tables and columns, quoting only a reserved word
// (SqlReservedWords.h).  A name is accepted when it is a plain identifier:
// an ASCII letter or "_" first, then ASCII letters, digits and "_".
// Anything else (a blank, a quote, a semicolon, a comment dash) could
// change what a statement does, so it is refused before any text is built;
// how long a name may be is left to the database, which refuses such a
// statement in its usual way (the design tool refuses names longer than a
// store takes, StoreNames.h).
//
// Thread-safety: pure functions, but for the report, which goes through
// Exception::handle.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_NAMES_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_NAMES_H

#include <db/String.h>

namespace Kov {

// True when aName is a plain SQL identifier (see above).
bool isSqlIdentifier(const char* aName);

// Raises an error (severity error, aCode, aContext, a message that quotes
// the name) unless aName is a plain SQL identifier.  The error ends the
// operation also when an installed handler returns: the exception is then
// thrown.
void requireSqlIdentifier(const char* aName, const char* aCode, const char* aContext);

// The same for a field list as an index declares it: identifiers separated
// by commas, blanks around them allowed.
void requireSqlFieldList(const char* aFields, const char* aCode, const char* aContext);

// aValue as an SQL string literal: between single quotes, every single
// quote inside doubled, so that the value cannot end its literal.
String sqlStringLiteral(const String& aValue);

}  // namespace Kov

#endif
