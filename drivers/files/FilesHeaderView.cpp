// FilesHeaderView.cpp: reading the header and the journal under the
// store's lock, telling cheaply whether they changed since, and reading
// only what a journal gained.
#include <drivers/files/FilesHeaderView.h>

#include <drivers/files/FilesLayoutFormat.h>

#include <vector>

namespace Kov {

bool FilesHeaderView::headerUnchanged() {
    FileStamp now;
    return myKnown && myStore.fileSystem().stampHeld(myHandle, now) && now.links > 0 &&
           now == myStamp;
}

bool FilesHeaderView::journalNow(FileStamp& aStamp) {
    // The held journal while it keeps the links it had (it is then still the
    // file its path names); a journal missing when read, by its path.
    if (myJournalHandle < 0) return myStore.stampInDirectory(myJournalName, aStamp);
    return myStore.fileSystem().stampHeld(myJournalHandle, aStamp) && aStamp.links > 0 &&
           aStamp.links == myJournalStamp.links;
}

bool FilesHeaderView::isCurrent() {
    // A journal that ends in an append cut short is never current: the next
    // commit cuts it off, which could leave its length as it was.
    if (!myKnown || myJournalStamp.size != myJournal.completeLength) return false;
    FileStamp now;
    // Every commit appends to the journal or replaces it, and a commit that
    // replaces the header replaces the journal with it (FilesStore.h): the
    // journal held, still named and as it was read, is enough.  A store
    // without a journal, which another program of the format wrote, has its
    // header looked at too.
    if (myJournalHandle < 0 && !headerUnchanged()) return false;
    return journalNow(now) && now == myJournalStamp;
}

bool FilesHeaderView::refuse(const std::string& aWhy, std::string& anError) {
    myRefusal = aWhy;
    anError = aWhy;
    forget();
    return false;
}

bool FilesHeaderView::stillAccepted(std::string& anError) const {
    if (myRefusal.empty()) return true;
    anError = myRefusal;
    return false;
}

void FilesHeaderView::forget() {
    if (myHandle >= 0) myStore.fileSystem().release(myHandle);
    if (myJournalHandle >= 0) myStore.fileSystem().release(myJournalHandle);
    myHandle = -1;
    myJournalHandle = -1;
    myKnown = false;
    ++myHeaderChanges;
}

bool FilesHeaderView::headerAfter(const FilesJournal& aJournal, FilesHeader& aHeader,
                                  std::string& anError) {
    FilesHeader header = aHeader;
    for (const FilesJournalEntry& entry : aJournal.entries) {
        std::string reason;
        if (!applyHeaderChange(entry.header, header, reason)) {
            return refuse("the commit journal " + myStore.pathOf(myStore.journalName()) +
                              " is damaged (the header change of its entry " +
                              std::to_string(entry.sequence) + ": " + reason + ")",
                          anError);
        }
    }
    aHeader = std::move(header);
    return true;
}

// Held first and read second: under the caller's lock nobody replaces the
// files in between, so the stamps are those of the bytes read.  The view
// changes only once both read.
bool FilesHeaderView::reload(std::string& anError) {
    if (!stillAccepted(anError)) return false;
    forget();
    FileSystem& files = myStore.fileSystem();
    const std::string path = myStore.pathOf(myStore.headerName());
    std::string reason;
    int handle = -1;
    FileStamp stamp;
    if (!files.hold(path, handle, stamp, reason)) {
        anError = "the database " + path + " can not be read: " + reason;
        return false;
    }
    if (!stamp.exists) {
        anError = "the database " + path + " is missing: the store has lost its header";
        return false;
    }
    std::string bytes;
    FilesHeader header;
    FilesJournal journal;
    FileStamp journalStamp;
    int journalHandle = -1;
    if (!files.readFrom(handle, 0, bytes, reason)) {
        anError = "the database " + path + " can not be read: " + reason;
    } else if (!decodeHeader(bytes, header, reason)) {
        anError = "the database " + path + " is damaged (" + reason + ")";
    } else if (readJournal(journal, journalStamp, journalHandle, anError) &&
               journalExpected(header, journalStamp, anError) &&
               checksumExpected(header, journalStamp, anError) &&
               journalOnHeader(journal, header, anError) &&
               headerAfter(journal, header, anError)) {
        myHeader = std::move(header);
        myJournal = std::move(journal);
        myStamp = stamp;
        myJournalStamp = journalStamp;
        myHandle = handle;
        myJournalHandle = journalHandle;
        myKnown = true;
        ++myHeaderReadings;
        ++myHeaderChanges;
        return true;
    }
    files.release(handle);
    if (journalHandle >= 0) files.release(journalHandle);
    return false;
}

bool FilesHeaderView::journalExpected(const FilesHeader& aHeader, const FileStamp& aJournal,
                                      std::string& anError) {
    // This library makes a store with its journal and never removes it: a
    // header it wrote without a journal beside it lost the commits in it.
    if (aJournal.exists || !aHeader.checksummed) return true;
    return refuse("the commit journal " + myStore.pathOf(myStore.journalName()) +
                      " is missing, though the header was written with one: the commits it "
                      "held are lost",
                  anError);
}

bool FilesHeaderView::checksumExpected(const FilesHeader& aHeader, const FileStamp& aJournal,
                                       std::string& anError) {
    // Another program of the format writes a header alone; the journal and
    // the layout files are this library's, which writes every header with
    // its checksum.  Such a header beside them lost its end.
    if (aHeader.checksummed) return true;
    std::string ours;
    if (aJournal.exists) {
        ours = myStore.journalName();
    } else {
        std::vector<std::string> names;
        std::string reason;
        if (!myStore.list(names, reason)) {
            anError = "the directory of the database " +
                      myStore.pathOf(myStore.headerName()) + " can not be read: " + reason;
            return false;
        }
        // The first by name, so that the message does not change with the
        // directory's order.
        for (const std::string& name : names) {
            if (name.ends_with(kFilesLayoutSuffix) && (ours.empty() || name < ours)) ours = name;
        }
        if (ours.empty()) return true;
    }
    return refuse("the database " + myStore.pathOf(myStore.headerName()) +
                      " is damaged (it does not end in its checksum, though this library wrote "
                      "the " + myStore.pathOf(ours) + " beside it, and writes every header with "
                      "one)",
                  anError);
}

bool FilesHeaderView::journalOnHeader(const FilesJournal& aJournal, const FilesHeader& aHeader,
                                      std::string& anError) {
    for (const FilesJournalEntry& entry : aJournal.entries) {
        if (entry.base == aHeader.fileChecksum) continue;
        return refuse("the commit journal " + myStore.pathOf(myStore.journalName()) +
                          " does not go with the database " +
                          myStore.pathOf(myStore.headerName()) + ": its entry " +
                          std::to_string(entry.sequence) +
                          " was written on top of other class files (one of the two was "
                          "written back from another copy)",
                      anError);
    }
    return true;
}

bool FilesHeaderView::readJournal(FilesJournal& aJournal, FileStamp& aStamp, int& aHandle,
                                  std::string& anError) {
    FileSystem& files = myStore.fileSystem();
    const std::string path = myStore.pathOf(myStore.journalName());
    std::string reason;
    if (!files.hold(path, aHandle, aStamp, reason)) {
        anError = "the commit journal " + path + " can not be read: " + reason;
        return false;
    }
    if (!aStamp.exists) return true;  // a store that never journaled
    std::string bytes;
    if (!files.readFrom(aHandle, 0, bytes, reason)) {
        anError = "the commit journal " + path + " can not be read: " + reason;
        return false;
    }
    // Under the caller's lock the journal does not change between the two;
    // what was read is what the view stands for.
    aStamp.size = bytes.size();
    if (!decodeJournal(bytes, aJournal, reason)) {
        return refuse("the commit journal " + path + " is damaged (" + reason + ")", anError);
    }
    return true;
}

bool FilesHeaderView::readJournalTail(std::string& anError) {
    FileStamp now;
    if (journalNow(now) && now == myJournalStamp &&
        myJournalStamp.size == myJournal.completeLength) {
        return true;
    }
    // Anything but the held journal, still named by its path, with its
    // whole entries still in place is read afresh; so is a tail that does
    // not read, to say what is wrong with the whole file.
    if (myJournalHandle < 0 || !myStore.stamp(myStore.journalName(), now) || !now.exists ||
        now.device != myJournalStamp.device || now.inode != myJournalStamp.inode) {
        return reload(anError);
    }
    // The same journal, beside the same header file, lost entries that were
    // read: no commit cuts a journal below its whole entries (a fold
    // replaces both files), so it was damaged, and reading it afresh would
    // drop commits without a word.
    if (now.size < myJournal.completeLength) {
        return refuse("the commit journal " + myStore.pathOf(myStore.journalName()) +
                          " is damaged: it was cut to " + std::to_string(now.size) +
                          " bytes, while the commits this program read from it take " +
                          std::to_string(myJournal.completeLength),
                      anError);
    }
    std::string bytes;
    std::string reason;
    FilesJournal tail;
    const uint64_t from = myJournal.completeLength;
    const uint32_t next = static_cast<uint32_t>(myJournal.entries.size()) + 1;
    if (!myStore.fileSystem().readFrom(myJournalHandle, from, bytes, reason) ||
        !decodeJournalTail(bytes, next, from, tail, reason)) {
        return reload(anError);
    }
    FilesHeader header = myHeader;
    if (!journalOnHeader(tail, header, anError) || !headerAfter(tail, header, anError)) {
        return false;
    }
    for (FilesJournalEntry& entry : tail.entries) myJournal.entries.push_back(std::move(entry));
    myJournal.completeLength = from + tail.completeLength;
    myJournalStamp = now;
    myJournalStamp.size = from + bytes.size();
    myHeader = std::move(header);
    ++myHeaderChanges;
    return true;
}

bool FilesHeaderView::refresh(std::string& anError) {
    if (!stillAccepted(anError)) return false;
    // A fold or a commit of whole files replaces the header file.
    return headerUnchanged() ? readJournalTail(anError) : reload(anError);
}

bool FilesHeaderView::adopt(FilesJournalEntry anEntry, const FilesHeader& aHeader,
                            uint64_t aLength, std::string& anError) {
    if (!stillAccepted(anError)) return false;
    // Under the lock nobody else replaced the journal: the held one is it.
    FileStamp now;
    if (!myKnown || myJournalHandle < 0 || !journalNow(now) ||
        now.size != myJournal.completeLength + aLength ||
        anEntry.sequence != myJournal.entries.size() + 1) {
        return reload(anError);
    }
    myJournal.entries.push_back(std::move(anEntry));
    myJournal.completeLength = now.size;
    myJournalStamp = now;
    myHeader = aHeader;
    ++myHeaderChanges;
    return true;
}

}  // namespace Kov
