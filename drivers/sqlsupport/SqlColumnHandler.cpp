// SqlColumnHandler.cpp: one checked name per reported column.
#include <drivers/sqlsupport/SqlColumnHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

SqlColumnHandler::SqlColumnHandler(const char* aPrefix, const char* aCode, const char* aContext)
    : myPrefix(aPrefix), myCode(aCode), myContext(aContext) {}

SqlColumnHandler::~SqlColumnHandler() = default;

String SqlColumnHandler::getColumns() const {
    return myColumns.replaceLast(", ", "");
}

void SqlColumnHandler::add(const String& aName) {
    requireSqlIdentifier(aName, myCode, myContext);
    myColumns += myPrefix + aName + ", ";
}

void SqlColumnHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                       OneAssociatedInstance*, Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, myCode, myContext);
    add(aRole + "_" + anAssociation);
}

}  // namespace Kov
