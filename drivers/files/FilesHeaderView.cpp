// FilesHeaderView.cpp: reading the header under the store's lock and
// telling cheaply whether it was replaced since.
#include <drivers/files/FilesHeaderView.h>

namespace Kov {

bool FilesHeaderView::isCurrent() {
    if (!myKnown) return false;
    FileStamp now;
    return myStore.stamp(myStore.headerName(), now) && now == myStamp;
}

bool FilesHeaderView::refresh(std::string& anError) {
    return isCurrent() || reload(anError);
}

void FilesHeaderView::forget() {
    if (myHandle >= 0) myStore.fileSystem().release(myHandle);
    myHandle = -1;
    myKnown = false;
}

bool FilesHeaderView::reload(std::string& anError) {
    forget();
    const std::string path = myStore.pathOf(myStore.headerName());
    std::string reason;
    // Held first and read second: under the caller's lock nobody replaces
    // the file in between, so the stamp is that of the bytes read.
    int handle = -1;
    FileStamp stamp;
    if (!myStore.fileSystem().hold(path, handle, stamp, reason)) {
        anError = "the database " + path + " can not be read: " + reason;
        return false;
    }
    if (!stamp.exists) {
        anError = "the database " + path + " is missing: the store has lost its header";
        return false;
    }
    std::string bytes;
    const FileSystem::ReadResult read = myStore.read(myStore.headerName(), bytes, reason);
    FilesHeader header;
    if (read != FileSystem::ReadResult::Ok) {
        anError = "the database " + path + " can not be read" +
                  (reason.empty() ? std::string() : ": " + reason);
    } else if (!decodeHeader(bytes, header, reason)) {
        anError = "the database " + path + " is damaged (" + reason + ")";
    } else {
        myHeader = std::move(header);
        myStamp = stamp;
        myHandle = handle;
        myKnown = true;
        return true;
    }
    myStore.fileSystem().release(handle);
    return false;
}

}  // namespace Kov
