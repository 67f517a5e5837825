// FilesStore.h: the files of one flat-file store and their atomic
// replacement.
//
// A store is a directory holding the header file (the path the application
// opened, normally ".../database.kov") and one class file per class.  A
// commit replaces any set of these files at once:
//   1. under the directory's lock, finish any decided commit still pending;
//   2. write each new file beside its old one (name + ".kovtmp"), checking
//      every write, flush it to disk and close it;
//   3. write the commit marker the same way, naming each new file with its
//      identity, and rename it into place (header name + ".commit"), then
//      flush the directory: the commit is now decided;
//   4. rename every new file over its old one, flush the directory and
//      remove the marker (not waited for: a marker a crash brings back
//      renames only new files it identifies, see commitLocked).
// A failure before the commit is decided removes the new files and leaves
// the store as it was; the commit fails with the reason.  A failure after
// it leaves the marker, and the renames are finished before this store
// reads or commits again, or by the next open of the store (recover()).
// Either way every file of the store holds its old contents or every file
// holds its new contents.
//
// A commit that changes only records instead appends one entry to the
// store's journal (appendLocked): an entry is whole once it is flushed, and
// an append cut short is told by its entry head and cut off by the next one
// (FilesJournalFormat.h).
//
// Readers that need several files from one commit (the header and a class
// file, say) read them under the shared lock, which no commit holds while
// it renames.
//
// A commit that replaces the header replaces the journal too (with an
// empty one, when it folds none), so that every commit changes the journal
// file: it is appended to or replaced.  A reader tells from the journal it
// holds open alone that nothing was committed since (FilesHeaderView.h).
//
// Thread-safety: none; one store object per driver.  Commits of different
// processes, and of different drivers of one process, are serialised by
// the directory lock.
#ifndef KOV_DRIVERS_FILES_FILES_STORE_H
#define KOV_DRIVERS_FILES_FILES_STORE_H

#include <drivers/files/FileSystem.h>
#include <drivers/files/FilesCommitMarker.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kov {

// A file a commit writes: its bytes, or a function that hands them to
// aWrite in pieces, in order (false, with a message, when it cannot make
// them or aWrite fails), so that a large class file is never held whole in
// memory.
struct FilesNewFile {
    using Pieces = std::function<bool(const std::function<bool(std::string_view)>& aWrite,
                                      std::string& anError)>;

    FilesNewFile(std::string aName, std::string aBytes)
        : name(std::move(aName)), bytes(std::move(aBytes)) {}
    FilesNewFile(std::string aName, Pieces aPieces)
        : name(std::move(aName)), pieces(std::move(aPieces)) {}

    std::string name;
    std::string bytes;  // when there are no pieces
    Pieces pieces;
};

