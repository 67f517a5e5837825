// SqlPartnerEnd.h: the partner's column of a one-to-one link.
//
// A link of an association whose two ends are both one-members is kept in
// both partners' rows: each class's table has the column role + "_" +
// association, holding the other object's id (0 for none).  The engine
// queues such a link with the object whose member changed first (a) and
// its partner second (p); the driver writes a's row through its own
// update, with a's version check, and p's column with the text here, so
// that the link reads the same from either end and a condition on either
// end finds it:
//   link:    UPDATE <P> SET <r>_<A> = <a's id>, kovversion = kovversion + 1
//            WHERE kovobjectid = <p's id>
//   unlink:  UPDATE <P> SET <r>_<A> = 0, kovversion = kovversion + 1
//            WHERE kovobjectid = <p's id> AND <r>_<A> = <a's id>
// P is the table of p's own class, r p's role, A the association.  The
// stored version of p steps, so that a program holding an older copy of p
// cannot write its old link back over the new one; an unlink changes only
// a row that still names a.  When a one-end gets another partner the
// engine queues the removal of the former link first, whose unlink clears
// the former partner's column.
//
// Thread-safety: pure functions, but for a refused name, reported through
// Exception::handle (requireSqlIdentifier).
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_PARTNER_END_H

#include <db/String.h>

namespace Kov {

class Association;
class Instance;

// Whether a link queued as (a at aRole, its partner at aPartnerRole) of
// anAssociation keeps a column in the partner's row too: both ends are
// one-members.
bool sqlKeepsPartnerEnd(Association* anAssociation, const String& aRole,
                        const String& aPartnerRole);

// The text that links (aLink) or unlinks a's partner aPartner, whose end
// is aPartnerRole (see above).  The class, role and association names are
// checked to be plain identifiers first (requireSqlIdentifier with aCode
// and aContext).
String sqlPartnerEndText(bool aLink, Instance* a, Instance* aPartner, const String& aPartnerRole,
                         Association* anAssociation, const char* aCode, const char* aContext);

}  // namespace Kov

#endif
