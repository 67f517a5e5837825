// SqlLinkRefusals.h: the texts with which the database stores refuse a
// link or a removal at commit, naming the objects and the link.
//
// A store refuses a commit whose link or removal another program's commit
// has overtaken (DBDriver.h).  The refusal names what it is about, so that
// the program (and its user) can tell which objects to read again: an
// object as its class and id ("Desk 12"), a link as its association with
// each object and the role under which that object holds it ("the link
// Seating of Clerk 3 (desk) and Desk 12 (occupant)").  The texts are
// without the store's prefix ("MSACCESS DRIVER: "), which the driver puts
// before them.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_LINK_REFUSALS_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_LINK_REFUSALS_H

#include <db/String.h>

namespace Kov {

class Association;
class Instance;

// One link of a commit: a at aRole, b at bRole.
struct SqlLink {
    Instance* a;
    const String& aRole;
    Instance* b;
    const String& bRole;
    Association* association;
};

// "Desk 12".
String sqlNamed(Instance* anObject);
// "the link Seating of Clerk 3 (desk) and Desk 12 (occupant)".
String sqlNamed(const SqlLink& aLink);

// anObject's row no longer is what the program read (another program
// changed or removed it), so the link cannot be made (aLink) or taken back.
String sqlChangedLinkRefusal(Instance* anObject, const SqlLink& aLink, bool aMaking);
// anObject is no longer stored, so the link cannot be made or taken back.
String sqlGoneLinkRefusal(Instance* anObject, const SqlLink& aLink, bool aMaking);
// Earlier links of this very commit left anObject's column for aRole
// holding anotherID (0: nobody), which the link does not expect: the
// commit's own links do not follow one another.
String sqlUnsettledLinkRefusal(Instance* anObject, const String& aRole, unsigned long anotherID,
                               const SqlLink& aLink, bool aMaking);
// Another program made (aMaking) or took back the link since its objects
// were read.
String sqlOvertakenLinkRefusal(const SqlLink& aLink, bool aMaking);
// Stored links of a restricting association still name the object a
// commit removes.
String sqlRestrictedRefusal();
// Another program linked anObject to aPartner (class and id) in
// anAssociation, where anObject plays aRole, since anObject was read, so
// that it cannot be removed.
String sqlLinkedSinceRefusal(Instance* anObject, const String& aPartnerClass,
                             unsigned long aPartnerID, const String& anAssociation,
                             const String& aRole);

}  // namespace Kov

#endif
