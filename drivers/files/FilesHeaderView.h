// FilesHeaderView.h: the store's header and commit journal as this driver
// last read or wrote them.
//
// Every commit that changes what the store holds either replaces the header
// file (it carries the generation of each class file, and the next object
// id) or appends an entry to the commit journal, which carries what that
// commit changed in the header (FilesJournalFormat.h).  The store's header
// is the header file's with the journal's entries put on top.  Folding the
// journal into the class files replaces the header file and the journal.
//
// The view keeps the header file and the journal it read open, so that
// their identities on disk (device and inode) cannot pass to other files,
// and so that it can tell from the open files alone, without looking their
// paths up, that they were not replaced: replacing a file takes its last
// link.  Every commit appends to the journal or replaces it, the header
// with it when it replaces that (FilesStore.h): as long as the journal on
// disk is still the file read, with the length and stamp it had, nothing
// was committed since, and the view is current without reading anything,
// after one look at the held journal.  A store without a journal (written
// by another program of the format) has its header looked at too.  A header
// this library wrote (it carries a checksum) without its journal beside it
// is damage, and so is a header without a checksum beside the journal or a
// layout file, which only this library writes (its checksum was cut off).
// A header file and its journal are replaced together: each entry names the
// header file it goes on top of by that file's checksum, and a journal
// whose entries name another (one of the two written back from an older
// copy) is refused.  A journal that ended in an append cut short when it
// was read is never current: the next commit cuts it off, which could leave
// the length as it was.
//
// While the header file is the one read, no fold happened since (a fold
// replaces it), so the journal is still the file read, or was appended to,
// or lost an append cut short after its whole entries: the view then reads
// only what follows the entries it holds.  A journal that is another file
// is read afresh; the same journal shorter than those entries was damaged,
// and is refused.  A commit of this driver's
// own hands its entry to the view (adopt), which reads nothing then.
//
// A journal refused as damaged stays refused: every later refresh, reload
// and adopt of the view fails with the same message, so that the program
// never reads the store anew as if nothing had been lost (a journal cut
// back to the end of an entry reads well by itself), and never commits,
// reserves ids or folds on top of the loss.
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
    explicit FilesHeaderView(FilesStore& aStore)
        : myStore(aStore), myJournalName(aStore.journalName()) {}
    ~FilesHeaderView() { forget(); }
    FilesHeaderView(const FilesHeaderView&) = delete;
    FilesHeaderView& operator=(const FilesHeaderView&) = delete;

    // Whether the header and journal on disk are still the ones read; false
    // when that cannot be told.
    bool isCurrent();
    // Under a lock the caller holds: brings the view up to the store, by
    // reading what was appended to the journal when that is all that
    // changed, otherwise by reading both afresh.  False, with a message,
    // when the header or the journal is missing, cannot be read or is
    // damaged; the view is then unknown.
    bool refresh(std::string& anError);
    // The same, reading both in any case.
    bool reload(std::string& anError);
    // Under the exclusive lock the caller held since the view was last
    // current: takes in the entry the caller has just appended to the
    // journal (anEntry, whose header is aHeader, in aLength bytes).  Reads
    // the store afresh when the journal on disk is not the view's with the
    // entry after it; false, with a message, when that fails too.
    bool adopt(FilesJournalEntry anEntry, const FilesHeader& aHeader, uint64_t aLength,
               std::string& anError);
    // Lets the files go; the view is unknown until the next reload.
    void forget();
    // Whether the view refused the journal as damaged (for good).
    bool refused() const { return !myRefusal.empty(); }

    const FilesHeader& header() const { return myHeader; }
    // The whole entries of the journal, oldest first.
    const FilesJournal& journal() const { return myJournal; }
    // The length of the journal file as read (its whole entries, and any
    // append cut short after them).
    uint64_t journalSize() const { return myJournalStamp.size; }
    // Counts the times the header file was read: the class files may have
    // been replaced only when it changes (they are replaced with it).
    uint64_t headerReadings() const { return myHeaderReadings; }
    // Moves whenever header() may have changed (read, taken in, or let go).
    uint64_t headerChanges() const { return myHeaderChanges; }

private:
    // Whether the header file read is still the store's, by its held file.
    bool headerUnchanged();
    // The journal's stamp now; false when it cannot be told cheaply.
    bool journalNow(FileStamp& aStamp);
    // The whole journal, held open (aHandle -1 when it is missing).
    bool readJournal(FilesJournal& aJournal, FileStamp& aStamp, int& aHandle,
                     std::string& anError);
    bool readJournalTail(std::string& anError);
    // False, with a message, when aHeader is one this library wrote and the
    // journal beside it is missing.
    bool journalExpected(const FilesHeader& aHeader, const FileStamp& aJournal,
                         std::string& anError);
    // False, with a message, when aHeader has no checksum while the journal
    // or a layout file, which only this library writes, is beside it.
    bool checksumExpected(const FilesHeader& aHeader, const FileStamp& aJournal,
                          std::string& anError);
    // False, with a message, when an entry of aJournal was written on top
    // of another header file than aHeader's (and so of other class files).
    bool journalOnHeader(const FilesJournal& aJournal, const FilesHeader& aHeader,
                         std::string& anError);
    // aHeader, the header before aJournal's entries, becomes the header
    // after them.
    bool headerAfter(const FilesJournal& aJournal, FilesHeader& aHeader, std::string& anError);
    // Refuses the journal for good: anError and every later call say aWhy.
    bool refuse(const std::string& aWhy, std::string& anError);
    // False, with the refusal, once the journal was refused.
    bool stillAccepted(std::string& anError) const;

    FilesStore& myStore;
    // Looked at on every isCurrent() while the journal is missing.
    const std::string myJournalName;
    FilesHeader myHeader;
    FilesJournal myJournal;
    FileStamp myStamp;
    FileStamp myJournalStamp;
    int myHandle = -1;
    int myJournalHandle = -1;
    bool myKnown = false;
    // Why the journal was refused; empty while it is not.
    std::string myRefusal;
    uint64_t myHeaderReadings = 0;
    uint64_t myHeaderChanges = 0;
};

}  // namespace Kov

#endif
