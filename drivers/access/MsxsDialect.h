// MsxsDialect.h: what the Access database needs of ODBCLib.
//
// The Access driver runs on the shared ODBC layer with this dialect:
//   - the connection names a database file:
//     "Driver=Microsoft Access Driver (*.mdb);DBQ=<file>;UID=<user>;PWD=<password>;"
//     (the server argument of SQLConnection::connect is not used; values
//     that could break out of their attribute are quoted as
//     SQLDialect::quoteValue says);
//   - texts up to 255 characters bind as VARCHAR of their length (the
//     largest VARCHAR column the driver makes), longer or unbounded ones
//     as LONGVARCHAR of 64000; unsigned values bind as INTEGER, the type
//     of the object id and version columns (Access has no NUMERIC);
//   - whole-number columns are read as 32-bit integers;
//   - an empty text is sent as an empty value, never as NULL;
//   - a text run directly (SQLConnection::execute) goes to the database as
//     it stands: only prepared texts carry parameter markers;
//   - unsigned values above 2147483647 are refused: the INTEGER columns
//     are signed 32-bit numbers;
//   - a text literal is only quoted, its quotes doubled (Access reads a
//     backslash as any other character).
//
// Thread-safety: immutable; one object serves every driver.
#ifndef KOV_DRIVERS_ACCESS_MSXS_DIALECT_H
#define KOV_DRIVERS_ACCESS_MSXS_DIALECT_H

#include <drivers/sqlsupport/SQLDialect.h>

namespace Kov {

class MsxsDialect : public SQLDialect {
public:
    // The one Access dialect.
    static const MsxsDialect& access();

    // The ODBC driver name, also the one the installer is asked for.
    static const char* const driverName;

    String connectionText(const char* aServer, const char* aDatabase, const char* aUser,
                          const char* aPassword) const override;
    bool bindingFor(const String& aWord, MarkerBinding& aBinding) const override;
    bool readsWholeNumbersAsText() const override;
    bool sendsEmptyTextAsNull() const override;
    bool sendsDirectTextAsItStands() const override;
    unsigned long largestUnsigned() const override;
    String stringLiteral(const String& aValue) const override;
};

}  // namespace Kov

#endif
