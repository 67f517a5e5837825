// FilesStore.cpp: atomic replacement of a store's files, with a commit
// marker that lets an interrupted commit be finished later.
//
// The order of the steps is what makes a crash at any point harmless: the
// new files are complete on disk before the marker exists, the marker is on
// disk before any old file is replaced, and the marker goes only after every
// rename is on disk; a marker that comes back acts only on its own files.
#include <drivers/files/FilesStore.h>

#include <drivers/files/FilesCommitMarker.h>

#include <unistd.h>

namespace Kov {

void FilesStore::Lock::release() {
    if (myFileSystem == nullptr) return;
    myFileSystem->letGo(myHandle);  // the store keeps the handle
    myFileSystem = nullptr;
    myHandle = -1;
}

FilesStore::FilesStore(FileSystem& aFileSystem, const std::string& aHeaderPath)
    : myFileSystem(aFileSystem), myPending(false) {
    const size_t slash = aHeaderPath.rfind('/');
    if (slash == std::string::npos) {
        // Not = ".": GCC 12 warns falsely about it at -O3 (-Wrestrict).
        myDirectory.assign(1, '.');
        myHeaderName = aHeaderPath;
    } else {
        myDirectory = slash == 0 ? "/" : aHeaderPath.substr(0, slash);
        myHeaderName = aHeaderPath.substr(slash + 1);
    }
}

FilesStore::~FilesStore() {
    if (myLockHandle >= 0 && myLockOwner == ::getpid()) myFileSystem.unlock(myLockHandle);
}

std::string FilesStore::pathOf(const std::string& aName) const {
    return myDirectory == "/" ? "/" + aName : myDirectory + "/" + aName;
}

std::string FilesStore::markerName() const { return myHeaderName + ".commit"; }

std::string FilesStore::temporaryOf(const std::string& aName) const {
    return pathOf(aName + kFilesTemporarySuffix);
}

FileSystem::Presence FilesStore::probe(const std::string& aName) {
    return myFileSystem.probe(pathOf(aName));
}

bool FilesStore::stamp(const std::string& aName, FileStamp& aStamp) {
    return myFileSystem.stamp(pathOf(aName), aStamp);
}

bool FilesStore::stampInDirectory(const std::string& aName, FileStamp& aStamp) {
    // A child made by fork may look through the parent's handle too: a
    // look changes no lock.  (No getpid() here: it costs a system call.)
    if (myLockHandle >= 0) return myFileSystem.stampIn(myLockHandle, aName, aStamp);
    return stamp(aName, aStamp);
}

FileSystem::ReadResult FilesStore::read(const std::string& aName, std::string& aBytes,
                                        std::string& anError) {
    return myFileSystem.read(pathOf(aName), aBytes, anError);
}

bool FilesStore::list(std::vector<std::string>& aNames, std::string& anError) {
    return myFileSystem.list(myDirectory, aNames, anError);
}

bool FilesStore::startDurable(const std::string& aPath, const FilesNewFile& aFile, int& aHandle,
                              std::string& anError) {
    int file;
    if (!myFileSystem.create(aPath, file, anError)) return false;
    std::string reason;
    const bool written =
        aFile.pieces ? aFile.pieces([&](std::string_view aPiece) {
                           return myFileSystem.write(file, aPiece, reason);
                       }, reason)
                     : myFileSystem.write(file, aFile.bytes, reason);
    if (!written) {
        anError = reason + " (" + aPath + ")";
        std::string ignored;
        myFileSystem.close(file, ignored);
        return false;
    }
    aHandle = file;
    return true;
}

bool FilesStore::finishDurable(int aHandle, const std::string& aPath, std::string& anError) {
    std::string reason;
    if (!myFileSystem.sync(aHandle, reason)) {
        anError = reason + " (" + aPath + ")";
        std::string ignored;
        myFileSystem.close(aHandle, ignored);
        return false;
    }
    if (!myFileSystem.close(aHandle, reason)) {
        anError = reason + " (" + aPath + ")";
        return false;
    }
    return true;
}

bool FilesStore::writeDurably(const std::string& aPath, const FilesNewFile& aFile,
                              std::string& anError) {
    int file;
    return startDurable(aPath, aFile, file, anError) && finishDurable(file, aPath, anError);
}

bool FilesStore::finishAll(std::vector<std::pair<int, std::string>>& aStarted,
                           std::string& anError) {
    bool finished = true;
    for (const auto& [handle, path] : aStarted) {
        if (!finished) {
            std::string ignored;
            myFileSystem.close(handle, ignored);  // given up: its file is discarded
        } else {
            finished = finishDurable(handle, path, anError);
        }
    }
    aStarted.clear();
    return finished;
}

void FilesStore::discard(const std::vector<std::string>& aPaths) {
    // Best effort: what cannot be removed now is removed by the next open.
    std::string ignored;
    for (const std::string& path : aPaths) myFileSystem.remove(path, ignored);
}

bool FilesStore::applyRenames(const FilesCommitRecord& aRecord, bool anOnlyWaiting,
                              bool aFlushRemoval, std::string& anError) {
    // Identities hold only in the directory the commit was made in: a
    // store copied elsewhere since has other inodes, and its marker acts
    // on names, as one without identities does.
    uint64_t inode = 0;
    uint64_t generation = 0;
    const bool identified = aRecord.identified && myLockHandle >= 0 &&
                            myFileSystem.identify(myLockHandle, inode, generation) &&
                            inode == aRecord.directoryInode &&
                            generation == aRecord.directoryGeneration;
    for (const FilesMarkedFile& file : aRecord.files) {
        const std::string temporary = temporaryOf(file.name);
        if (anOnlyWaiting && !isWaiting(temporary, identified ? &file : nullptr)) continue;
        if (!myFileSystem.rename(temporary, pathOf(file.name), anError)) return false;
    }
    if (!myFileSystem.syncDirectory(myDirectory, anError) ||
        !myFileSystem.remove(pathOf(markerName()), anError)) {
        return false;
    }
    return !aFlushRemoval || myFileSystem.syncDirectory(myDirectory, anError);
}

bool FilesStore::isWaiting(const std::string& aTemporary, const FilesMarkedFile* aFile) {
    if (aFile == nullptr) return myFileSystem.probe(aTemporary) != FileSystem::Presence::Missing;
    int handle = -1;
    FileStamp stamp;
    std::string ignored;
    // Not to be told: the rename is tried, and says why it fails.
    if (!myFileSystem.hold(aTemporary, handle, stamp, ignored)) return true;
    if (!stamp.exists) return false;  // renamed before the interruption
    // A new file of the marker's own commit, or, with a marker a crash
    // brought back, one of a later commit that was never decided.
    uint64_t inode = 0;
    uint64_t generation = 0;
    const bool known = myFileSystem.identify(handle, inode, generation);
    myFileSystem.release(handle);
    return !known || (inode == aFile->inode && generation == aFile->generation);
}

bool FilesStore::replaceLocked(const std::string& aName, const std::string& aBytes,
                               std::string& anError) {
    // Until the rename the new file is a leftover that the next open
    // removes; after it the file is in place, and on disk once the
    // directory is.
    const std::string temporary = temporaryOf(aName);
    if (!writeDurably(temporary, FilesNewFile(aName, aBytes), anError) ||
        !myFileSystem.rename(temporary, pathOf(aName), anError)) {
        discard({temporary});
        return false;
    }
    return myFileSystem.syncDirectory(myDirectory, anError);
}

bool FilesStore::appendLocked(const std::string& aName, uint64_t aKeep, std::string_view aBytes,
                              std::string& anError) {
    const std::string path = pathOf(aName);
    int file;
    if (!myFileSystem.openAppend(path, file, anError)) return false;
    // A file that was empty may have just been created: its directory entry
    // is flushed too (needlessly for one a fold left empty, once per fold).
    FileStamp opened;
    const bool created = !myFileSystem.stampHeld(file, opened) || opened.size == 0;
    std::string reason;
    if (myFileSystem.truncate(file, aKeep, reason) && myFileSystem.write(file, aBytes, reason) &&
        myFileSystem.sync(file, reason)) {
        const bool closed = myFileSystem.close(file, reason);
        // A new file is on disk once its directory entry is.
        if (closed && (!created || myFileSystem.syncDirectory(myDirectory, reason))) return true;
        anError = reason + " (" + path + ")";
        // The bytes are whole in the file; only their place on disk is in
        // doubt.  Cut them off again so that a failure stays a failure.
        if (myFileSystem.openAppend(path, file, reason)) {
            if (myFileSystem.truncate(file, aKeep, reason)) myFileSystem.sync(file, reason);
            myFileSystem.close(file, reason);
        }
        return false;
    }
    anError = reason + " (" + path + ")";
    std::string ignored;
    if (myFileSystem.truncate(file, aKeep, ignored)) myFileSystem.sync(file, ignored);
    myFileSystem.close(file, ignored);
    return false;
}

bool FilesStore::finishMarker(std::string& anError) {
    std::string bytes;
    std::string reason;
    switch (myFileSystem.read(pathOf(markerName()), bytes, reason)) {
    case FileSystem::ReadResult::Missing:
        myPending = false;
        return true;
    case FileSystem::ReadResult::Failed:
        anError = "an interrupted commit cannot be finished: " + reason;
        myPending = true;
        return false;
    case FileSystem::ReadResult::Ok:
        break;
    }
    FilesCommitRecord record;
    if (!decodeCommitMarker(bytes, record, reason)) {
        anError = "the commit marker " + pathOf(markerName()) + " is damaged (" + reason +
                  "); the store is left untouched";
        myPending = true;
        return false;
    }
    if (!applyRenames(record, true, true, reason)) {
        anError = "an interrupted commit cannot be finished: " + reason;
        myPending = true;
        return false;
    }
    myPending = false;
    return true;
}

bool FilesStore::removeUndecided(std::string& anError) {
    std::vector<std::string> names;
    if (!myFileSystem.list(myDirectory, names, anError)) return false;
    const std::string suffix = kFilesTemporarySuffix;
    std::vector<std::string> leftovers;
    for (const std::string& name : names) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            leftovers.push_back(pathOf(name));
        }
    }
    for (const std::string& path : leftovers) {
        if (!myFileSystem.remove(path, anError)) return false;
    }
    return true;
}

