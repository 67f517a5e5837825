// SqlNames.cpp: the identifier check of model names.
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Exception.h>

#include <algorithm>
#include <string>

namespace Kov {

namespace {

// Only ASCII counts, and '_' is treated as a letter, so a name may start with it.
bool isLetter(char aCharacter) {
    return (aCharacter >= 'a' && aCharacter <= 'z') || (aCharacter >= 'A' && aCharacter <= 'Z') ||
           aCharacter == '_';
}

bool isDigit(char aCharacter) { return aCharacter >= '0' && aCharacter <= '9'; }

// The report goes to handle() first and is then thrown, so the operation ends even when a handler
// returns. A null name is quoted as ''.
[[noreturn]] void refuse(const char* aWhat, const char* aName, const char* aCode,
                         const char* aContext) {
    Exception report(Exception::Error, aCode, aContext,
                     String(aWhat) + " '" + (aName ? aName : "") +
                         "' is no plain SQL name (a letter or _ first, then letters, digits "
                         "and _): it is not written into SQL");
    report.handle();
    throw report;
}

}  // namespace

// A null name fails, and so does an empty one, whose first character is the terminator.
bool isSqlIdentifier(const char* aName) {
    if (aName == nullptr || !isLetter(aName[0])) return false;
    for (const char* c = aName + 1; *c != '\0'; ++c) {
        if (!isLetter(*c) && !isDigit(*c)) return false;
    }
    return true;
}

void requireSqlIdentifier(const char* aName, const char* aCode, const char* aContext) {
    if (!isSqlIdentifier(aName)) refuse("The name", aName, aCode, aContext);
}

// Each comma-separated item is trimmed of blanks and checked. For " a , b", the first item has
// comma 3, first 1 and last 1, giving "a"; the second runs to the end and gives "b". An empty
// item, as in "a,,b", a trailing comma or an empty list is refused as blank.
void requireSqlFieldList(const char* aFields, const char* aCode, const char* aContext) {
    const std::string fields(aFields ? aFields : "");
    size_t start = 0;
    for (;;) {
        const size_t comma = std::min(fields.find(',', start), fields.size());
        const size_t first = fields.find_first_not_of(' ', start);
        // The comma == 0 guard keeps comma - 1 from wrapping around; that case is already blank
        // because first >= comma.
        const size_t last = fields.find_last_not_of(' ', comma == 0 ? 0 : comma - 1);
        const bool blank = first >= comma || last == std::string::npos || last < first;
        if (blank || !isSqlIdentifier(fields.substr(first, last - first + 1).c_str())) {
            refuse("The field list", aFields, aCode, aContext);
        }
        if (comma == fields.size()) return;
        start = comma + 1;
    }
}

// For example, it's becomes 'it''s'.
String sqlStringLiteral(const String& aValue) {
    return "'" + aValue.replaceAll("'", "''") + "'";
}

}  // namespace Kov
