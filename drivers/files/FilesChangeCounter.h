// FilesChangeCounter.h: a count of the changes made to a store, kept in a
// small file beside its header that every program using the store maps
// into memory.
//
// A program that reads the store asks, before each fetch or selection,
// whether another program committed since it last looked.  Looking at the
// header and journal files costs two system calls; reading one word of
// shared memory costs none.  The count answers "nothing changed" cheaply
// and leaves every other answer to the look at the files.
//
// The protocol, a sequence lock on top of the store's directory lock:
//   - Every change to the store's files happens under its exclusive lock.
//     A program that takes that lock makes the count odd (the next odd
//     number above it) before it touches any file, and makes it even (one
//     more) as it lets the lock go, when the change is on disk or given up.
//   - A reader that finds its view of the store current, by the files or
//     under a shared lock, remembers the count it read before looking,
//     when that count was even.  While the count is still that value no
//     change began since: every change first moves the count, and the
//     reader would have read the moved value.  Any other value, odd (a
//     change under way, or a writer killed in the middle of one) or
//     different, sends the reader to the files as before.
//   - The count only grows, so a value once remembered never comes back.
//     A writer killed while it held the lock leaves it odd: every reader
//     looks at the files each time until the next writer, whose odd value
//     is above it, ends even.
//
// The file holds 8 bytes "KOVCOUNT", the count and the end of the object
// ids reserved (below), each in the machine's order: it is only ever read
// through memory on this machine, and after a restart no program remembers
// a value, so it is never flushed to disk.  A reader
// maps only a file that is whole and marked; a missing, short or unmarked
// one is left to the next writer, which creates it (once the store's
// header exists), fills it out and marks it, keeping the count that is
// there, which a reader may remember.  Until then readers look at the
// files every time.
//
// A writer that finds, by its held file, that the file it mapped lost its
// name (removed or replaced) leaves that file's count odd for good, so that
// programs still mapping it look at the files every time, and maps the
// file now at the path; a reader does the same under a shared lock when
// its count stays odd.  The file must not be removed while programs that
// only read have the store open: they would go on reading the count of a
// file no writer moves.
//
// Object ids reserved.  A program takes a block of object ids under the
// exclusive lock and hands them out without asking again.  Every other
// program must see the block before the lock is let go, but the disk need
// not: a crash ends every program that holds reserved ids, and an id
// reaches the disk only with a commit, which writes into the header (or
// its journal entry) a next id beyond every block recorded here
// (FilesDriver::reserveObjectIDs).  So the end of the blocks reserved is
// kept in this file, through memory, and a reservation writes nothing to
// disk.  A value the file lost (a restart, a new file) or never had is 0;
// any value not above the header's next id says nothing.  A writer that
// finds its file lost its name carries the end it knew over into the file
// now at the path.  Removing the file while programs hold reserved ids can
// hand their ids out again: like the count, it must stay while the store
// is open.
//
// Thread-safety: none; owned by one store object.  The count itself is
// shared between processes through atomic operations.
#ifndef KOV_DRIVERS_FILES_FILES_CHANGE_COUNTER_H
#define KOV_DRIVERS_FILES_FILES_CHANGE_COUNTER_H

#include <drivers/files/FileSystem.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace Kov {

class FilesChangeCounter {
public:
    // The file's size: the mark, the count, the end of the reserved ids.  A
    // file of 16 bytes (from before ids were kept here) is short: the next
    // writer fills it out.
    static constexpr size_t kBytes = 24;
    // Odd, so never a remembered count.
    static constexpr uint64_t kNone = ~uint64_t(0);

    FilesChangeCounter(FileSystem& aFileSystem, std::string aPath)
        : myFileSystem(aFileSystem), myPath(std::move(aPath)) {}
    ~FilesChangeCounter() { unmap(); }
    FilesChangeCounter(const FilesChangeCounter&) = delete;
    FilesChangeCounter& operator=(const FilesChangeCounter&) = delete;

    bool mapped() const { return myCount != nullptr; }

    // Under the exclusive lock, before any file changes: maps the file
    // (creating or mending it when aMayCreate) and makes the count odd.
    void beginChange(bool aMayCreate);
    // Under the same lock, as it is let go: makes the count even.
    void endChange();
    // Under a shared lock: maps a whole, marked file when none is mapped,
    // or maps it anew when the one mapped lost its name.
    void attach();

    // The count now; false when there is none to go by.
    bool read(uint64_t& aCount) const {
        if (myCount == nullptr) return false;
        aCount = std::atomic_ref<uint64_t>(*myCount).load(std::memory_order_acquire);
        return true;
    }

    // Under a lock: the end of the object ids reserved (0 for none); false
    // when no file is mapped.
    bool reservedEnd(uint64_t& anEnd) const {
        if (myCount == nullptr) return false;
        anEnd = std::atomic_ref<uint64_t>(myCount[1]).load(std::memory_order_acquire);
        return true;
    }
    // Under the exclusive lock: records anEnd as the end of the object ids
    // reserved.  False when no file is mapped.
    bool setReservedEnd(uint64_t anEnd) {
        if (myCount == nullptr) return false;
        std::atomic_ref<uint64_t>(myCount[1]).store(anEnd, std::memory_order_release);
        return true;
    }

private:
    static_assert(std::atomic_ref<uint64_t>::is_always_lock_free,
                  "the count is shared between processes: it must be lock-free");

    // Maps the file; with aMend, creates, fills out and marks it.
    void map(bool aMend);
    void unmap();
    // Whether the mapped file still has a name.
    bool named();
    void store(uint64_t aCount);

    FileSystem& myFileSystem;
    const std::string myPath;
    FileSystem::SharedMapping myMapping;
    uint64_t* myCount = nullptr;
    // The odd count this program set, while it changes the store.
    uint64_t myOdd = 0;
    bool myChanging = false;
};

}  // namespace Kov

#endif
