// MsqlSelectClauseHandler.cpp: one "t.<column>, " per reported field.
#include <drivers/sqlserver/MsqlSelectClauseHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsqlSelectClauseHandler::~MsqlSelectClauseHandler() = default;

// Only the last comma goes and the blank after it stays, so "t.KovObjectID, t.KovVersion, "
// becomes "t.KovObjectID, t.KovVersion ".
String MsqlSelectClauseHandler::getSelectList() const { return mySelectList.replaceLast(",", ""); }

void MsqlSelectClauseHandler::addColumn(const String& aName) {
    // The name goes into the text unquoted after the alias, so it is checked first.
    requireSqlIdentifier(aName, "BADNAME", "MsqlSelectClauseHandler");
    mySelectList += "t." + aName + ", ";
}

void MsqlSelectClauseHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                              OneAssociatedInstance*,
                                              Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, "BADNAME", "MsqlSelectClauseHandler");
    // The role "owner" with the association "Ownership" adds "t.owner_Ownership, ".
    addColumn(aRole + "_" + anAssociation);
}

}  // namespace Kov
