// SqlTableCopy.h: the columns of a table in the layout a class declares
// and in the layout a store keeps, and the statement that carries a
// table's rows from the one into the other, for schema upgrades that keep
// the stored data.
//
// The copy takes every column that both layouts have, matched by name
// without regard to letter case (the databases fold or compare names that
// way); a column that only the new layout has gets its empty value, the
// literal that the driver gives for it (0, NULL, the current time ...); a
// column that only the old layout has is left behind.  A shared column
// whose values change their family (a number becomes a text, a text a
// date ...) is not carried: the upgrade refuses such a column while it
// holds a value (SqlValueLoss.h), so its rows get the empty value.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_COPY_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_COPY_H

#include <db/String.h>

#include <vector>

namespace Kov {

class SqlReservedWords;

// What a column's values are, as far as an upgrade asks.
enum class SqlValueKind {
    Whole,   // whole numbers (and object ids, links)
    Flag,    // bool
    Single,  // float
    Real,    // double
    Time,    // Timestamp
    Binary,  // Blob
    Text,    // String
    Other    // a type the store keeps that none of the above is
};

// The values a column holds.
struct SqlValueType {
    SqlValueKind kind = SqlValueKind::Other;
    // Whole and Flag: the smallest and largest value it holds.
    long long lowest = 0;
    long long highest = 0;
    // Text: the most characters it holds; 0 for unbounded.
    int maxLength = 0;
};

// A column of the new layout.
struct SqlNewColumn {
    String name;
    // The literal a row gets when the old layout has no such column.
    String emptyValue;
    // What it holds, and the attribute's type as a message names it ("int",
    // "String(10)"); the type name is empty for a column that is no
    // attribute (KovObjectID, KovVersion, a link), whose values the driver
    // writes itself.
    SqlValueType type;
    String typeName;
};

// A column of a stored table, as the store's catalogue describes it.
struct SqlStoredColumn {
    String name;
    SqlValueType type;
};

// The value type of a whole-number attribute, signed or not: the stores
// keep integers in 32 bits.
SqlValueType sqlWholeType(bool aSigned);
// Whole numbers (or, with aKind Flag, bools) from aLowest to aHighest.
SqlValueType sqlWholeRange(long long aLowest, long long aHighest,
                           SqlValueKind aKind = SqlValueKind::Whole);
// Whole numbers of at most aDigits decimal digits (a NUMERIC(p) column);
// any whole number for 0 or more than 18 digits.
SqlValueType sqlDecimalWholeType(int aDigits);
// The value type of a text of at most aMaxLength characters (0: any).
SqlValueType sqlTextType(int aMaxLength);

// Whether a column's values stay within one family when they move from
// aFrom to aTo: numbers (Whole, Flag, Single, Real) among themselves,
// texts, times and binary values each among their own; a type the store
// keeps that the driver does not know counts as any.
bool sqlSameFamily(const SqlValueType& aFrom, const SqlValueType& aTo);

// "INSERT INTO <target>(<c1>, <c2>, ...) SELECT <c1 or its empty value>,
// ... FROM <source>", the columns in the new layout's order, every name
// written as aReserved says; a column of someStored is carried when its
// values stay in their family.
String sqlCopyStatement(const String& aSource, const String& aTarget,
                        const std::vector<SqlNewColumn>& aNewColumns,
                        const std::vector<SqlStoredColumn>& someStored,
                        const SqlReservedWords& aReserved);

// Whether the rows of a table of someStored can be carried into the
// layout of aNewColumns: every new column without an empty value (the two
// columns of a link table) is among the old ones.
bool sqlRowsCopyable(const std::vector<SqlNewColumn>& aNewColumns,
                     const std::vector<SqlStoredColumn>& someStored);

// The stored column of that name, letter case aside; null when none.
const SqlStoredColumn* sqlStoredColumn(const std::vector<SqlStoredColumn>& someStored,
                                       const String& aName);

}  // namespace Kov

#endif
