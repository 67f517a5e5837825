// FileSystem.h: the file operations of the flat-file store, behind one
// seam.
//
// The store touches the disk only through a FileSystem: reading a whole
// file, holding one open and reading the end of a held one, creating,
// appending to, cutting and writing one, flushing it to disk, renaming,
// removing, flushing a directory, listing one, and locking it.  Files are
// only ever read, never mapped into memory: a file that another program
// cuts short while it is read can give a short read, never a fault.  The
// driver uses the platform's implementation (posixFileSystem); tests substitute one that fails a chosen operation, to
// show that a commit interrupted at any step leaves the store as it was or
// as it was meant to be.
//
// Every operation that can fail answers false (or Failed) and describes
// the failure, with the path and the system's reason, in anError.
//
// Thread-safety: the platform's implementation keeps no state and may be
// used from any thread.
#ifndef KOV_DRIVERS_FILES_FILE_SYSTEM_H
#define KOV_DRIVERS_FILES_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kov {

// What tells one version of a file from another: replacing a file by
// renaming a new one over it always changes the inode, and takes the old
// file's last link (and changes its status time).
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // status change, nanoseconds
    uint64_t links = 0;    // names the file has in directories

    bool operator==(const FileStamp&) const = default;
};

class FileSystem {
public:
    enum class Presence {
        Missing,    // no such file
        ReadWrite,  // exists, and this process may read and write it
        Restricted  // exists (or cannot be looked at), but not both
    };
    enum class ReadResult { Ok, Missing, Failed };

    virtual ~FileSystem() = default;

    virtual Presence probe(const std::string& aPath) = 0;
    // The stamp of a file (not existing when it is missing); false when it
    // cannot be looked at.
    virtual bool stamp(const std::string& aPath, FileStamp& aStamp) = 0;
    // The whole file.
    virtual ReadResult read(const std::string& aPath, std::string& aBytes,
                            std::string& anError) = 0;
    // Creates or empties a file that only its owner may read and write, and
    // opens it for writing.
    virtual bool create(const std::string& aPath, int& aFile, std::string& anError) = 0;
    // Opens a file for appending, creating it (for its owner only) when it
    // is missing; every write then goes to its end.
    virtual bool openAppend(const std::string& aPath, int& aFile, std::string& anError) = 0;
    // Cuts an open file to its first aSize bytes.
    virtual bool truncate(int aFile, uint64_t aSize, std::string& anError) = 0;
    // All of aBytes, or false.
    virtual bool write(int aFile, std::string_view aBytes, std::string& anError) = 0;
    // Flushes the file's contents to disk.
    virtual bool sync(int aFile, std::string& anError) = 0;
    // Starts writing what was written to an open file to disk, without
    // waiting, so that a later sync() of it waits less.  A hint: what goes
    // wrong shows at sync().
    virtual void startWriting(int aFile) { (void)aFile; }
    // The identity of an open file (or directory): its inode number and the
    // generation the file system gave it when it made it in that inode, so
    // that a file made later in the same inode has another.  False when the
    // file system keeps no generations (the default here).
    virtual bool identify(int aFile, uint64_t& anInode, uint64_t& aGeneration) {
        (void)aFile;
        (void)anInode;
        (void)aGeneration;
        return false;
    }
    virtual bool close(int aFile, std::string& anError) = 0;
    // Atomically replaces aTo, if it exists, by aFrom.
    virtual bool rename(const std::string& aFrom, const std::string& aTo,
                        std::string& anError) = 0;
    // A file that is already missing counts as removed.
    virtual bool remove(const std::string& aPath, std::string& anError) = 0;
    // Flushes a directory's entries (creations, renames, removals) to disk.
    virtual bool syncDirectory(const std::string& aDirectory, std::string& anError) = 0;
    // The names in a directory, without "." and "..".
    virtual bool list(const std::string& aDirectory, std::vector<std::string>& aNames,
                      std::string& anError) = 0;
    // Keeps a file open until release(), so that its identity (device and
    // inode) cannot pass to another file meanwhile: a later stamp() of the
    // path equals aStamp exactly as long as the file was not replaced.
    // Missing is no failure: aStamp then says the file does not exist, and
    // there is nothing to release.
    virtual bool hold(const std::string& aPath, int& aHandle, FileStamp& aStamp,
                      std::string& anError) = 0;
    virtual void release(int aHandle) = 0;
    // The stamp of a held file (or one open for writing) as it is now,
    // without looking its path up: while its links and status time are
    // those it had, it is still the file its path names.
    virtual bool stampHeld(int aHandle, FileStamp& aStamp) = 0;
    // The bytes of a held file from anOffset to its end as it is now (none
    // when it is shorter).  The handle must hold an existing file.
    virtual bool readFrom(int aHandle, uint64_t anOffset, std::string& aBytes,
                          std::string& anError) = 0;
    // Waits for the advisory lock of a directory: exclusive for a process
    // that changes the store, shared for one that reads several of its files
    // and needs them from one commit.
    enum class LockKind { Shared, Exclusive };
    virtual bool lock(const std::string& aDirectory, LockKind aKind, int& aLock,
                      std::string& anError) = 0;
    // Lets go of the lock and of its handle.
    virtual void unlock(int aLock) = 0;
    // Lets go of the lock but keeps its handle, for relock().
    virtual void letGo(int aLock) = 0;
    // Waits for the lock again on a handle that lock() gave.
    virtual bool relock(int aLock, LockKind aKind, std::string& anError) = 0;
    // stamp() of a file in the directory a lock() handle was taken on, by
    // its name there: the directory's path is not looked up again.
    virtual bool stampIn(int aLock, const std::string& aName, FileStamp& aStamp) = 0;

};

// The platform's file system.
FileSystem& posixFileSystem();

}  // namespace Kov

#endif
