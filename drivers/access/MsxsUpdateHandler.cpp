// MsxsUpdateHandler.cpp: "<column> = <marker>" per column, in report order.
#include <drivers/access/MsxsUpdateHandler.h>

#include <drivers/access/MsxsReservedWords.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/StoreNames.h>

namespace Kov {

MsxsUpdateHandler::MsxsUpdateHandler() = default;

MsxsUpdateHandler::~MsxsUpdateHandler() = default;

String MsxsUpdateHandler::getAssignments() const {
    // Each assign appends a trailing ", ", so only the last separator is cut here.
    return myAssignments.replaceLast(", ", "");
}

void MsxsUpdateHandler::assign(const String& aName, const String& anAssignment) {
    // The name is checked as an SQL identifier before it enters the text, then written through the
    // Access reserved-word list.
    requireSqlIdentifier(aName, "MSXSNAME", "MsxsUpdateHandler");
    myAssignments += msxsReservedWords().written(aName) + anAssignment + ", ";
}

void MsxsUpdateHandler::onString(const String& aName, String&, int aMaxLength) {
    // No space goes before "="; for example a column written Title with a maximum of 40 appends
    // "Title= ?char[40]?, ".
    assign(aName, "= ?char[" + String(aMaxLength) + "]?");
}

}  // namespace Kov
