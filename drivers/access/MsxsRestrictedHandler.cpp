// MsxsRestrictedHandler.cpp: one IN test per partner class that holds a
// restricting one-link to the object.
#include <drivers/access/MsxsRestrictedHandler.h>

#include <drivers/access/MsxsReservedWords.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRestrictingLink.h>

#include <db/Class.h>

namespace Kov {

MsxsRestrictedHandler::MsxsRestrictedHandler(Model* aModel)
    : myCondition(), myRestricted(false), myModel(aModel) {}

MsxsRestrictedHandler::~MsxsRestrictedHandler() = default;

// Each test ends in " OR ", so the last such separator is dropped. "a OR b OR " becomes "a OR b".
String MsxsRestrictedHandler::getCondition() const {
    return myCondition.replaceLast(" OR ", "");
}

void MsxsRestrictedHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                             ManyAssociatedInstances*) {
    // A link that sqlRestrictingLink does not report as restricting adds nothing and leaves
    // myRestricted as it was.
    const auto link = sqlRestrictingLink(myModel, anAssociation, aRole);
    if (!link) return;
    requireSqlIdentifier(link->partnerRole, "MSXSNAME", "MsxsRestrictedHandler");
    requireSqlIdentifier(anAssociation, "MSXSNAME", "MsxsRestrictedHandler");
    // Each concrete partner table gets its own test. The column and table names go through
    // msxsReservedWords, so a reserved name is written between brackets.
    for (Class* partner : link->partnerTables) {
        requireSqlIdentifier(partner->getName(), "MSXSNAME", "MsxsRestrictedHandler");
        const SqlReservedWords& words = msxsReservedWords();
        myCondition += "kovobjectid IN (SELECT " + words.written(link->column) + " FROM " +
                       words.written(partner->getName()) + ") OR ";
        // Set only once a test has been added, so isRestricted is true exactly when getCondition
        // has text.
        myRestricted = true;
    }
}

}  // namespace Kov
