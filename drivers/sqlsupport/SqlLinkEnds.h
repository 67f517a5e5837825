// SqlLinkEnds.h: the one-link columns of a link, compared and set the same
// way by every SQL store.
//
// A link whose end is a one-member is kept in a column of that object's
// row: role + "_" + association, holding the partner's id (0 for none).
// The engine queues a link with an object whose end is one first (a, the
// holder) when there is one; in a one-to-one association its partner (p)
// holds a column too, so that the link reads the same from either end and
// a condition on either end finds it.  Each column is compared with what
// the transaction read and set in one statement, whose row count tells
// whether the row held it (DBDriver.h):
//   UPDATE <A> SET <r>_<S> = <p's id, or 0 to unlink>,
//       KovVersion = KovVersion + 1
//   WHERE KovObjectID = <a's id> AND <r>_<S> = <0 to link, p's id to unlink>
//   AND KovVersion = <a's version - 1>
//   UPDATE <P> SET <q>_<S> = <a's id, or 0 to unlink>,
//       KovVersion = KovVersion + 1
//   WHERE KovObjectID = <p's id> AND <q>_<S> = <0 to link, a's id to unlink>
// A and P are the tables of a's and p's own classes, r and q their roles, S
// the association (the column's name composed as StoreNames.h says, every
// name written as the store writes it).  The holder's write checks its version as well, as a
// change of the holder would (the version the engine stepped for this
// write, minus one).  The column gets what the link says, not what the
// program's member holds.  When another program has linked either object
// elsewhere (or unlinked or removed it, or changed the holder) since it was
// read, no row changes and the link is refused naming the object and the
// link, so that the commit fails and the other program's link stays.
//
// Two rows are written otherwise (SqlCommitLedger.h): a row the commit
// writes whole from the program's copy (inserted or updated by the
// object's own action so far, or to be written by it later: the engine
// says so with the link, DBDriver.h) gets its columns from that write,
// which checks its version; a link then steps the version the engine
// stepped, and writes nothing of a holder's row that its own action writes
// later:
//   UPDATE <P> SET KovVersion = KovVersion + 1 WHERE KovObjectID = <p's id>
// Such a row's columns come from the copy's members, which the engine keeps
// as its links say; where a member says otherwise at commit (the program
// read the object again in the transaction, say), the column is set again
// as the links say before the commit ends, since that is what the engine
// tells the listeners (sqlSettleLinkEnds).  And a link the commit made or
// took back already finds the columns as the commit left them: the repeat
// compares with that.
//
// The stored versions step with the copies in memory, which the engine
// steps for these writes (DBDriver.h), so that the two agree after the
// commit and a program holding an older copy cannot write its row back over
// the link; the driver itself steps nothing in memory, so that the
// engine's rollback, which takes back its own steps, leaves the objects at
// the versions they were read at.  When a one-end gets another partner the
// engine queues the removal of the former link first, whose unlink clears
// the former partner's column.
//
// What differs between the stores is only how a text runs and how it
// answers the rows it changed: the ODBC drivers run it as it is and read
// the row count, Oracle wraps it in a block that returns SQL%ROWCOUNT.
//
// Thread-safety: runs on the thread of the driver that calls it.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_LINK_ENDS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_LINK_ENDS_H

#include <drivers/sqlsupport/SqlCommitLedger.h>

#include <db/String.h>

#include <functional>

namespace Kov {

// What a store plugs into the writes.
struct SqlLinkEndStore {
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

// Writes the holder's end (a's, whose end is one) of aLink as the link is
// made (aMaking) or taken back; nothing when a's own action in this commit
// writes its row (aWritten, which the ledger notes), only a's version step
// when that action wrote it already.  True when written or
// nothing was to be written; false when no row changed, with aRefusal the
// text that names the holder and the link (without the store's prefix).
bool sqlWriteHolderEnd(bool aMaking, const SqlLink& aLink, bool aWritten,
                       SqlCommitLedger& aLedger, const SqlLinkEndStore& aStore,
                       String& aRefusal);

// Writes the partner's end (b's) of a one-to-one link: nothing for an
// association with a many end, or for a partner this transaction removes
// (its row goes with its removal later in the commit).  As above.
bool sqlWritePartnerEnd(bool aMaking, const SqlLink& aLink, SqlCommitLedger& aLedger,
                        const SqlLinkEndStore& aStore, String& aRefusal);

// Before the commit: every one-link column of a row the commit wrote whole
// from the program's copy holds what the commit's links left in it.  A
// copy whose member names another partner (the program read the object
// again in the transaction, say) had its row written so; the column is set
// again as the links say, which is what the engine tells the listeners.
// False, with aRefusal, when such a row is gone.
bool sqlSettleLinkEnds(const SqlCommitLedger& aLedger, const SqlLinkEndStore& aStore,
                       String& aRefusal);

}  // namespace Kov

#endif
