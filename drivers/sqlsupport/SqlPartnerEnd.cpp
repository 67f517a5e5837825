// SqlPartnerEnd.cpp: the partner's column of a one-to-one link.
#include <drivers/sqlsupport/SqlPartnerEnd.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>

namespace Kov {

bool sqlKeepsPartnerEnd(Association* anAssociation, const String& aRole,
                        const String& aPartnerRole) {
    return anAssociation->getPluralityFor(aRole) == Association::One &&
           anAssociation->getPluralityFor(aPartnerRole) == Association::One;
}

String sqlPartnerEndText(bool aLink, Instance* a, Instance* aPartner, const String& aPartnerRole,
                         Association* anAssociation, const char* aCode, const char* aContext) {
    const String& table = aPartner->getClass()->getName();
    for (const String* name : {&table, &aPartnerRole, &anAssociation->getName()}) {
        requireSqlIdentifier(*name, aCode, aContext);
    }
    const String column = aPartnerRole + "_" + anAssociation->getName();
    const String id(a->getObjectID());
    const String head = "UPDATE " + table + " SET " + column + " = ";
    const String where = ", kovversion = kovversion + 1 WHERE kovobjectid = " +
                         String(aPartner->getObjectID());
    if (aLink) return head + id + where;
    return head + "0" + where + " AND " + column + " = " + id;
}

}  // namespace Kov
