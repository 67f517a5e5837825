// OraNames.h: what the Oracle driver lets into its SQL texts.
//
// Names from the model (classes, attributes, roles, associations, index
// field lists) must be plain SQL identifiers (SqlNames.h) that start with a
// letter, as Oracle's unquoted names do; a reserved word of Oracle's SQL or
// PL/SQL goes into the texts in double quotes and capitals
// (OraReservedWords.h).  Anything else is refused before a text is built,
// as a driver failure with the driver's own text.  String values go into
// the texts only as literals (sqlStringLiteral), so no value can end its
// literal.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_ORACLE_ORA_NAMES_H
#define KOV_DRIVERS_ORACLE_ORA_NAMES_H

#include <db/String.h>

#include <stdexcept>
#include <string>

namespace Kov {

// A refusal of the driver's own, reported as "ORACLE DRIVER: " + what().
class OraRefusal : public std::runtime_error {
public:
    explicit OraRefusal(const std::string& aMessage) : std::runtime_error(aMessage) {}
};

bool isOraIdentifier(const String& aName);
// Raises OraRefusal naming aName and what it is ("class", "attribute" ...).
void requireOraIdentifier(const String& aName, const char* aWhat);
// An index's field list: identifiers separated by commas, with blanks
// around them, each optionally followed by ASC or DESC.
void requireOraFieldList(const String& aFields);
// aName as the data dictionary holds an unquoted name (in capitals), as a
// string literal: "Desk_pkg" gives 'DESK_PKG'.
String oraDictionaryName(const String& aName);

}  // namespace Kov

#endif
