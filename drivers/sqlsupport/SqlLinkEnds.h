// SqlLinkEnds.h: the one-link columns of a link, compared and set the same
// way by every SQL store.
//
// A link whose end is a one-member is kept in a column of that object's
// row: role + "_" + association, holding the partner's id (0 for none).
// The engine queues a link with an object whose end is one first (a, the
// holder) when there is one; in a one-to-one association its partner (p)
// holds a column too, so that the link reads the same from either end and
// a condition on either end finds it.  Such a column changes only through
// the links of a commit: an object's own change writes its values, not its
// links, which the program's copy may hold otherwise than the store (the
// program read the object again in a transaction that linked it, say).
// Each column is compared with what the transaction read and set in one
// statement, whose row count tells whether the row held it (DBDriver.h):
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
// write, minus one); when the holder's own action in the commit writes it
// (the engine says so with the link, DBDriver.h), that action checks and
// steps the version, and the link's statement leaves it:
//   UPDATE <A> SET <r>_<S> = ... WHERE KovObjectID = <a's id> AND <r>_<S> = ...
// When another program has linked either object elsewhere (or unlinked or
// removed it, or changed the holder) since it was read, no row changes and
// the link is refused naming the object and the link, so that the commit
// fails and the other program's link stays.
//
// A row the commit inserted (SqlCommitLedger.h) took its columns from the
// program's copy, nobody else having linked an object not yet stored; a
// link then compares the column with what the commit's earlier links left
// in it, and steps the version the engine stepped:
//   UPDATE <P> SET KovVersion = KovVersion + 1 WHERE KovObjectID = <p's id>
// Before the commit ends, an inserted row whose copy names another partner
// than its links left is set as the links say, which is what the engine
// tells the listeners (sqlSettleLinkEnds).  A link the commit made or took
// back already finds the columns as the commit left them: the repeat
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
#include <drivers/sqlsupport/SqlRefereeStore.h>

#include <db/String.h>

namespace Kov {

// Writes the ends of aLink (a's, whose end is one, and b's in a one-to-one
// association) as the link is made (aMaking) or taken back, and records it
// in aLedger; aWritten: a's own action in this commit writes its row (and
// steps its version).  Nothing for an end whose object this commit removes
// (its row goes with its own removal).  True when written or nothing was to
// be written; false when a row did not hold what the link expects, with
// aRefusal the text that names the object and the link (without the
// store's prefix).
bool sqlWriteLinkEnds(bool aMaking, const SqlLink& aLink, bool aWritten,
                      SqlCommitLedger& aLedger, SqlRefereeStore& aStore,
                      String& aRefusal);

// Before the commit: every one-link column of a row the commit inserted
// holds what the commit's links left in it; where the program's copy named
// another partner, the column is set again as the links say.  False, with
// aRefusal, when such a row is gone.
bool sqlSettleLinkEnds(const SqlCommitLedger& aLedger, SqlRefereeStore& aStore,
                       String& aRefusal);

}  // namespace Kov

#endif