bool FilesStore::takeLock(FileSystem::LockKind aKind, Lock& aLock, std::string& anError) {
    aLock.release();
    // Letting go of a lock on the parent's open file would let go of the
    // parent's lock: a child leaves it alone.
    if (myLockHandle >= 0 && myLockOwner != ::getpid()) myLockHandle = -1;
    if (myLockHandle >= 0) {
        if (!myFileSystem.relock(myLockHandle, aKind, anError)) {
            anError += " (" + myDirectory + ")";
            return false;
        }
    } else {
        int handle = -1;
        if (!myFileSystem.lock(myDirectory, aKind, handle, anError)) return false;
        myLockHandle = handle;
        myLockOwner = ::getpid();
    }
    aLock.myFileSystem = &myFileSystem;
    aLock.myHandle = myLockHandle;
    return true;
}

bool FilesStore::hasMarker() {
    return myPending || myFileSystem.probe(pathOf(markerName())) != FileSystem::Presence::Missing;
}

bool FilesStore::lockExclusive(Lock& aLock, std::string& anError) {
    if (!takeLock(FileSystem::LockKind::Exclusive, aLock, anError)) return false;
    // Another commit (of this store or of another process that stopped) may
    // have been decided without being finished: it goes first.
    if (hasMarker() && !finishMarker(anError)) {
        aLock.release();
        return false;
    }
    return true;
}

