// Handlers.cpp: the two public handlers: InspectHandler, which prints an
// object's attributes for debugging, and InitAssocHandler, which marks a new
// object's association members fetched.  The handler interface's own
// definitions are in schema/ (Handler.cpp, HandlerNames.cpp).
#include <db/AssociationMembers.h>
#include <db/Handler.h>
#include <db/InitAssocHandler.h>
#include <db/InspectHandler.h>

#include <iostream>

namespace Kov {

namespace {

// One line per attribute: name, ":", value, one blank; flushed at once so
// that the output interleaves correctly with the application's own.
template <class T>
void printLine(const String& aName, const T& aValue) {
    std::cout << static_cast<const char*>(aName) << ':' << aValue << ' ' << std::endl;
}

}  // namespace

InspectHandler::~InspectHandler() {}

template <class T>
void InspectHandler::onAttribute(const String& aName, T& aValue) {
    printLine(aName, aValue);
}

// The number types; the hooks are called from the handler's inline
// operations, in whichever module uses them.
template KOV_API void InspectHandler::onAttribute(const String&, unsigned long&);
template KOV_API void InspectHandler::onAttribute(const String&, long&);
template KOV_API void InspectHandler::onAttribute(const String&, int&);
template KOV_API void InspectHandler::onAttribute(const String&, unsigned int&);
template KOV_API void InspectHandler::onAttribute(const String&, float&);
template KOV_API void InspectHandler::onAttribute(const String&, double&);

void InspectHandler::onAttribute(const String& aName, String& aValue) {
    printLine(aName, static_cast<const char*>(aValue));
}

void InspectHandler::onAttribute(const String& aName, bool& aValue) {
    printLine(aName, aValue ? "1" : "0");
}

void InspectHandler::onAttribute(const String& aName, Timestamp& aValue) {
    printLine(aName, static_cast<const char*>(aValue.asString("%A, %d %B %Y %H:%M:%S")));
}

void InspectHandler::onAttribute(const String& aName, Blob& aValue) {
    std::cout << static_cast<const char*>(aName) << ":size: " << aValue.size() << " data: ";
    const char* bytes = static_cast<const char*>(aValue.getData());
    if (bytes != nullptr) std::cout.write(bytes, aValue.size());
    std::cout << ' ' << std::endl;
}

// Association members print nothing and are never fetched (the default).

InitAssocHandler::~InitAssocHandler() {}

// Only the flag: a partner already held stays (setting true clears nothing).
void InitAssocHandler::onOneAssociated(const String&, const String&,
                                       OneAssociatedInstance* aMember,
                                       Association::ConsistencyRule) {
    aMember->setFetched(true);
}

void InitAssocHandler::onManyAssociated(const String&, const String&,
                                        ManyAssociatedInstances* aMember) {
    aMember->setFetched(true);
}

}  // namespace Kov
