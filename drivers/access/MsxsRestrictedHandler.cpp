// MsxsRestrictedHandler.cpp: one IN test per partner class that holds a
// restricting one-link to the object.
#include <drivers/access/MsxsRestrictedHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Model.h>


namespace Kov {

MsxsRestrictedHandler::MsxsRestrictedHandler(Model* aModel)
    : myCondition(), myRestricted(false), myModel(aModel) {}

MsxsRestrictedHandler::~MsxsRestrictedHandler() = default;

String MsxsRestrictedHandler::getCondition() const {
    return myCondition.replaceLast(" OR ", "");
}

void MsxsRestrictedHandler::handleManyAssociated(const String& anAssociation, const String& aRole,
                                                 ManyAssociatedInstances*) {
    Association* association = myModel->getAssociation(anAssociation);
    if (association == nullptr) return;
    const String partnerRole = association->getAssociatedRole(aRole);
    if (association->getPluralityFor(partnerRole) != Association::One ||
        association->getConsistencyRule() != Association::Restricted) {
        return;
    }
    requireSqlIdentifier(partnerRole, "MSXSNAME", "MsxsRestrictedHandler");
    requireSqlIdentifier(anAssociation, "MSXSNAME", "MsxsRestrictedHandler");
    const PtrList<Class> partners = association->getClassFor(partnerRole)->getConcreteClasses();
    PtrListIterator<Class> classes(partners);
    while (classes.next()) {
        requireSqlIdentifier(classes.value()->getName(), "MSXSNAME", "MsxsRestrictedHandler");
        myCondition += "kovobjectid IN (SELECT " + partnerRole + "_" + anAssociation + " FROM " +
                       classes.value()->getName() + ") OR ";
        myRestricted = true;
    }
}

}  // namespace Kov
