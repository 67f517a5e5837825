// MsxsDialect.cpp: the Access connection text and marker table.
#include <drivers/access/MsxsDialect.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <sqlext.h>

#include <climits>

namespace Kov {

namespace {

// The largest VARCHAR column the driver makes; longer texts are LONGTEXT.
constexpr int longestVarchar = 255;
// The column size declared for long texts.
constexpr SQLULEN longTextColumnSize = 64000;

}  // namespace

// The installer is asked for the same driver name when MsxsDatabaseFile::create makes a new file.
const char* const MsxsDialect::driverName = "Microsoft Access Driver (*.mdb)";

const MsxsDialect& MsxsDialect::access() {
    // It is built on the first call and shared by every later caller.
    static const MsxsDialect theAccessDialect;
    return theAccessDialect;
}

String MsxsDialect::connectionText(const char*, const char* aDatabase, const char* aUser,
                                   const char* aPassword) const {
    // The server argument is ignored because the file alone names the database; each value goes
    // through quoteValue so that a ';' inside it cannot start another attribute.
    return String("Driver=") + driverName + ";DBQ=" + quoteValue(aDatabase) +
           ";UID=" + quoteValue(aUser) + ";PWD=" + quoteValue(aPassword) + ";";
}

// Marker words starting with 'c' are texts, bound by textBinding against the 255-character VARCHAR
// limit or the 64000 long-text size; words starting with 'u' are unsigned values, bound as INTEGER
// with a column size of 10. An empty word has no binding, and any other word goes to the base
// dialect.
bool MsxsDialect::bindingFor(const String& aWord, MarkerBinding& aBinding) const {
    if (aWord.size() == 0) return false;
    if (aWord[0] == 'c') {
        aBinding = textBinding(aWord, longestVarchar, longTextColumnSize);
        return true;
    }
    if (aWord[0] == 'u') {
        aBinding = {SQL_C_ULONG, SQL_INTEGER, 10};
        return true;
    }
    return SQLDialect::bindingFor(aWord, aBinding);
}

bool MsxsDialect::readsWholeNumbersAsText() const {
    return false;
}

bool MsxsDialect::sendsEmptyTextAsNull() const {
    return false;
}

bool MsxsDialect::sendsDirectTextAsItStands() const {
    return true;
}

unsigned long MsxsDialect::largestUnsigned() const {
    // This caps unsigned values at 2147483647, the largest value that the signed 32-bit INTEGER id
    // and version columns hold.
    return INT_MAX;
}

String MsxsDialect::stringLiteral(const String& aValue) const {
    return sqlStringLiteral(aValue);
}

}  // namespace Kov
