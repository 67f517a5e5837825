// MsxsColumnHandler.cpp: one name per column, in report order.
#include <drivers/access/MsxsColumnHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

namespace Kov {

MsxsColumnHandler::MsxsColumnHandler(const char* aPrefix) : myPrefix(aPrefix) {}

MsxsColumnHandler::~MsxsColumnHandler() = default;

String MsxsColumnHandler::getColumns() const {
    return myColumns.replaceLast(", ", "");
}

void MsxsColumnHandler::add(const String& aName) {
    requireSqlIdentifier(aName, "MSXSNAME", "MsxsColumnHandler");
    myColumns += myPrefix + aName + ", ";
}

void MsxsColumnHandler::handleULong(const String& aName, unsigned long&) { add(aName); }
void MsxsColumnHandler::handleLong(const String& aName, long&) { add(aName); }
void MsxsColumnHandler::handleString(const String& aName, String&, int) { add(aName); }
void MsxsColumnHandler::handleInt(const String& aName, int&) { add(aName); }
void MsxsColumnHandler::handleUInt(const String& aName, unsigned int&) { add(aName); }
void MsxsColumnHandler::handleBool(const String& aName, bool&) { add(aName); }
void MsxsColumnHandler::handleFloat(const String& aName, float&) { add(aName); }
void MsxsColumnHandler::handleDouble(const String& aName, double&) { add(aName); }
void MsxsColumnHandler::handleTimestamp(const String& aName, Timestamp&) { add(aName); }
void MsxsColumnHandler::handleBlob(const String& aName, Blob&) { add(aName); }

void MsxsColumnHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                            OneAssociatedInstance*,
                                            Association::ConsistencyRule) {
    requireSqlIdentifier(aRole, "MSXSNAME", "MsxsColumnHandler");
    add(aRole + "_" + anAssociation);
}

void MsxsColumnHandler::handleManyAssociated(const String&, const String&,
                                             ManyAssociatedInstances*) {}

}  // namespace Kov
