// FilesRecordHandler.cpp: keeping an object's handle() calls in step with
// its class's record layout.
#include <drivers/files/FilesRecordHandler.h>

namespace Kov {

bool FilesRecordHandler::complete() const {
    if (failed()) return false;
    return myItem == myLayout.items().size();
}

void FilesRecordHandler::fail(const std::string& aMessage) {
    if (myError.empty()) myError = aMessage;
}

int FilesRecordHandler::nextField(const String& aName, FKind aKind) {
    if (failed()) return -1;
    const std::string name = static_cast<const char*>(aName);
    if (myItem < myLayout.items().size()) {
        const FLayout::Item item = myLayout.items()[myItem];
        if (!item.isEnd && myLayout.fields()[item.index].name == name &&
            myLayout.fields()[item.index].kind == aKind) {
            ++myItem;
            return static_cast<int>(item.index);
        }
    }
    fail("FILES DRIVER: " + myClassName + " reports the " + kindName(aKind) + " " + name +
         " where its stored records have something else");
    return -1;
}

int FilesRecordHandler::nextEnd(const String& anAssociation, const String& aRole) {
    if (failed()) return -1;
    const std::string key =
        std::string(static_cast<const char*>(anAssociation)) + "_" + static_cast<const char*>(aRole);
    if (myItem < myLayout.items().size()) {
        const FLayout::Item item = myLayout.items()[myItem];
        if (item.isEnd && myLayout.ends()[item.index].key == key) {
            ++myItem;
            return static_cast<int>(item.index);
        }
    }
    fail("FILES DRIVER: " + myClassName + " reports the association end " + key +
         " where its stored records have something else");
    return -1;
}

}  // namespace Kov
