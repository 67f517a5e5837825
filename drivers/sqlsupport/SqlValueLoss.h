// SqlValueLoss.h: the type check of an upgrade: which stored values a
// column's new type cannot keep.
//
// Where a column that both layouts share changes its type, a stored value
// survives only when the new type keeps it exactly:
//   - a number into a whole number: no fraction, within the new range (an
//     int -2147483648..2147483647, an unsigned 0..4294967295);
//   - a number into a bool: 0 or 1;
//   - a number into a float: unchanged as a float (the store's own test);
//   - a number into a double, a float into a double: always;
//   - a text into a shorter text: at most the new length;
//   - a time, a binary value: only into their own kind;
//   - a value of one family into another (a number into a text, a text
//     into a date ...): never; only NULLs pass.
// A whole-number attribute is checked against its range also when its
// column type stays (an int and an unsigned share one column type), unless
// the stored type holds nothing beyond that range.  KovObjectID,
// KovVersion and link columns are the driver's own and are not checked.
//
// Thread-safety: pure functions, but for the statements the store runs.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_VALUE_LOSS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_VALUE_LOSS_H

#include <drivers/sqlsupport/SqlTableCopy.h>
#include <drivers/sqlsupport/SqlTableReplacement.h>

#include <db/String.h>

#include <vector>

namespace Kov {

// The condition under which a row's value in aFrom cannot be kept as aTo
// (written with aStore's tests); empty when every value can.
String sqlLossCondition(const SqlTableStore& aStore, const SqlStoredColumn& aFrom,
                        const SqlNewColumn& aTo);

// Counts, with one statement, the rows of aLayout's stored table whose
// values the new layout cannot keep; with any, the text that refuses the
// upgrade, naming the first such column, an object and its value, and the
// rule it breaks (a value the new type can not keep, or a change of the
// family of types) (empty when every value survives).  Runs nothing when no shared column needs a
// check.  The statements' failures are thrown as the store throws them.
String sqlLossRefusal(SqlTableStore& aStore, const SqlTableLayout& aLayout,
                      const std::vector<SqlStoredColumn>& someStored);
// The same, refusing the upgrade through aStore.
void sqlRefuseLosses(SqlTableStore& aStore, const SqlTableLayout& aLayout,
                     const std::vector<SqlStoredColumn>& someStored);

// A stored value as a refusal shows it: a number in its shortest text, a
// text between double quotes (at most 40 characters, "..." after a longer
// one).
String sqlExampleOf(double aValue, bool aSingle);
String sqlExampleOf(const String& aText);

}  // namespace Kov

#endif
