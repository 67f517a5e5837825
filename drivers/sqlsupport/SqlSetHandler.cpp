// SqlSetHandler.cpp: one queued value per reported field.
#include <drivers/sqlsupport/SqlSetHandler.h>

#include <drivers/sqlsupport/OdbcReport.h>

#include <db/AssociationMembers.h>

#include <climits>

namespace Kov {

namespace {

[[noreturn]] void refuse(const String& aName, const String& aValue) {
    odbclib::raiseError("VALRANGE", "SqlSetHandler::set",
                        "The value " + aValue + " of " + aName +
                            " does not fit the 32-bit number this store keeps; nothing was written");
}

}  // namespace

SqlSetHandler::SqlSetHandler(SQLStatement& aStatement) : myStatement(aStatement) {}

SqlSetHandler::~SqlSetHandler() = default;

void SqlSetHandler::setUnsigned(const String& aName, unsigned long aValue) {
    if (aValue > UINT_MAX) refuse(aName, String(aValue));
    myStatement.set(static_cast<unsigned int>(aValue));
}

void SqlSetHandler::handleULong(const String& aName, unsigned long& aValue) {
    setUnsigned(aName, aValue);
}

void SqlSetHandler::handleLong(const String& aName, long& aValue) {
    if (aValue < INT_MIN || aValue > INT_MAX) refuse(aName, String(aValue));
    myStatement.set(static_cast<int>(aValue));
}

void SqlSetHandler::handleString(const String&, String& aValue, int) { myStatement.set(aValue); }

void SqlSetHandler::handleInt(const String&, int& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleUInt(const String&, unsigned int& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleBool(const String&, bool& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleFloat(const String&, float& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleDouble(const String&, double& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleTimestamp(const String&, Timestamp& aValue) {
    myStatement.set(aValue);
}

void SqlSetHandler::handleBlob(const String&, Blob& aValue) { myStatement.set(aValue); }

void SqlSetHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                        OneAssociatedInstance* aMember,
                                        Association::ConsistencyRule) {
    setUnsigned(aRole + "_" + anAssociation, aMember->getObjectID());
}

void SqlSetHandler::handleManyAssociated(const String&, const String&,
                                         ManyAssociatedInstances*) {}

}  // namespace Kov
