// SqlPartnerEnd.cpp: the partner's column of a one-to-one link.
#include <drivers/sqlsupport/SqlPartnerEnd.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/StoreNames.h>

namespace Kov {

namespace {

// The table is that of the partner's own class. For example, making a link from a with id 7 to p
// with id 9 sets the column to 7 where it reads 0; a repeat compares it with 7 instead.
String partnerEndText(bool aMaking, const SqlLink& aLink, const SqlCommitLedger& aLedger,
                      const SqlPartnerEndStore& aStore) {
    Instance* partner = aLink.b;
    const String& className = partner->getClass()->getName();
    aStore.requireName(className, "class");
    const String table = aStore.written(className);
    const String step = "UPDATE " + table + " SET ";
    const String where = "KovVersion = KovVersion + 1 WHERE KovObjectID = " +
                         String(partner->getObjectID());
    // A partner written whole gets its column from that write, so only its version steps. On this
    // path the role and association names are never checked.
    if (aLedger.isWrittenWhole(partner->getObjectID())) return step + where;
    aStore.requireName(aLink.bRole, "role");
    aStore.requireName(aLink.association->getName(), "association");
    const String column =
        aStore.written(StoreNames::oneLinkColumn(aLink.bRole, aLink.association->getName()));
    const String id(aLink.a->getObjectID());
    const String set = aMaking ? id : String("0");
    // A repeat finds what the commit set; otherwise what the transaction
    // read: no partner to link, a to unlink.
    const String expected =
        aLedger.didAlready(aLink, aMaking) ? set : (aMaking ? String("0") : id);
    return step + column + " = " + set + ", " + where + " AND " + column + " = " + expected;
}

}  // namespace

// The one-to-one test and the removed partner return before any text is built or run.
bool sqlWritePartnerEnd(bool aMaking, const SqlLink& aLink, const SqlCommitLedger& aLedger,
                        const SqlPartnerEndStore& aStore, String& aRefusal) {
    Association* association = aLink.association;
    if (association->getPluralityFor(aLink.aRole) != Association::One ||
        association->getPluralityFor(aLink.bRole) != Association::One) {
        return true;
    }
    if (aLink.b->isRemoved()) return true;
    // Zero rows and more than one row are both refused.
    if (aStore.rowsChanged(partnerEndText(aMaking, aLink, aLedger, aStore)) == 1) return true;
    aRefusal = sqlChangedLinkRefusal(aLink.b, aLink, aMaking);
    return false;
}

}  // namespace Kov
