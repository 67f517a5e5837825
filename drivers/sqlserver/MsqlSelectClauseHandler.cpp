// MsqlSelectClauseHandler.cpp: one "t.<column>, " per reported field.
#include <drivers/sqlserver/MsqlSelectClauseHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsqlSelectClauseHandler::~MsqlSelectClauseHandler() = default;

String MsqlSelectClauseHandler::getSelectList() const { return mySelectList.replaceLast(",", ""); }

void MsqlSelectClauseHandler::addColumn(const String& aName) {
    requireSqlIdentifier(aName, "BADNAME", "MsqlSelectClauseHandler");
    mySelectList += "t." + aName + ", ";
}

void MsqlSelectClauseHandler::handleULong(const String& aName, unsigned long&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleLong(const String& aName, long&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleString(const String& aName, String&, int) { addColumn(aName); }
void MsqlSelectClauseHandler::handleInt(const String& aName, int&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleUInt(const String& aName, unsigned int&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleBool(const String& aName, bool&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleFloat(const String& aName, float&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleDouble(const String& aName, double&) { addColumn(aName); }
void MsqlSelectClauseHandler::handleTimestamp(const String& aName, Timestamp&) {
    addColumn(aName);
}
void MsqlSelectClauseHandler::handleBlob(const String& aName, Blob&) { addColumn(aName); }

void MsqlSelectClauseHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                                  OneAssociatedInstance*,
                                                  Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, "BADNAME", "MsqlSelectClauseHandler");
    addColumn(aRole + "_" + anAssociation);
}

void MsqlSelectClauseHandler::handleManyAssociated(const String&, const String&,
                                                   ManyAssociatedInstances*) {}

}  // namespace Kov
