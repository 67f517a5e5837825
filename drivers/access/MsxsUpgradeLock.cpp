// MsxsUpgradeLock.cpp: the upgrade lock of an Access database through
// POSIX open and flock.
#include <drivers/access/MsxsUpgradeLock.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace Kov {

namespace {

// How often a waiting program asks again.
constexpr std::chrono::milliseconds thePause(50);

String reason(int anError) { return String(std::strerror(anError)); }

}  // namespace

MsxsUpgradeLock::~MsxsUpgradeLock() { giveBack(); }

String MsxsUpgradeLock::fileOf(const String& aDatabase) { return aDatabase + ".kovupgrade"; }

bool MsxsUpgradeLock::take(const String& aDatabase, int aWaitSeconds, String& aFailure) {
    if (isHeld()) return true;
    const String path = fileOf(aDatabase);
    // Read-only: another user who may not write it locks it all the same.
    const int file = ::open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        aFailure = "the lock file " + path + " could not be opened: " + reason(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(aWaitSeconds);
    for (;;) {
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            myFile = file;
            return true;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(file);
            aFailure = "the lock file " + path + " could not be locked: " + reason(error);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(thePause);
    }
    ::close(file);
    return false;
}

void MsxsUpgradeLock::giveBack() {
    if (!isHeld()) return;
    // Closing the only opening of the file ends its lock.
    ::close(myFile);
    myFile = -1;
}

}  // namespace Kov
