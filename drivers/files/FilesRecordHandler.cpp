// FilesRecordHandler.cpp: keeping an object's handle() calls in step with
// its class's record layout.
#include <drivers/files/FilesRecordHandler.h>

#include <cstring>

namespace Kov {

namespace {

// Whether aKey is anAssociation + "_" + aRole, without building the latter.
bool isEndKey(const std::string& aKey, const char* anAssociation, const char* aRole) {
    const size_t length = std::strlen(anAssociation);
    return aKey.size() > length && aKey.compare(0, length, anAssociation) == 0 &&
           aKey[length] == '_' && aKey.compare(length + 1, std::string::npos, aRole) == 0;
}

}  // namespace

bool FilesRecordHandler::complete() const {
    if (failed()) return false;
    return myItem == myLayout.items().size();
}

void FilesRecordHandler::fail(const std::string& aMessage) {
    if (myError.empty()) myError = aMessage;
}

int FilesRecordHandler::nextField(const String& aName, FKind aKind) {
    if (failed()) return -1;
    const char* name = aName;
    if (myItem < myLayout.items().size()) {
        const FLayout::Item item = myLayout.items()[myItem];
        if (!item.isEnd && myLayout.fields()[item.index].kind == aKind &&
            std::strcmp(myLayout.fields()[item.index].name.c_str(), name) == 0) {
            ++myItem;
            return static_cast<int>(item.index);
        }
    }
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the " + kindName(aKind) + " " +
         name + " where its stored records have something else");
    return -1;
}

int FilesRecordHandler::nextEnd(const String& anAssociation, const String& aRole) {
    if (failed()) return -1;
    if (myItem < myLayout.items().size()) {
        const FLayout::Item item = myLayout.items()[myItem];
        if (item.isEnd && isEndKey(myLayout.ends()[item.index].key, anAssociation, aRole)) {
            ++myItem;
            return static_cast<int>(item.index);
        }
    }
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the association end " +
         static_cast<const char*>(anAssociation) + "_" + static_cast<const char*>(aRole) +
         " where its stored records have something else");
    return -1;
}

}  // namespace Kov
