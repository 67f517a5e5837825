// SqlColumnHandler.cpp: one checked name per reported column.
#include <drivers/sqlsupport/SqlColumnHandler.h>

#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/StoreNames.h>

namespace Kov {

SqlColumnHandler::SqlColumnHandler(const char* aPrefix, const SqlReservedWords& aReserved,
                                   const char* aCode, const char* aContext)
    : myPrefix(aPrefix), myReserved(aReserved), myCode(aCode), myContext(aContext) {}

SqlColumnHandler::~SqlColumnHandler() = default;

String SqlColumnHandler::getColumns() const {
    // Each add() leaves ", " after its name, so the last one is dropped here: "t.a, t.b, " becomes
    // "t.a, t.b".
    return myColumns.replaceLast(", ", "");
}

void SqlColumnHandler::add(const String& aName) {
    // The bare name is checked before the prefix is put in front, because a prefixed name such as
    // "t.a" is not a plain identifier.
    requireSqlIdentifier(aName, myCode, myContext);
    myColumns += myPrefix + myReserved.written(aName) + ", ";
}

void SqlColumnHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                       OneAssociatedInstance*, Association::ConsistencyRule) {
    // The role is checked by itself first. add() then checks the composed role + "_" + association
    // column as a whole.
    requireSqlIdentifier(aRole, myCode, myContext);
    add(StoreNames::oneLinkColumn(aRole, anAssociation));
}

}  // namespace Kov