class FilesStore {
public:
    // A hold of the store's directory lock, released when it goes (or by
    // release()).  Exclusive to change the store; shared to read several of
    // its files as one commit left them.
    class Lock {
    public:
        Lock() = default;
        ~Lock() { release(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        bool held() const { return myFileSystem != nullptr; }
        void release();

    private:
        friend class FilesStore;
        FileSystem* myFileSystem = nullptr;
        int myHandle = -1;
    };

    // aHeaderPath names the header file; its directory is the text before
    // the last "/" ("." when there is none, "/" when that text is empty).
    FilesStore(FileSystem& aFileSystem, const std::string& aHeaderPath);
    ~FilesStore();
    FilesStore(const FilesStore&) = delete;
    FilesStore& operator=(const FilesStore&) = delete;

    const std::string& directory() const { return myDirectory; }
    const std::string& headerName() const { return myHeaderName; }
    // The commit journal beside the header (header name + ".journal").
    std::string journalName() const { return myHeaderName + ".journal"; }
    // The path of a file of the store, by its name in the directory.
    std::string pathOf(const std::string& aName) const;
    FileSystem& fileSystem() const { return myFileSystem; }

    FileSystem::Presence probe(const std::string& aName);
    bool stamp(const std::string& aName, FileStamp& aStamp);
    // The same through the directory handle the store's locks are taken
    // on, once there is one (no look-up of the directory's path).
    bool stampInDirectory(const std::string& aName, FileStamp& aStamp);
    FileSystem::ReadResult read(const std::string& aName, std::string& aBytes,
                                std::string& anError);
    bool list(std::vector<std::string>& aNames, std::string& anError);

    // Take the directory's lock.  Either way a decided commit that is still
    // waiting for its renames is finished first, so that the files read
    // under the lock all come from one commit.  A lock is never taken while
    // this process holds another one on the same store: flock would wait
    // for itself.
    bool lockExclusive(Lock& aLock, std::string& anError);
    bool lockShared(Lock& aLock, std::string& anError);

    // At open: finishes a commit whose marker is present and removes the new
    // files of commits that were never decided.  False when a marker is
    // damaged or its renames cannot be finished.  recover() takes the
    // exclusive lock itself; recoverLocked() runs under the caller's.
    bool recover(std::string& anError);
    bool recoverLocked(std::string& anError);
    bool hasPendingCommit() const { return myPending; }

    // Replaces every named file by its new contents, all at once, the files
    // in the order given.  False when the commit was not decided: the store
    // is as it was.  commit() takes the exclusive lock itself; commitLocked()
    // runs under the one the caller holds.
    bool commit(const std::vector<FilesNewFile>& aFiles, std::string& anError);
    bool commitLocked(const std::vector<FilesNewFile>& aFiles, std::string& anError);
    // Under the caller's exclusive lock: replaces one file, written beside
    // it, flushed, renamed over it and the directory flushed, which is
    // atomic without a marker.  False when the new contents may not be on
    // disk: the file then holds its old or its new contents, and the caller
    // relies on neither.
    bool replaceLocked(const std::string& aName, const std::string& aBytes,
                       std::string& anError);
    // Under the caller's exclusive lock: cuts the named file to its first
    // aKeep bytes (what an append cut short left after them goes), appends
    // aBytes and flushes the file, creating it when it is missing.  True
    // once aBytes are on disk.  False when they may not be: the file is then
    // cut back to aKeep bytes when that can be done.
    bool appendLocked(const std::string& aName, uint64_t aKeep, std::string_view aBytes,
                      std::string& anError);

private:
    bool takeLock(FileSystem::LockKind aKind, Lock& aLock, std::string& anError);
    std::string markerName() const;
    std::string temporaryOf(const std::string& aName) const;
    bool hasMarker();
    // create, write, flush, close: the file is on disk when this is true.
    bool writeDurably(const std::string& aPath, const FilesNewFile& aFile,
                      std::string& anError);
    // The same in two steps: create and write, leaving the file open
    // (aHandle); then flush and close it (closed either way).
    bool startDurable(const std::string& aPath, const FilesNewFile& aFile, int& aHandle,
                      std::string& anError);
    bool finishDurable(int aHandle, const std::string& aPath, std::string& anError);
    // finishDurable for each started file (handle, path), in order; after
    // the first failure the rest are only closed.  Empties aStarted.
    bool finishAll(std::vector<std::pair<int, std::string>>& aStarted, std::string& anError);
    // How many new files a commit keeps open at once.
    static constexpr size_t kStartedAtOnce = 16;
    void discard(const std::vector<std::string>& aPaths);
    // Under the lock: when a marker is present, renames the new files it
    // names that are still waiting, then removes it.
    bool finishMarker(std::string& anError);
    // Renames the new files, flushes the directory and removes the marker,
    // flushing the directory again with aFlushRemoval.  With aOnlyWaiting
    // only the new files still waiting are renamed (isWaiting).
    bool applyRenames(const FilesCommitRecord& aRecord, bool aOnlyWaiting, bool aFlushRemoval,
                      std::string& anError);
    // Whether the new file aTemporary is there and, given aFile, is the
    // file it identifies.
    bool isWaiting(const std::string& aTemporary, const FilesMarkedFile* aFile);
    bool removeUndecided(std::string& anError);

    FileSystem& myFileSystem;
    std::string myDirectory;
    std::string myHeaderName;
    bool myPending;
    // The handle every lock of this store is taken on, kept between locks,
    // and the process that opened it: a child made by fork shares the
    // parent's open file, and so its lock, and opens one of its own.
    int myLockHandle = -1;
    long myLockOwner = 0;
};

}  // namespace Kov

#endif
