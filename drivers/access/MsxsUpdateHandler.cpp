// MsxsUpdateHandler.cpp: "<column> = <marker>" per column, in report order.
#include <drivers/access/MsxsUpdateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsxsUpdateHandler::MsxsUpdateHandler() = default;

MsxsUpdateHandler::~MsxsUpdateHandler() = default;

String MsxsUpdateHandler::getAssignments() const {
    return myAssignments.replaceLast(", ", "");
}

void MsxsUpdateHandler::assign(const String& aName, const String& anAssignment) {
    requireSqlIdentifier(aName, "MSXSNAME", "MsxsUpdateHandler");
    myAssignments += aName + anAssignment + ", ";
}

void MsxsUpdateHandler::handleULong(const String& aName, unsigned long&) {
    assign(aName, " = ?unsigned?");
}

void MsxsUpdateHandler::handleLong(const String& aName, long&) {
    assign(aName, " = ?int?");
}

void MsxsUpdateHandler::handleString(const String& aName, String&, int aMaxLength) {
    assign(aName, "= ?char[" + String(aMaxLength) + "]?");
}

void MsxsUpdateHandler::handleInt(const String& aName, int&) {
    assign(aName, " = ?int?");
}

void MsxsUpdateHandler::handleUInt(const String& aName, unsigned int&) {
    assign(aName, " = ?unsigned?");
}

void MsxsUpdateHandler::handleBool(const String& aName, bool&) {
    assign(aName, " = ?bool?");
}

void MsxsUpdateHandler::handleFloat(const String& aName, float&) {
    assign(aName, " = ?float?");
}

void MsxsUpdateHandler::handleDouble(const String& aName, double&) {
    assign(aName, " = ?double?");
}

void MsxsUpdateHandler::handleTimestamp(const String& aName, Timestamp&) {
    assign(aName, " = ?timestamp?");
}

void MsxsUpdateHandler::handleBlob(const String& aName, Blob&) {
    assign(aName, " = ?void?");
}

void MsxsUpdateHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                            OneAssociatedInstance*,
                                            Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, "MSXSNAME", "MsxsUpdateHandler");
    assign(aRole + "_" + anAssociation, " = ?unsigned?");
}

void MsxsUpdateHandler::handleManyAssociated(const String&, const String&,
                                             ManyAssociatedInstances*) {}

}  // namespace Kov
