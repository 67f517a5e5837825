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
    failField(name, aKind);
    return -1;
}

void FilesRecordHandler::failField(const char* aName, FKind aKind) {
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the " + kindName(aKind) + " " +
         aName + " where its stored records have something else");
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
    failEnd(anAssociation, aRole);
    return -1;
}

void FilesRecordHandler::failEnd(const char* anAssociation, const char* aRole) {
    fail(std::string("FILES DRIVER: ") + myClassName + " reports the association end " +
         anAssociation + "_" + aRole + " where its stored records have something else");
}

}  // namespace Kov
