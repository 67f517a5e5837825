// SqlPartnerEnd.cpp: the partner's column of a one-to-one link.
#include <drivers/sqlsupport/SqlPartnerEnd.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>

namespace Kov {

namespace {

// "Desk 12": an object as the refusal names it.
String named(Instance* anInstance) {
    return anInstance->getClass()->getName() + " " + String(anInstance->getObjectID());
}

String partnerEndText(bool aLink, Instance* a, Instance* aPartner, const String& aPartnerRole,
                      Association* anAssociation, const SqlPartnerEndStore& aStore) {
    const String& table = aPartner->getClass()->getName();
    aStore.requireName(table, "class");
    aStore.requireName(aPartnerRole, "role");
    aStore.requireName(anAssociation->getName(), "association");
    const String column = aPartnerRole + "_" + anAssociation->getName();
    const String id(a->getObjectID());
    return "UPDATE " + table + " SET " + column + " = " + (aLink ? id : String("0")) +
           ", KovVersion = KovVersion + 1 WHERE KovObjectID = " +
           String(aPartner->getObjectID()) + " AND (" + column + " = 0 OR " + column + " = " +
           id + " OR KovVersion = " + String(aPartner->getVersion() - 1) + ")";
}

}  // namespace

bool sqlWritePartnerEnd(bool aLink, Instance* a, const String& aRole, Instance* aPartner,
                        const String& aPartnerRole, Association* anAssociation,
                        const SqlPartnerEndStore& aStore, String& aRefusal) {
    if (anAssociation->getPluralityFor(aRole) != Association::One ||
        anAssociation->getPluralityFor(aPartnerRole) != Association::One) {
        return true;
    }
    if (aPartner->isRemoved()) return true;
    const long changed =
        aStore.rowsChanged(partnerEndText(aLink, a, aPartner, aPartnerRole, anAssociation, aStore));
    if (changed == 1) return true;
    aRefusal = "Someone else has changed or removed " + named(aPartner) +
               " since you have read it, so " + named(a) + " can not be " +
               (aLink ? "linked to it" : "unlinked from it") + ". The transaction will be aborted";
    return false;
}

}  // namespace Kov
