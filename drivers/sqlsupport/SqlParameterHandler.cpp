// SqlParameterHandler.cpp: one marker per reported field.
#include <drivers/sqlsupport/SqlParameterHandler.h>

namespace Kov {

SqlParameterHandler::~SqlParameterHandler() = default;

// Each marker is added with a trailing ", ", and only the last one is dropped, so "?int?, ?bool?,
// " gives "?int?, ?bool?".
String SqlParameterHandler::getParameters() const { return myParameters.replaceLast(", ", ""); }

// A maximum length of 40 gives "?char[40]?".
void SqlParameterHandler::onString(const String&, String&, int aMaxLength) {
    myParameters += "?char[" + String(aMaxLength) + "]?, ";
}

void SqlParameterHandler::add(const char* aMarker) {
    myParameters += aMarker;
    myParameters += ", ";
}

}  // namespace Kov
