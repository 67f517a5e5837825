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
// end finds it:
//   UPDATE <P> SET <r>_<A> = <a's id, or 0 to unlink>,
//       KovVersion = KovVersion + 1
//   WHERE KovObjectID = <p's id>
//   AND (<r>_<A> = 0 OR <r>_<A> = <a's id> OR KovVersion = <p's version - 1>)
// P is the table of p's own class, r p's role, A the association.  The
// engine has stepped p's version in memory for this write already, as it
// steps a's for a's own (DBDriver.h); the version before that step is the
// one this program held.  The write is conditional on what this program
// read: p still names nobody or a, or p is still the version this program
// holds (which is also how p's own write earlier in the same commit leaves
// it).  Otherwise another program has linked p elsewhere since it was
// read; no row changes, and the write is refused naming both objects, so
// that the commit fails and the other program's link stays.  The stored
// version of p steps with the copy in memory, so that a program holding an
// older copy of p cannot write its old link back over the new one; the
// driver itself steps nothing in memory, so that the engine's rollback,
// which takes back its own steps, leaves p at the version it was read at.
// When a one-end gets another partner the engine queues the removal of the
// former link first, whose unlink clears the former partner's column.
//
// What differs between the stores is only how the text runs and how it
// answers the rows it changed: the ODBC drivers run it as it is and read
// the row count, Oracle wraps it in a block that returns SQL%ROWCOUNT.
//
// Thread-safety: runs on the thread of the driver that calls it.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H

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
};

// Writes the partner's end of a one-to-one link queued as (a at aRole,
// aPartner at aPartnerRole) for a link (aLink) or an unlink: nothing for
// an association with a many end, or for a partner this transaction
// removes (its row goes with its removal later in the commit).  True when
// written or nothing was to be written; false when no row changed, with
// aRefusal the text that names both objects (without the store's prefix).
bool sqlWritePartnerEnd(bool aLink, Instance* a, const String& aRole, Instance* aPartner,
                        const String& aPartnerRole, Association* anAssociation,
                        const SqlPartnerEndStore& aStore, String& aRefusal);

}  // namespace Kov

#endif