bool FilesStore::lockShared(Lock& aLock, std::string& anError) {
    // A reader cannot finish a commit under a shared lock; it lets go, takes
    // the exclusive one to finish it and tries again.  Each round finishes a
    // commit, so only a store that keeps being interrupted takes many.
    for (int round = 0; round < 100; ++round) {
        if (!takeLock(FileSystem::LockKind::Shared, aLock, anError)) return false;
        if (!hasMarker()) return true;
        aLock.release();
        if (!lockExclusive(aLock, anError)) return false;
        aLock.release();
    }
    anError = "an interrupted commit keeps coming back in " + myDirectory;
    return false;
}

bool FilesStore::recover(std::string& anError) {
    Lock lock;
    return takeLock(FileSystem::LockKind::Exclusive, lock, anError) && recoverLocked(anError);
}

bool FilesStore::recoverLocked(std::string& anError) {
    std::string reason;
    if (!finishMarker(anError)) return false;
    // Whatever new files are left now belong to commits that never got their
    // marker: they were never part of the store.
    if (!removeUndecided(reason)) {
        anError = "leftovers of an interrupted commit cannot be removed: " + reason;
        return false;
    }
    return true;
}

bool FilesStore::commit(const std::vector<FilesNewFile>& aFiles, std::string& anError) {
    Lock lock;
    return lockExclusive(lock, anError) && commitLocked(aFiles, anError);
}

