// SQLDialect.cpp: the SQL Server dialect, and the helpers every dialect uses.
//
// The SQL Server marker table: texts up to 8000 characters bind as VARCHAR
// of their length, longer or unbounded ones as LONGVARCHAR; unsigned values
// bind as NUMERIC(10) so that the full 32-bit range fits.
#include <drivers/sqlsupport/SQLDialect.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <sqlext.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Texts up to this length bind as VARCHAR of their own length.
constexpr int longestVarchar = 8000;
// The column size declared for unbounded texts and for binary data.
constexpr SQLULEN unboundedColumnSize = 1000000000;

// The marker words whose binding their first character alone decides.
struct FixedBinding {
    char first;
    MarkerBinding binding;
};
const FixedBinding theFixedBindings[] = {
    {'b', {SQL_C_BIT, SQL_BIT, 1}},
    {'d', {SQL_C_DOUBLE, SQL_DOUBLE, 15}},
    {'f', {SQL_C_FLOAT, SQL_REAL, 7}},
    {'i', {SQL_C_SLONG, SQL_INTEGER, 10}},
    {'t', {SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19}},
    {'u', {SQL_C_ULONG, SQL_NUMERIC, 10}},
    {'v', {SQL_C_BINARY, SQL_LONGVARBINARY, unboundedColumnSize}},
};

const char* orEmpty(const char* aText) {
    return aText ? aText : "";
}

}  // namespace

SQLDialect::~SQLDialect() = default;

const SQLDialect& SQLDialect::sqlServer() {
    static const SQLDialect theSqlServerDialect;
    return theSqlServerDialect;
}

Kov::String SQLDialect::quoteValue(const char* aValue) {
    Kov::String value(orEmpty(aValue));
    const int size = value.size();
    const bool needsBraces = std::strpbrk(value, ";{}") != nullptr ||
                             (size > 0 && (value[0] == ' ' || value[size - 1] == ' '));
    if (!needsBraces) {
        return value;
    }
    return Kov::String("{") + value.replaceAll("}", "}}") + "}";
}

Kov::String SQLDialect::connectionText(const char* aServer, const char* aDatabase,
                                       const char* aUser, const char* aPassword) const {
    Kov::String text("Driver={SQL Server};");
    if (aServer) {
        text += Kov::String("SERVER=") + quoteValue(aServer) + ";DATABASE=" +
                quoteValue(aDatabase) + ";";
    } else {
        text += Kov::String(orEmpty(aDatabase)) + ";";
    }
    text += Kov::String("UID=") + quoteValue(aUser) + ";PWD=" + quoteValue(aPassword) + ";";
    return text;
}

int SQLDialect::getCharLength(const Kov::String& aWord) {
    const Kov::String inside = aWord.after("[").before("]");
    if (inside == "0") {
        return 0;
    }
    return inside.parseInt();
}

MarkerBinding SQLDialect::textBinding(const Kov::String& aWord, int aLongestVarchar,
                                     SQLULEN aLongTextSize) {
    const int length = getCharLength(aWord);
    if (length >= 1 && length <= aLongestVarchar) {
        return {SQL_C_CHAR, SQL_VARCHAR, static_cast<SQLULEN>(length)};
    }
    return {SQL_C_CHAR, SQL_LONGVARCHAR, aLongTextSize};
}

bool SQLDialect::bindingFor(const Kov::String& aWord, MarkerBinding& aBinding) const {
    if (aWord.size() == 0) {
        return false;
    }
    if (aWord[0] == 'c') {
        aBinding = textBinding(aWord, longestVarchar, unboundedColumnSize);
        return true;
    }
    for (const FixedBinding& each : theFixedBindings) {
        if (each.first == aWord[0]) {
            aBinding = each.binding;
            return true;
        }
    }
    return false;
}

bool SQLDialect::readsWholeNumbersAsText() const {
    return true;
}

bool SQLDialect::sendsEmptyTextAsNull() const {
    return true;
}

bool SQLDialect::sendsDirectTextAsItStands() const {
    return false;
}

unsigned long SQLDialect::largestUnsigned() const {
    return UINT_MAX;
}

Kov::String SQLDialect::stringLiteral(const Kov::String& aValue) const {
    const std::string value(static_cast<const char*>(aValue), static_cast<size_t>(aValue.size()));
    std::vector<std::string> pieces;
    std::string literal;
    auto closeLiteral = [&] {
        if (!literal.empty()) pieces.push_back(std::string(Kov::sqlStringLiteral(literal.c_str())));
        literal.clear();
    };
    for (size_t i = 0; i < value.size(); ++i) {
        literal += value[i];
        if (value[i] != '\\' || i + 1 == value.size()) continue;
        // The line break after a backslash goes outside the literal.
        size_t end = i + 1;
        if (value[end] == '\r') ++end;
        if (end < value.size() && value[end] == '\n') ++end;
        if (end == i + 1) continue;
        closeLiteral();
        for (size_t b = i + 1; b < end; ++b) {
            pieces.push_back(value[b] == '\r' ? "CHAR(13)" : "CHAR(10)");
        }
        i = end - 1;
    }
    closeLiteral();
    if (pieces.empty()) return "''";
    if (pieces.size() == 1) return pieces.front().c_str();
    std::string joined = "(";
    for (size_t p = 0; p < pieces.size(); ++p) joined += (p == 0 ? "" : " + ") + pieces[p];
    return (joined + ")").c_str();
}
