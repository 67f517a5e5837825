// FaultyFileSystem.h: the platform's file system with one operation made
// to fail, for crash-safety tests.
//
// Operations that can fail are counted from 1.  Looks at a file's stamp
// never fail; they are counted apart, to show when a check reads no file.  In FailOne mode only the
// chosen operation fails and the process goes on; in CrashFrom mode the
// chosen operation and every later one fail, as if the process had died
// there (a write that fails that way leaves half its bytes behind, as a
// write cut short does).  Closing and unlocking still release what they
// hold, so a test can go on after a simulated crash.
#ifndef KOV_TESTS_DRIVERS_FILES_FAULTY_FILE_SYSTEM_H
#define KOV_TESTS_DRIVERS_FILES_FAULTY_FILE_SYSTEM_H

#include <drivers/files/FileSystem.h>

#include <string>
#include <vector>

namespace kovtest {

class FaultyFileSystem : public Kov::FileSystem {
public:
    enum class Mode { Off, FailOne, CrashFrom };

    // Starts counting anew and arms the fault (Off: no fault).
    void arm(Mode aMode, int anOperation) {
        myMode = aMode;
        myTarget = anOperation;
        myCount = 0;
    }
    int count() const { return myCount; }
    // The looks at files' stamps so far (none of them fails).
    int looks() const { return myLooks; }
    // Makes probe() answer Restricted for this path: the file exists but
    // may not be both read and written (a mode that root would ignore).
    void restrict(const std::string& aPath) { myPresence.push_back(aPath); }

    Presence probe(const std::string& aPath) override {
        for (const std::string& path : myPresence) {
            if (path == aPath) return Presence::Restricted;
        }
        return real().probe(aPath);
    }
    bool stamp(const std::string& aPath, Kov::FileStamp& aStamp) override {
        ++myLooks;
        return real().stamp(aPath, aStamp);
    }
    ReadResult read(const std::string& aPath, std::string& aBytes,
                    std::string& anError) override {
        if (fault(anError)) return ReadResult::Failed;
        return real().read(aPath, aBytes, anError);
    }
    bool create(const std::string& aPath, int& aFile, std::string& anError) override {
        return !fault(anError) && real().create(aPath, aFile, anError);
    }
    bool openAppend(const std::string& aPath, int& aFile, std::string& anError) override {
        return !fault(anError) && real().openAppend(aPath, aFile, anError);
    }
    bool truncate(int aFile, uint64_t aSize, std::string& anError) override {
        return !fault(anError) && real().truncate(aFile, aSize, anError);
    }
    bool write(int aFile, std::string_view aBytes, std::string& anError) override {
        if (fault(anError)) {
            std::string ignored;
            real().write(aFile, aBytes.substr(0, aBytes.size() / 2), ignored);
            return false;
        }
        return real().write(aFile, aBytes, anError);
    }
    bool sync(int aFile, std::string& anError) override {
        return !fault(anError) && real().sync(aFile, anError);
    }
    // A hint that cannot fail: not a fault point.
    void startWriting(int aFile) override { real().startWriting(aFile); }
    // A look: not a fault point.
    bool identify(int aFile, uint64_t& anInode, uint64_t& aGeneration) override {
        return real().identify(aFile, anInode, aGeneration);
    }
    bool close(int aFile, std::string& anError) override {
        const bool failed = fault(anError);
        std::string reason;
        const bool closed = real().close(aFile, reason);
        if (!failed && !closed) anError = reason;
        return !failed && closed;
    }
    bool rename(const std::string& aFrom, const std::string& aTo,
                std::string& anError) override {
        return !fault(anError) && real().rename(aFrom, aTo, anError);
    }
    bool remove(const std::string& aPath, std::string& anError) override {
        return !fault(anError) && real().remove(aPath, anError);
    }
    bool syncDirectory(const std::string& aDirectory, std::string& anError) override {
        return !fault(anError) && real().syncDirectory(aDirectory, anError);
    }
    bool list(const std::string& aDirectory, std::vector<std::string>& aNames,
              std::string& anError) override {
        return !fault(anError) && real().list(aDirectory, aNames, anError);
    }
    bool hold(const std::string& aPath, int& aHandle, Kov::FileStamp& aStamp,
              std::string& anError) override {
        return !fault(anError) && real().hold(aPath, aHandle, aStamp, anError);
    }
    void release(int aHandle) override { real().release(aHandle); }
    bool stampHeld(int aHandle, Kov::FileStamp& aStamp) override {
        ++myLooks;
        return real().stampHeld(aHandle, aStamp);
    }
    bool readFrom(int aHandle, uint64_t anOffset, std::string& aBytes,
                  std::string& anError) override {
        return !fault(anError) && real().readFrom(aHandle, anOffset, aBytes, anError);
    }
    bool lock(const std::string& aDirectory, LockKind aKind, int& aLock,
              std::string& anError) override {
        return !fault(anError) && real().lock(aDirectory, aKind, aLock, anError);
    }
    void unlock(int aLock) override { real().unlock(aLock); }
    void letGo(int aLock) override { real().letGo(aLock); }
    bool relock(int aLock, LockKind aKind, std::string& anError) override {
        return !fault(anError) && real().relock(aLock, aKind, anError);
    }
    bool stampIn(int aLock, const std::string& aName, Kov::FileStamp& aStamp) override {
        ++myLooks;
        return real().stampIn(aLock, aName, aStamp);
    }

private:
    static Kov::FileSystem& real() { return Kov::posixFileSystem(); }

    bool fault(std::string& anError) {
        ++myCount;
        const bool fails = (myMode == Mode::FailOne && myCount == myTarget) ||
                           (myMode == Mode::CrashFrom && myCount >= myTarget);
        if (fails) anError = "injected failure of operation " + std::to_string(myCount);
        return fails;
    }

    Mode myMode = Mode::Off;
    int myTarget = 0;
    int myCount = 0;
    int myLooks = 0;
    std::vector<std::string> myPresence;
};

}  // namespace kovtest

#endif
