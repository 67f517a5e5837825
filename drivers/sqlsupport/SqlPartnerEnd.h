// SqlPartnerEnd.h: the partner's column of a one-to-one link, written the
// same way by every SQL store.
//
// A link of an association whose two ends are both one-members is kept in
// both partners' rows: each class's table has the column role + "_" +
// association, holding the other object's id (0 for none).  The engine
// queues such a link with the object whose member changed first (a) and
// its partner second (p); the driver writes a's row through its own
// update, with a's version check, and p's column with the text here, so
// that the link reads the same from either end and a condition on either
// end finds it.  The column is compared with what the transaction read and
// set in one statement:
//   UPDATE <P> SET <r>_<A> = <a's id, or 0 to unlink>,
//       KovVersion = KovVersion + 1
//   WHERE KovObjectID = <p's id> AND <r>_<A> = <0 to link, a's id to unlink>
// P is the table of p's own class, r p's role, A the association (the
// column's name composed as StoreNames.h says, every name written as the
// store writes it).  When
// another program has linked p elsewhere (or unlinked or removed it) since
// it was read, no row changes and the link is refused naming both objects,
// so that the commit fails and the other program's link stays.
//
// Two rows are written otherwise (SqlCommitLedger.h): a p whose row the
// commit writes whole from the program's copy gets its column from that
// write, which checks p's version; the link only steps p's version:
//   UPDATE <P> SET KovVersion = KovVersion + 1 WHERE KovObjectID = <p's id>
// And a link the commit made or took back already finds p's column as the
// commit left it: the repeat compares with that.
//
// The stored version of p steps with the copy in memory, which the engine
// steps for this write (DBDriver.h), so that the two agree after the commit
// and a program holding an older copy of p cannot write its row back over
// the link; the driver itself steps nothing in memory, so that the
// engine's rollback, which takes back its own steps, leaves p at the
// version it was read at.  When a one-end gets another partner the engine
// queues the removal of the former link first, whose unlink clears the
// former partner's column.
//
// What differs between the stores is only how the text runs and how it
// answers the rows it changed: the ODBC drivers run it as it is and read
// the row count, Oracle wraps it in a block that returns SQL%ROWCOUNT.
//
// Thread-safety: runs on the thread of the driver that calls it.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H

#include <drivers/sqlsupport/SqlCommitLedger.h>

#include <db/String.h>

#include <functional>

namespace Kov {

class Association;
class Instance;

// What a store plugs into the partner write.
struct SqlPartnerEndStore {
    // Refuses a name the store cannot take (by throwing, or through
    // Exception::handle) before it goes into the text; aWhat says which
    // name it is: "class", "role" or "association".
    std::function<void(const String& aName, const char* aWhat)> requireName;
    // Runs the text on the store's connection and answers how many rows it
    // changed; failures are thrown.
    std::function<long(const String& aText)> rowsChanged;
    // A name as the store's SQL writes it (a reserved word quoted,
    // SqlReservedWords.h).
    std::function<String(const String& aName)> written;
};

// Writes the partner's end (b's) of a one-to-one link queued as aLink, as
// the link is made (aMaking) or taken back: nothing for an association
// with a many end, or for a partner this transaction removes (its row goes
// with its removal later in the commit).  True when written or nothing was
// to be written; false when no row changed, with aRefusal the text that
// names the partner and the link (without the store's prefix).
bool sqlWritePartnerEnd(bool aMaking, const SqlLink& aLink, const SqlCommitLedger& aLedger,
                        const SqlPartnerEndStore& aStore, String& aRefusal);

}  // namespace Kov

#endif
