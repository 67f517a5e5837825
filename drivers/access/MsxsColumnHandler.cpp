// MsxsColumnHandler.cpp: one name per column, in report order.
#include <drivers/access/MsxsColumnHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsxsColumnHandler::MsxsColumnHandler(const char* aPrefix) : myPrefix(aPrefix) {}

MsxsColumnHandler::~MsxsColumnHandler() = default;

String MsxsColumnHandler::getColumns() const {
    // Each add leaves ", " after its name, so the last separator is dropped here: adding "a" then
    // "b" with the prefix "t." gives "t.a, t.b".
    return myColumns.replaceLast(", ", "");
}

void MsxsColumnHandler::add(const String& aName) {
    requireSqlIdentifier(aName, "MSXSNAME", "MsxsColumnHandler");
    // Names go in the order add is called, each with the prefix before it.
    myColumns += myPrefix + aName + ", ";
}

void MsxsColumnHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                        OneAssociatedInstance*, Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, "MSXSNAME", "MsxsColumnHandler");
    // A one-link's column is named role + "_" + association; the role is checked alone, then add
    // checks the joined name.
    add(aRole + "_" + anAssociation);
}

}  // namespace Kov
