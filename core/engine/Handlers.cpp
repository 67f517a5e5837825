// Handlers.cpp: the handler interface's destructor and the two public
// handlers: InspectHandler, which prints an object's attributes for
// debugging, and InitAssocHandler, which marks a new object's association
// members fetched.
#include <db/AssociationMembers.h>
#include <db/Handler.h>
#include <db/InitAssocHandler.h>
#include <db/InspectHandler.h>

#include <iostream>

namespace Kov {

Handler::~Handler() {}

namespace {

// One line per attribute: name, ":", value, one blank; flushed at once so
// that the output interleaves correctly with the application's own.
template <class T>
void printLine(const String& aName, const T& aValue) {
    std::cout << static_cast<const char*>(aName) << ':' << aValue << ' ' << std::endl;
}

}  // namespace

InspectHandler::~InspectHandler() {}

void InspectHandler::handleULong(const String& aName, unsigned long& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleLong(const String& aName, long& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleString(const String& aName, String& aValue, int) {
    printLine(aName, static_cast<const char*>(aValue));
}

void InspectHandler::handleInt(const String& aName, int& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleUInt(const String& aName, unsigned int& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleBool(const String& aName, bool& aValue) {
    printLine(aName, aValue ? "1" : "0");
}

void InspectHandler::handleFloat(const String& aName, float& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleDouble(const String& aName, double& aValue) {
    printLine(aName, aValue);
}

void InspectHandler::handleTimestamp(const String& aName, Timestamp& aValue) {
    printLine(aName, static_cast<const char*>(aValue.asString("%A, %d %B %Y %H:%M:%S")));
}

void InspectHandler::handleBlob(const String& aName, Blob& aValue) {
    std::cout << static_cast<const char*>(aName) << ":size: " << aValue.size() << " data: ";
    const char* bytes = static_cast<const char*>(aValue.getData());
    if (bytes != nullptr) std::cout.write(bytes, aValue.size());
    std::cout << ' ' << std::endl;
}

// Members print nothing and are never fetched.
void InspectHandler::handleOneAssociated(const String&, const String&,
                                         OneAssociatedInstance*,
                                         Association::ConsistencyRule) {}

void InspectHandler::handleManyAssociated(const String&, const String&,
                                          ManyAssociatedInstances*) {}

InitAssocHandler::~InitAssocHandler() {}

void InitAssocHandler::handleULong(const String&, unsigned long&) {}
void InitAssocHandler::handleLong(const String&, long&) {}
void InitAssocHandler::handleString(const String&, String&, int) {}
void InitAssocHandler::handleInt(const String&, int&) {}
void InitAssocHandler::handleUInt(const String&, unsigned int&) {}
void InitAssocHandler::handleBool(const String&, bool&) {}
void InitAssocHandler::handleFloat(const String&, float&) {}
void InitAssocHandler::handleDouble(const String&, double&) {}
void InitAssocHandler::handleTimestamp(const String&, Timestamp&) {}
void InitAssocHandler::handleBlob(const String&, Blob&) {}

// Only the flag: a partner already held stays (setting true clears nothing).
void InitAssocHandler::handleOneAssociated(const String&, const String&,
                                           OneAssociatedInstance* aMember,
                                           Association::ConsistencyRule) {
    aMember->setFetched(true);
}

void InitAssocHandler::handleManyAssociated(const String&, const String&,
                                            ManyAssociatedInstances* aMember) {
    aMember->setFetched(true);
}

}  // namespace Kov