bool FilesStore::commitLocked(const std::vector<FilesNewFile>& aFiles, std::string& anError) {
    std::string reason;
    FilesCommitRecord record;
    std::vector<std::string> written;
    // Every new file, and then the marker, is written and on its way to
    // the disk before the first is waited for, so that the disk writes
    // them together rather than one after the other.  That changes nothing
    // of what a crash can leave: the marker is only a new file like the
    // others until it is renamed into place, which happens once every one
    // of them is on disk.  At most kStartedAtOnce files are open at a time.
    std::vector<std::pair<int, std::string>> started;
    record.identified =
        myLockHandle >= 0 &&
        myFileSystem.identify(myLockHandle, record.directoryInode, record.directoryGeneration);
    auto start = [&](const std::string& aTemporary, const FilesNewFile& aFile,
                     FilesMarkedFile* aMarked) {
        written.push_back(aTemporary);
        int handle;
        if (!startDurable(aTemporary, aFile, handle, anError)) {
            std::string ignored;
            finishAll(started, ignored);
            return false;
        }
        if (aMarked != nullptr) {
            record.identified = record.identified &&
                                myFileSystem.identify(handle, aMarked->inode, aMarked->generation);
        }
        myFileSystem.startWriting(handle);
        started.emplace_back(handle, aTemporary);
        return started.size() < kStartedAtOnce || finishAll(started, anError);
    };
    record.files.reserve(aFiles.size());
    for (const FilesNewFile& file : aFiles) {
        record.files.emplace_back();
        record.files.back().name = file.name;
        if (!start(temporaryOf(file.name), file, &record.files.back())) {
            discard(written);
            return false;
        }
    }

    const std::string markerTemporary = temporaryOf(markerName());
    const std::string marker = encodeCommitMarker(record);
    if (!start(markerTemporary, FilesNewFile(markerName(), marker), nullptr) ||
        !finishAll(started, anError) ||
        !myFileSystem.rename(markerTemporary, pathOf(markerName()), anError)) {
        discard(written);
        return false;
    }
    written.pop_back();
    if (!myFileSystem.syncDirectory(myDirectory, anError)) {
        // The marker may not be on disk yet: take the commit back if we can.
        if (myFileSystem.remove(pathOf(markerName()), reason)) {
            discard(written);
            return false;
        }
        // The marker stays, so the commit stands; it is finished below or
        // later.
    }

    // Decided.  What cannot be finished now is finished under the next
    // lock of the store, or by the next open.
    //
    // The directory is flushed three times, and none of them can be left
    // out or run alongside another: the marker's rename is on disk before
    // any old file is replaced (else a crash could leave some files new
    // and no marker to finish the others), and the renames are on disk
    // before the marker's removal (else a crash could leave the marker gone
    // and some files old).  Only the removal need not be waited for, when
    // the marker identifies its new files (inode and generation: a file
    // made later in the same inode has another generation).  A crash that
    // brings the marker back makes the next open finish it again, which
    // renames only new files still there with the identities the marker
    // gives: its own were all renamed before the removal, and those of a
    // later commit whose own marker never replaced this one on disk are
    // other files, dropped as leftovers.  A marker without identities (a
    // file system without generations) is removed and flushed.
    if (!applyRenames(record, false, !record.identified, reason)) myPending = true;
    return true;
}

}  // namespace Kov
