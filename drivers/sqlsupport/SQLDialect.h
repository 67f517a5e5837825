// SQLDialect.h: what differs between the ODBC drivers built on ODBCLib.
//
// ODBCLib is one body of code, linked into every ODBC-based driver plug-in.
// The few things that depend on the database behind it are asked of the
// dialect that the driver hands to its SQLEnvironment:
//   - the connection text made from the arguments of SQLConnection::connect;
//   - the C type, SQL type and column size that a parameter marker word
//     binds as;
//   - whether a whole-number column is read as text (and parsed) or as a
//     32-bit integer;
//   - whether an empty text parameter is sent as NULL;
//   - whether a text run directly (SQLStatement::execute with a text) has
//     its parameter markers parsed and bound, or goes to the database as
//     it stands;
//   - the largest unsigned value its unsigned columns hold;
//   - how a text value is written as a literal into an SQL text.
// SQLDialect itself is the SQL Server dialect.  A driver with other needs
// derives from it and overrides those members; everything else stays shared.
//
// Thread-safety: a dialect is immutable; one object may serve every thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_DIALECT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_DIALECT_H

#include <db/String.h>

#include <sql.h>

// How one parameter marker is bound.
struct MarkerBinding {
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize;
};

class SQLDialect {
public:
    SQLDialect() = default;
    SQLDialect(const SQLDialect&) = delete;
    SQLDialect& operator=(const SQLDialect&) = delete;
    virtual ~SQLDialect();

    // The SQL Server dialect, the one every environment uses unless told
    // otherwise.
    static const SQLDialect& sqlServer();

    // The connection text for SQLConnection::connect.  With a server:
    // "Driver={SQL Server};SERVER=..;DATABASE=..;UID=..;PWD=..;".  With a
    // null server the database argument is a ready piece of connection text
    // (a "DSN=name" entry, say) and goes in as it stands:
    // "Driver={SQL Server};<database>;UID=..;PWD=..;".  Every other value is
    // written with quoteValue.  A null value counts as empty.
    virtual Kov::String connectionText(const char* aServer, const char* aDatabase,
                                       const char* aUser, const char* aPassword) const;

    // The binding of a marker word (the text between two "?"), decided by
    // its first character and, for "c", by the length that getCharLength
    // reads from it.  False for a word that names no known type.
    virtual bool bindingFor(const Kov::String& aWord, MarkerBinding& aBinding) const;

    // True: whole-number columns are read as text and parsed; false: read
    // as a 32-bit signed integer.
    virtual bool readsWholeNumbersAsText() const;

    // True: an empty String parameter is sent as NULL; false: as "".
    virtual bool sendsEmptyTextAsNull() const;

    // True: a text run directly is sent as it stands, a "?" in it
    // included; only prepared texts carry parameter markers.  False: a
    // direct text's markers are parsed and bound.
    virtual bool sendsDirectTextAsItStands() const;

    // The largest value an unsigned marker ("?unsigned?") stores as it is:
    // 4294967295 (the whole 32-bit range; SQL Server's NUMERIC(10)
    // columns).  Larger ones are refused before they are sent.
    virtual unsigned long largestUnsigned() const;

    // aValue as a string literal that the database reads back as exactly
    // aValue: between single quotes, every single quote doubled.  SQL
    // Server reads a backslash right before a line break inside a string
    // constant as a line continuation and drops both; there the literal is
    // split after such a backslash and the break joined in as CHAR(13) /
    // CHAR(10): 'a\' + CHAR(13) + CHAR(10) + 'b', in parentheses.
    virtual Kov::String stringLiteral(const Kov::String& aValue) const;

    // A connection-text value that cannot break out of its attribute: a
    // value holding ";", "{" or "}", or with a blank at either end, goes
    // between braces with every "}" doubled; any other value as it is.
    static Kov::String quoteValue(const char* aValue);

    // The maximum length N of a "char[N]" marker word: the text between the
    // first "[" and the following "]" read as a number; 0 without brackets,
    // with empty brackets or when that text is no number.
    static int getCharLength(const Kov::String& aWord);
    // The binding of a "char[N]" word: VARCHAR(N) for N from 1 to
    // aLongestVarchar, otherwise a long text declared aLongTextSize long.
    static MarkerBinding textBinding(const Kov::String& aWord, int aLongestVarchar,
                                     SQLULEN aLongTextSize);
};

#endif
