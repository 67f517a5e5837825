// SqlReservedWords.h: the words a database reserves, and how its SQL writes
// a name that is one.
//
// The database drivers write the model's names into their SQL as the model
// gives them, and compose further names from them (StoreNames.h).  A name
// that is a reserved word of the database (a class "Order", an attribute
// "Date", an association "User" on Oracle) would break every text that
// names it, so each driver writes every name through written(): a reserved
// word goes between the database's quotes, any other name stays as it is,
// so that the texts of a model without such names are those the stores
// have always had.  Each database quotes in its own way and as it folds
// unquoted names:
//   - Access and SQL Server between brackets, "[Order]"; both compare names
//     without regard to letter case, quoted or not;
//   - Oracle between double quotes and in capitals, "ORDER": Oracle folds
//     an unquoted name into capitals and takes a quoted one as written, so
//     the quoted name is the one an unquoted Order would be (and
//     Order_pkg, ORDER_PK, the data dictionary's 'ORDER' all agree).
// Words compare without regard to letter case.  Each driver keeps its
// database's documented reserved words as a table of its own
// (MsqlReservedWords, MsxsReservedWords, OraReservedWords).
//
// Thread-safety: a table is immutable once made; the accessors make theirs
// on first use (a function-local static).
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_RESERVED_WORDS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_RESERVED_WORDS_H

#include <db/String.h>

#include <initializer_list>
#include <set>
#include <string>

namespace Kov {

class SqlReservedWords {
public:
    // How the database quotes a name.
    enum class Quotes {
        Brackets,           // [Name]
        CapitalsInQuotes    // "NAME"
    };

    // aQuotes are the database's, someWords its reserved words, in any
    // letter case.
    SqlReservedWords(Quotes aQuotes, std::initializer_list<const char*> someWords);

    bool isReserved(const char* aName) const;
    // Every reserved word, in capitals.
    const std::set<std::string>& words() const { return myWords; }

    // aName as the database's SQL writes it (see above).
    String written(const String& aName) const;
    // An index's field list as the model declares it ("Plate, Doors",
    // "Filed DESC"), every field's name written; blanks around the commas
    // and an ASC or DESC after a name stay as they are.  The list has been
    // checked to be names separated by commas.
    String writtenFields(const String& someFields) const;

private:
    Quotes myQuotes;
    std::set<std::string> myWords;  // upper case
};

}  // namespace Kov

#endif
