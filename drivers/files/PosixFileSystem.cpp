// PosixFileSystem.cpp: the platform's file operations for the flat-file
// store (POSIX: open, write, fsync, rename, unlink, flock).
//
// New files are created with mode 0600 and set to it again when they
// existed, so the store's files are readable and writable by their owner
// only, whatever the process's umask or a leftover file allowed.  Links are
// not followed when a new file is created, so a planted symbolic link cannot
// redirect a write.  Every file of the store is opened without waiting
// (O_NONBLOCK) and refused, by name, unless it is a regular file: a FIFO put
// in a store file's place would otherwise block the open of every program
// that opens the store until another one opened its other end, and a
// device could block or never end.
#include <drivers/files/FileSystem.h>

#include <db/HeapPages.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/fs.h>
#endif

namespace Kov {

namespace {

std::string failure(const char* anOperation, const std::string& aPath) {
    return std::string(anOperation) + " " + aPath + ": " + std::strerror(errno);
}

// For operations on an open file, whose path the caller adds.
std::string failure(const char* anOperation) {
    return std::string(anOperation) + ": " + std::strerror(errno);
}

FileStamp stampOf(const struct stat& anInfo) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(anInfo.st_dev);
    stamp.inode = static_cast<uint64_t>(anInfo.st_ino);
    stamp.size = static_cast<uint64_t>(anInfo.st_size);
    stamp.modified = static_cast<int64_t>(anInfo.st_mtim.tv_sec) * 1000000000 +
                     anInfo.st_mtim.tv_nsec;
    stamp.changed = static_cast<int64_t>(anInfo.st_ctim.tv_sec) * 1000000000 +
                    anInfo.st_ctim.tv_nsec;
    stamp.links = static_cast<uint64_t>(anInfo.st_nlink);
    return stamp;
}

// The stamp of a path (relative to aDirectory when it is relative); a
// missing file is no failure.
bool stampAt(int aDirectory, const std::string& aPath, FileStamp& aStamp) {
    struct stat info;
    if (::fstatat(aDirectory, aPath.c_str(), &info, 0) != 0) {
        if (errno != ENOENT) return false;
        aStamp = FileStamp();
        return true;
    }
    aStamp = stampOf(info);
    return true;
}

int openRetrying(const char* aPath, int aFlags, mode_t aMode = 0) {
    int fd;
    do {
        fd = ::open(aPath, aFlags, aMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Sets a file's length, again when a signal interrupted the call.
bool truncateRetrying(int aFile, uint64_t aSize) {
    int result;
    do {
        result = ::ftruncate(aFile, static_cast<off_t>(aSize));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// What a file that is no regular file is, for the message that refuses it.
const char* kindOf(mode_t aMode) {
    if (S_ISFIFO(aMode)) return "a FIFO";
    if (S_ISDIR(aMode)) return "a directory";
    if (S_ISSOCK(aMode)) return "a socket";
    if (S_ISCHR(aMode) || S_ISBLK(aMode)) return "a device";
    return "something else";
}

// Opens aPath with aFlags without waiting, as a regular file only (see
// above), and then makes the handle wait again as usual.  -1 when it
// fails, with aMissing set when there is no such file (anError is then
// left alone) and anError saying why otherwise.
int openRegular(const std::string& aPath, int aFlags, const char* aFailure, bool& aMissing,
                std::string& anError) {
    aMissing = false;
    const int fd = openRetrying(aPath.c_str(), aFlags | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        aMissing = errno == ENOENT;
        // Opening a FIFO that nothing reads for writing answers ENXIO.
        anError = errno == ENXIO ? std::string(aFailure) + " " + aPath +
                                       ": it is a FIFO or a device, not a regular file"
                                 : failure(aFailure, aPath);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        anError = failure("can not look at", aPath);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        anError = std::string(aFailure) + " " + aPath + ": it is " + kindOf(info.st_mode) +
                  ", not a regular file";
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        anError = failure(aFailure, aPath);
        ::close(fd);
        return -1;
    }
    return fd;
}

// Opens a file for writing, creating it when missing, readable and
// writable by its owner only whatever it allowed before.
bool openForOwner(const std::string& aPath, int aFlags, const char* aFailure, int& aFile,
                  std::string& anError) {
    bool missing;
    const int fd = openRegular(aPath, O_WRONLY | O_CREAT | O_NOFOLLOW | aFlags, aFailure,
                               missing, anError);
    if (fd < 0) return false;
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        anError = failure("can not restrict the mode of", aPath);
        ::close(fd);
        return false;
    }
    aFile = fd;
    return true;
}

// Reads an open file from anOffset to its end; false with errno set.
bool readToEnd(int aFile, uint64_t anOffset, std::string& aBytes) {
    // Straight into the string, sized to what the file holds past the
    // offset and a byte more (so that the end is seen without growing it):
    // class files are read whole, and a string grown chunk by chunk would be
    // copied again and again, each time into pages a new process touches
    // first.
    struct stat info;
    const size_t expected =
        ::fstat(aFile, &info) == 0 && static_cast<uint64_t>(info.st_size) > anOffset
            ? static_cast<size_t>(static_cast<uint64_t>(info.st_size) - anOffset)
            : 0;
    const size_t start = aBytes.size();
    size_t length = start;
    const size_t room = start + std::max<size_t>(expected + 1, 4096);
    if (start == 0 && aBytes.capacity() < room) {
        aBytes.reserve(room);
        HeapPages::offerBlock(aBytes.data(), aBytes.capacity());
    }
    aBytes.resize(room);
    off_t at = static_cast<off_t>(anOffset);
    for (;;) {
        if (length == aBytes.size()) aBytes.resize(aBytes.size() * 2);
        const ssize_t n = ::pread(aFile, aBytes.data() + length, aBytes.size() - length, at);
        if (n > 0) {
            length += static_cast<size_t>(n);
            at += n;
        } else if (n == 0) {
            aBytes.resize(length);
            return true;
        } else if (errno != EINTR) {
            aBytes.resize(start);
            return false;
        }
    }
}

class PosixFileSystem : public FileSystem {
public:
    Presence probe(const std::string& aPath) override {
        if (::access(aPath.c_str(), F_OK) != 0 && errno == ENOENT) return Presence::Missing;
        return ::access(aPath.c_str(), R_OK | W_OK) == 0 ? Presence::ReadWrite
                                                         : Presence::Restricted;
    }

    bool stamp(const std::string& aPath, FileStamp& aStamp) override {
        return stampAt(AT_FDCWD, aPath, aStamp);
    }

    bool stampIn(int aLock, const std::string& aName, FileStamp& aStamp) override {
        return stampAt(aLock, aName, aStamp);
    }

    bool hold(const std::string& aPath, int& aHandle, FileStamp& aStamp,
              std::string& anError) override {
        aHandle = -1;
        aStamp = FileStamp();
        bool missing;
        const int fd = openRegular(aPath, O_RDONLY, "can not open", missing, anError);
        if (fd < 0) return missing;  // missing: no failure
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            anError = failure("can not look at", aPath);
            ::close(fd);
            return false;
        }
        aHandle = fd;
        aStamp = stampOf(info);
        return true;
    }

    void release(int aHandle) override {
        if (aHandle >= 0) ::close(aHandle);
    }

    bool stampHeld(int aHandle, FileStamp& aStamp) override {
        struct stat info;
        if (::fstat(aHandle, &info) != 0) return false;
        aStamp = stampOf(info);
        return true;
    }

    bool readFrom(int aHandle, uint64_t anOffset, std::string& aBytes,
                  std::string& anError) override {
        std::string bytes;
        if (!readToEnd(aHandle, anOffset, bytes)) {
            anError = failure("can not read");
            return false;
        }
        aBytes = std::move(bytes);
        return true;
    }

    ReadResult read(const std::string& aPath, std::string& aBytes,
                    std::string& anError) override {
        bool missing;
        const int fd = openRegular(aPath, O_RDONLY, "can not open", missing, anError);
        if (fd < 0) return missing ? ReadResult::Missing : ReadResult::Failed;
        std::string bytes;
        if (!readToEnd(fd, 0, bytes)) {
            anError = failure("can not read", aPath);
            ::close(fd);
            return ReadResult::Failed;
        }
        ::close(fd);
        aBytes = std::move(bytes);
        return ReadResult::Ok;
    }

    bool create(const std::string& aPath, int& aFile, std::string& anError) override {
        return openForOwner(aPath, O_TRUNC, "can not create", aFile, anError);
    }

    bool openAppend(const std::string& aPath, int& aFile, std::string& anError) override {
        return openForOwner(aPath, O_APPEND, "can not open for appending", aFile, anError);
    }

    bool truncate(int aFile, uint64_t aSize, std::string& anError) override {
        // Nothing to cut, as after every append that was not cut short:
        // ftruncate would still update the file's times.
        struct stat info;
        if (::fstat(aFile, &info) == 0 && static_cast<uint64_t>(info.st_size) == aSize) {
            return true;
        }
        if (!truncateRetrying(aFile, aSize)) {
            anError = failure("can not cut");
            return false;
        }
        return true;
    }

    bool write(int aFile, std::string_view aBytes, std::string& anError) override {
        while (!aBytes.empty()) {
            const ssize_t n = ::write(aFile, aBytes.data(), aBytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                anError = failure("can not write");
                return false;
            }
            aBytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    bool sync(int aFile, std::string& anError) override {
        if (::fsync(aFile) != 0) {
            anError = failure("can not flush to disk");
            return false;
        }
        return true;
    }

    bool identify(int aFile, uint64_t& anInode, uint64_t& aGeneration) override {
#if defined(__linux__)
        struct stat info;
        // The file systems that keep generations (ext4, XFS, Btrfs) hand
        // them out as an int.
        int generation = 0;
        if (::fstat(aFile, &info) != 0 || ::ioctl(aFile, FS_IOC_GETVERSION, &generation) != 0) {
            return false;
        }
        anInode = static_cast<uint64_t>(info.st_ino);
        aGeneration = static_cast<uint32_t>(generation);
        return true;
#else
        (void)aFile;
        (void)anInode;
        (void)aGeneration;
        return false;
#endif
    }

    void startWriting(int aFile) override {
#if defined(__linux__)
        // The whole file; an error surfaces again at fsync().
        (void)::sync_file_range(aFile, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
        (void)aFile;
#endif
    }

    bool close(int aFile, std::string& anError) override {
        if (::close(aFile) != 0) {
            anError = failure("can not close");
            return false;
        }
        return true;
    }

    bool rename(const std::string& aFrom, const std::string& aTo,
                std::string& anError) override {
        if (::rename(aFrom.c_str(), aTo.c_str()) != 0) {
            anError = failure("can not rename", aFrom + " to " + aTo);
            return false;
        }
        return true;
    }

    bool remove(const std::string& aPath, std::string& anError) override {
        if (::unlink(aPath.c_str()) != 0 && errno != ENOENT) {
            anError = failure("can not remove", aPath);
            return false;
        }
        return true;
    }

    bool syncDirectory(const std::string& aDirectory, std::string& anError) override {
        const int fd = openRetrying(aDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            anError = failure("can not flush the directory", aDirectory);
            if (fd >= 0) ::close(fd);
            return false;
        }
        ::close(fd);
        return true;
    }

    bool list(const std::string& aDirectory, std::vector<std::string>& aNames,
              std::string& anError) override {
        DIR* dir = ::opendir(aDirectory.c_str());
        if (dir == nullptr) {
            anError = failure("can not list the directory", aDirectory);
            return false;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        aNames = std::move(names);
        return true;
    }

    bool lock(const std::string& aDirectory, LockKind aKind, int& aLock,
              std::string& anError) override {
        const int fd = openRetrying(aDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            anError = failure("can not open the directory", aDirectory);
            return false;
        }
        // Each handle is an open file of its own: flock excludes other open
        // files, so two drivers of one process exclude each other too.
        if (!relock(fd, aKind, anError)) {
            anError += " (" + aDirectory + ")";
            ::close(fd);
            return false;
        }
        aLock = fd;
        return true;
    }

    void unlock(int aLock) override {
        ::flock(aLock, LOCK_UN);
        ::close(aLock);
    }

    void letGo(int aLock) override { ::flock(aLock, LOCK_UN); }

    bool relock(int aLock, LockKind aKind, std::string& anError) override {
        const int operation = aKind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
        int result;
        do {
            result = ::flock(aLock, operation);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            anError = failure("can not lock the directory");
            return false;
        }
        return true;
    }

};

}  // namespace

FileSystem& posixFileSystem() {
    static PosixFileSystem theFileSystem;
    return theFileSystem;
}

}  // namespace Kov
