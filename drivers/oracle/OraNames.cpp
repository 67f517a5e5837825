// OraNames.cpp: identifier checks and string literals.
#include <drivers/oracle/OraNames.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <cctype>

namespace Kov {

namespace {

bool isIdentifierText(const std::string& aName) {
    // Oracle's extra rule is applied on top of isSqlIdentifier: a name that starts with an
    // underscore is refused.
    return isSqlIdentifier(aName.c_str()) && aName[0] != '_';
}

std::string trimmed(const std::string& aText) {
    // Only spaces and tabs are trimmed; a text of nothing but these gives an empty string.
    std::size_t start = aText.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    std::size_t end = aText.find_last_not_of(" \t");
    return aText.substr(start, end - start + 1);
}

}  // namespace

bool isOraIdentifier(const String& aName) { return isIdentifierText(static_cast<const char*>(aName)); }

void requireOraIdentifier(const String& aName, const char* aWhat) {
    if (!isOraIdentifier(aName)) {
        throw OraRefusal(std::string("The ") + aWhat + " name \"" +
                         static_cast<const char*>(aName) + "\" is not an SQL identifier");
    }
}

void requireOraFieldList(const String& aFields) {
    std::string fields = static_cast<const char*>(aFields);
    std::size_t start = 0;
    while (true) {
        // Each pass takes the text up to the next comma, or up to the end. For example, "name, Age
        // desc" gives the field "name" with no order, then the name "Age" with the order "DESC",
        // and both are accepted.
        std::size_t comma = fields.find(',', start);
        std::string field = trimmed(fields.substr(start, comma == std::string::npos
                                                             ? std::string::npos
                                                             : comma - start));
        std::size_t blank = field.find_first_of(" \t");
        std::string name = field.substr(0, blank);
        std::string order = blank == std::string::npos ? "" : trimmed(field.substr(blank));
        // The order is compared in capitals, so "desc", "Desc" and "DESC" all pass.
        for (char& c : order) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!isIdentifierText(name) || (!order.empty() && order != "ASC" && order != "DESC")) {
            throw OraRefusal("The index field list \"" + fields + "\" is not a list of column names");
        }
        // The loop ends only after the last field, the one with no comma behind it, has passed its
        // check.
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
}

String oraDictionaryName(const String& aName) {
    return sqlStringLiteral(aName.toUpper());
}

}  // namespace Kov
