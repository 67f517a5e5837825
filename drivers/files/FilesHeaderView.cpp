// FilesHeaderView.cpp: reading the header under the store's lock and
// telling cheaply whether it was replaced since.
#include <drivers/files/FilesHeaderView.h>

namespace Kov {

bool FilesHeaderView::isCurrent() {
    if (!myKnown) return false;
    FileStamp now;
    if (!myStore.stamp(myStore.headerName(), now) || !(now == myStamp)) return false;
    return myJournalStamp.size == myJournal.completeLength &&
           myStore.stamp(myStore.journalName(), now) && now == myJournalStamp;
}

bool FilesHeaderView::readJournal(FilesJournal& aJournal, FileStamp& aStamp,
                                  std::string& anError) {
    const std::string path = myStore.pathOf(myStore.journalName());
    std::string reason;
    if (!myStore.stamp(myStore.journalName(), aStamp)) {
        anError = "the commit journal " + path + " can not be looked at";
        return false;
    }
    std::string bytes;
    switch (myStore.read(myStore.journalName(), bytes, reason)) {
    case FileSystem::ReadResult::Missing: aStamp = FileStamp(); return true;
    case FileSystem::ReadResult::Failed:
        anError = "the commit journal " + path + " can not be read: " + reason;
        return false;
    case FileSystem::ReadResult::Ok: break;
    }
    // Under the caller's lock the journal does not change between the two.
    aStamp.size = bytes.size();
    if (!decodeJournal(bytes, aJournal, reason)) {
        anError = "the commit journal " + path + " is damaged (" + reason + ")";
        return false;
    }
    return true;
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
    FilesJournal journal;
    FileStamp journalStamp;
    if (read != FileSystem::ReadResult::Ok) {
        anError = "the database " + path + " can not be read" +
                  (reason.empty() ? std::string() : ": " + reason);
    } else if (!decodeHeader(bytes, header, reason)) {
        anError = "the database " + path + " is damaged (" + reason + ")";
    } else if (!readJournal(journal, journalStamp, anError)) {
        // anError says why
    } else if (!journal.entries.empty() &&
               !decodeHeader(journal.entries.back().header, header, reason)) {
        anError = "the commit journal " + myStore.pathOf(myStore.journalName()) +
                  " is damaged (the header of its last entry: " + reason + ")";
    } else {
        myHeader = std::move(header);
        myJournal = std::move(journal);
        myJournalStamp = journalStamp;
        myStamp = stamp;
        myHandle = handle;
        myKnown = true;
        return true;
    }
    myStore.fileSystem().release(handle);
    return false;
}

}  // namespace Kov
