// SqlRestrictingLink.cpp: the partner end of a restricting many-link.
#include <drivers/sqlsupport/SqlRestrictingLink.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Lists.h>
#include <db/Model.h>
#include <db/StoreNames.h>

namespace Kov {

// Gives a link only when the partner end of aRole is one and the association restricts removals. A
// partner end of many, or any other rule, gives nothing, as does an association the model does not
// know.
std::optional<SqlRestrictingLink> sqlRestrictingLink(Model* aModel, const String& anAssociation,
                                                     const String& aRole) {
    Association* association = aModel->getAssociation(anAssociation);
    if (association == nullptr) return std::nullopt;
    const String partnerRole = association->getAssociatedRole(aRole);
    if (association->getPluralityFor(partnerRole) != Association::One ||
        association->getConsistencyRule() != Association::Restricted) {
        return std::nullopt;
    }
    // Bracing for the vector leaves partnerTables empty until the loop below fills it from
    // getConcreteClasses. A partner class with no concrete class leaves it empty.
    SqlRestrictingLink link{partnerRole, StoreNames::oneLinkColumn(partnerRole, anAssociation),
                            {}};
    const PtrList<Class> partners = association->getClassFor(partnerRole)->getConcreteClasses();
    PtrListIterator<Class> each(partners);
    while (each.next()) link.partnerTables.push_back(each.value());
    return link;
}

}  // namespace Kov
