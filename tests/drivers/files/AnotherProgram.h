// AnotherProgram.h: changes made to a store by hand, as a commit of another
// program makes them.
//
// Every program of this build changes a store's files only under its
// exclusive lock.  A test that stands in for such a program makes its
// changes the same way.
#ifndef KOV_TESTS_DRIVERS_FILES_ANOTHER_PROGRAM_H
#define KOV_TESTS_DRIVERS_FILES_ANOTHER_PROGRAM_H

#include <drivers/files/FilesStore.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace kovtest {

// Runs aChange under the exclusive lock of the store whose header is at
// aHeaderPath.
inline void asAnotherProgram(const std::string& aHeaderPath, const std::function<void()>& aChange) {
    Kov::FilesStore store(Kov::posixFileSystem(), aHeaderPath);
    Kov::FilesStore::Lock lock;
    std::string error;
    if (!store.lockExclusive(lock, error)) throw std::runtime_error("cannot lock: " + error);
    aChange();
}

}  // namespace kovtest

#endif
