// FilesRecordHandler.cpp: keeping an object's handle() calls in step with
// its class's record layout.
#include <drivers/files/FilesRecordHandler.h>

#include <cstring>

namespace Kov {

namespace {

// The process's permanent text for the name, which handle() calls given
// literal names pass; null when the process keeps no more names.
const char* permanentText(const char* aName) {
    const String* name = Handler::internedName(aName);
    // The returned address is what nextField and nextEnd compare a reported name's address
    // against. A null result leaves the hint unset, so every later call falls back to strcmp.
    return name != nullptr ? static_cast<const char*>(*name) : nullptr;
}

}  // namespace

bool FilesRecordHandler::complete() const {
    // A failed walk is never complete, even if it reached the layout's end. Otherwise the cursor
    // must have passed every item, so reporting fewer items than the layout holds also gives
    // false.
    if (failed()) return false;
    return myItem == myLayout.items().size();
}

void FilesRecordHandler::fail(const std::string& aMessage) {
    // Only the first message is kept. After a mismatch every later nextField or nextEnd call fails
    // too, and the first message names the cause.
    if (myError.empty()) myError = aMessage;
}

bool FilesRecordHandler::isFieldNamed(const FField& aField, const char* aName) {
    if (std::strcmp(aField.name.c_str(), aName) != 0) return false;
    // The hint is written through a const reference, so it is filled once by the first textual
    // match, and later objects of the class match by address. A null from permanentText leaves it
    // to be tried again next time.
    if (aField.known.text == nullptr) aField.known.text = permanentText(aField.name.c_str());
    return true;
}

int FilesRecordHandler::failField(const char* aName, FKind aKind) {
    // Once failed, the earlier message stands and no text is built, but -1 is still returned.
    if (failed()) return -1;
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the " + kindName(aKind) + " " +
         aName + " where its stored records have something else");
    return -1;
}

bool FilesRecordHandler::isEndNamed(const FEnd& anEnd, const char* anAssociation,
                                    const char* aRole) {
    if (std::strcmp(anEnd.association.c_str(), anAssociation) != 0 ||
        std::strcmp(anEnd.role.c_str(), aRole) != 0) {
        return false;
    }
    // Both hints are set together whenever either is unset, because the address path in nextEnd
    // needs both to match.
    if (anEnd.knownAssociation.text == nullptr || anEnd.knownRole.text == nullptr) {
        anEnd.knownAssociation.text = permanentText(anEnd.association.c_str());
        anEnd.knownRole.text = permanentText(anEnd.role.c_str());
    }
    return true;
}

int FilesRecordHandler::failEnd(const char* anAssociation, const char* aRole) {
    if (failed()) return -1;
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the association end " +
         endName(anAssociation, aRole) + " where its stored records have something else");
    return -1;
}

}  // namespace Kov
