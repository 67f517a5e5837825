// SqlReservedWords.h: the words a database reserves, which the model's
// names must not be.
//
// The database drivers write the model's names into their SQL unquoted
// (SqlNames.h): a table, column or index named like a reserved word (a Blob
// attribute "Plan" on SQL Server, "Number" on Access, "LEVEL" on Oracle)
// would break every text that names it, at the server, long after the
// class was created.  Each driver keeps its database's documented reserved
// words as a table of its own (MsqlReservedWords, MsxsReservedWords,
// OraReservedWords) and refuses such a name when the class's storage is
// made, naming the word and the store.  Only the names the texts write
// count: a role or an association that stands only inside a column's or an
// index's name (role + "_" + association) may be any word.  Words compare
// without regard to letter case, as the databases read unquoted names.
//
// Thread-safety: a table is immutable once made; the accessors make theirs
// on first use (a function-local static).
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_RESERVED_WORDS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_RESERVED_WORDS_H

#include <initializer_list>
#include <set>
#include <string>

namespace Kov {

class SqlReservedWords {
public:
    // aStore names the database in messages ("SQL Server"); someWords are
    // its reserved words, in any letter case.
    SqlReservedWords(const char* aStore, std::initializer_list<const char*> someWords);

    bool isReserved(const char* aName) const;
    // Why aName cannot be used: "The name 'Plan' is a reserved word of SQL
    // Server ..."; empty when it can.
    std::string refusal(const char* aName) const;

private:
    const char* myStore;
    std::set<std::string> myWords;  // upper case
};

// Raises an error (severity error, aCode, aContext, the refusal text) when
// aName is one of someWords.  As requireSqlIdentifier, the error ends the
// operation also when an installed handler returns.
void requireUnreservedName(const SqlReservedWords& someWords, const char* aName,
                           const char* aCode, const char* aContext);

}  // namespace Kov

#endif
