// SqlParameterHandler.cpp: one marker per reported field.
#include <drivers/sqlsupport/SqlParameterHandler.h>

namespace Kov {

SqlParameterHandler::~SqlParameterHandler() = default;

String SqlParameterHandler::getParameters() const { return myParameters.replaceLast(", ", ""); }

void SqlParameterHandler::handleULong(const String&, unsigned long&) {
    myParameters += "?unsigned?, ";
}

void SqlParameterHandler::handleLong(const String&, long&) { myParameters += "?int?, "; }

void SqlParameterHandler::handleString(const String&, String&, int aMaxLength) {
    myParameters += "?char[" + String(aMaxLength) + "]?, ";
}

void SqlParameterHandler::handleInt(const String&, int&) { myParameters += "?int?, "; }

void SqlParameterHandler::handleUInt(const String&, unsigned int&) {
    myParameters += "?unsigned?, ";
}

void SqlParameterHandler::handleBool(const String&, bool&) { myParameters += "?bool?, "; }

void SqlParameterHandler::handleFloat(const String&, float&) { myParameters += "?float?, "; }

void SqlParameterHandler::handleDouble(const String&, double&) { myParameters += "?double?, "; }

void SqlParameterHandler::handleTimestamp(const String&, Timestamp&) {
    myParameters += "?timestamp?, ";
}

void SqlParameterHandler::handleBlob(const String&, Blob&) { myParameters += "?void?, "; }

void SqlParameterHandler::handleOneAssociated(const String&, const String&,
                                              OneAssociatedInstance*,
                                              Association::ConsistencyRule) {
    myParameters += "?unsigned?, ";
}

void SqlParameterHandler::handleManyAssociated(const String&, const String&,
                                               ManyAssociatedInstances*) {}

}  // namespace Kov
