// FilesStore.cpp: atomic replacement of a store's files, with a commit
// marker that lets an interrupted commit be finished later.
//
// The order of the steps is what makes a crash at any point harmless: the
// new files are complete on disk before the marker exists, the marker is on
// disk before any old file is replaced, and the marker goes only after every
// rename is on disk.
#include <drivers/files/FilesStore.h>

#include <drivers/files/FilesCommitMarker.h>

namespace Kov {

// Holds the directory's lock for one scope.
class FilesStore::DirectoryLock {
public:
    DirectoryLock(FileSystem& aFileSystem, const std::string& aDirectory, std::string& anError)
        : myFileSystem(aFileSystem), myLock(-1) {
        myLocked = myFileSystem.lock(aDirectory, myLock, anError);
    }
    ~DirectoryLock() {
        if (myLocked) myFileSystem.unlock(myLock);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool locked() const { return myLocked; }

private:
    FileSystem& myFileSystem;
    int myLock;
    bool myLocked;
};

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

FileSystem::ReadResult FilesStore::read(const std::string& aName, std::string& aBytes,
                                        std::string& anError) {
    return myFileSystem.read(pathOf(aName), aBytes, anError);
}

bool FilesStore::writeDurably(const std::string& aPath, const std::string& aBytes,
                              std::string& anError) {
    int file;
    if (!myFileSystem.create(aPath, file, anError)) return false;
    std::string reason;
    if (!myFileSystem.write(file, aBytes, reason) || !myFileSystem.sync(file, reason)) {
        anError = reason + " (" + aPath + ")";
        std::string ignored;
        myFileSystem.close(file, ignored);
        return false;
    }
    if (!myFileSystem.close(file, reason)) {
        anError = reason + " (" + aPath + ")";
        return false;
    }
    return true;
}

void FilesStore::discard(const std::vector<std::string>& aPaths) {
    // Best effort: what cannot be removed now is removed by the next open.
    std::string ignored;
    for (const std::string& path : aPaths) myFileSystem.remove(path, ignored);
}

bool FilesStore::applyRenames(const std::vector<std::string>& aNames, bool anOnlyWaiting,
                              std::string& anError) {
    for (const std::string& name : aNames) {
        const std::string temporary = temporaryOf(name);
        if (anOnlyWaiting &&
            myFileSystem.probe(temporary) == FileSystem::Presence::Missing) {
            continue;  // renamed before the interruption
        }
        if (!myFileSystem.rename(temporary, pathOf(name), anError)) return false;
    }
    return myFileSystem.syncDirectory(myDirectory, anError) &&
           myFileSystem.remove(pathOf(markerName()), anError) &&
           myFileSystem.syncDirectory(myDirectory, anError);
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
    std::vector<std::string> names;
    if (!decodeCommitMarker(bytes, names, reason)) {
        anError = "the commit marker " + pathOf(markerName()) + " is damaged (" + reason +
                  "); the store is left untouched";
        myPending = true;
        return false;
    }
    if (!applyRenames(names, true, reason)) {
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

bool FilesStore::recover(std::string& anError) {
    std::string reason;
    DirectoryLock lock(myFileSystem, myDirectory, reason);
    if (!lock.locked()) {
        anError = reason;
        return false;
    }
    if (!finishMarker(anError)) return false;
    // Whatever new files are left now belong to commits that never got their
    // marker: they were never part of the store.
    if (!removeUndecided(reason)) {
        anError = "leftovers of an interrupted commit cannot be removed: " + reason;
        return false;
    }
    return true;
}

bool FilesStore::settle(std::string& anError) {
    if (!myPending) return true;
    std::string reason;
    DirectoryLock lock(myFileSystem, myDirectory, reason);
    if (!lock.locked()) {
        anError = "an interrupted commit cannot be finished: " + reason;
        return false;
    }
    return finishMarker(anError);
}

bool FilesStore::commit(const std::vector<std::pair<std::string, std::string>>& aFiles,
                        std::string& anError) {
    std::string reason;
    DirectoryLock lock(myFileSystem, myDirectory, reason);
    if (!lock.locked()) {
        anError = reason;
        return false;
    }
    // Another commit (of this store or of another process that stopped) may
    // have been decided without being finished: it goes first.
    if ((myPending ||
         myFileSystem.probe(pathOf(markerName())) != FileSystem::Presence::Missing) &&
        !finishMarker(anError)) {
        return false;
    }

    std::vector<std::string> names;
    std::vector<std::string> written;
    for (const auto& [name, bytes] : aFiles) {
        const std::string temporary = temporaryOf(name);
        written.push_back(temporary);
        if (!writeDurably(temporary, bytes, anError)) {
            discard(written);
            return false;
        }
        names.push_back(name);
    }

    const std::string markerTemporary = temporaryOf(markerName());
    written.push_back(markerTemporary);
    if (!writeDurably(markerTemporary, encodeCommitMarker(names), anError) ||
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

    // Decided.  What cannot be finished now is finished before this store
    // reads or commits again, or by the next open.
    if (!applyRenames(names, false, reason)) myPending = true;
    return true;
}

}  // namespace Kov
