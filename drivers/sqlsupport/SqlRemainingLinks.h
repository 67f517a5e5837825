// SqlRemainingLinks.h: the links a database store still holds of an object
// whose row a commit removed.
//
// A removal takes the object's row, and with it the one-link columns in
// it.  The object's other links live in other rows: in the one-link
// columns of the partner classes' tables where the partner end of one of
// its many-link members is one, in the rows of the association's link
// table where it is many.  After the transaction's own unlinks, earlier in
// the commit, none of them may be left (DBDriver.h): one that is was made
// by another program since the object was read, or never read.  The store
// deletes the row first and looks for a link left only then: a program
// linking the object meanwhile must find (and so lock) its row first, so it
// either committed before the deletion, whose link the search finds, or
// waits for the deletion's transaction and finds the row gone.  A link
// found refuses the commit, the deletion with it.  The searches, per
// many-link member (association A, role r, partner role p):
//   SELECT KovObjectID FROM <D> WHERE <p>_<A> = <id>
//       for each concrete class D at the partner end, whose end is one;
//   SELECT <p>_<class at p> FROM <A> WHERE <r>_<class at r> = <id>
//       where the partner end is many (the link table).
//
// Thread-safety: runs on the thread of the driver that calls it.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_REMAINING_LINKS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_REMAINING_LINKS_H

#include <drivers/sqlsupport/SqlRefereeStore.h>

#include <db/String.h>

namespace Kov {

class Instance;

// What the search found.
struct SqlRemainingLink {
    bool found = false;
    // Under a restricting association the store refuses with the
    // restricted text (StatusRestricted); otherwise with a text
    // (StatusChanged) that names the object, the partner and the
    // association; either without the store's prefix.
    bool restricted = false;
    String refusal;
};

// Searches for a link the store still holds of anObject, whose row is gone.
SqlRemainingLink sqlFindRemainingLink(Instance* anObject, SqlRefereeStore& aStore);

}  // namespace Kov

#endif
