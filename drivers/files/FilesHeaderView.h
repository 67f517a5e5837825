// FilesHeaderView.h: the store's header and commit journal as this driver
// last read or wrote them.
//
// Every commit that changes what the store holds either replaces the header
// file (it carries the generation of each class file, and the next object
// id) or appends an entry to the commit journal, which carries the whole
// header as that commit left it (FilesJournalFormat.h).  The store's header
// is the last journal entry's, or the header file's when the journal holds
// no entry.  Folding the journal into the class files replaces the header
// file and empties the journal.
//
// The view keeps the header file it read open, so that its identity on
// disk (device and inode) cannot pass to another file.  As long as the
// header on disk is still that file and the journal still has the length
// and stamp it had, nothing was committed since, and the view is current
// without reading anything.  A journal that ended in an append cut short
// when it was read is never current: the next commit cuts it off, which
// could leave the length as it was.
//
// Thread-safety: none; owned by one driver.
#ifndef KOV_DRIVERS_FILES_FILES_HEADER_VIEW_H
#define KOV_DRIVERS_FILES_FILES_HEADER_VIEW_H

#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>
#include <drivers/files/FilesStore.h>

#include <string>

namespace Kov {

class FilesHeaderView {
public:
    explicit FilesHeaderView(FilesStore& aStore) : myStore(aStore) {}
    ~FilesHeaderView() { forget(); }
    FilesHeaderView(const FilesHeaderView&) = delete;
    FilesHeaderView& operator=(const FilesHeaderView&) = delete;

    // Whether the header on disk is still the one read; false when that
    // cannot be told.
    bool isCurrent();
    // Under a lock the caller holds: reads the header again unless the view
    // is current.  False, with a message, when it is missing, cannot be read
    // or is damaged; the view is then unknown.
    bool refresh(std::string& anError);
    // The same, reading it in any case.
    bool reload(std::string& anError);
    // Lets the header file go; the view is unknown until the next reload.
    void forget();

    const FilesHeader& header() const { return myHeader; }
    // The whole entries of the journal, oldest first.
    const FilesJournal& journal() const { return myJournal; }
    // The length of the journal file as read (its whole entries, and any
    // append cut short after them).
    uint64_t journalSize() const { return myJournalStamp.size; }

private:
    bool readJournal(FilesJournal& aJournal, FileStamp& aStamp, std::string& anError);

    FilesStore& myStore;
    FilesHeader myHeader;
    FilesJournal myJournal;
    FileStamp myStamp;
    FileStamp myJournalStamp;
    int myHandle = -1;
    bool myKnown = false;
};

}  // namespace Kov

#endif
