// ScopedSettings.h: process-wide settings a test changes, put back when the
// scope ends, whatever the outcome.
//
// A test that sets an environment variable, installs an exception handler
// or raises the driver-cache limit and restores it by hand at its end
// leaves the change behind for every later test of the process when an
// ASSERT returns early or an exception leaves the body.  Hold one of these
// instead (as a local or as a fixture member): the destructor restores.
//
// Thread-safety: on the test's thread; the settings are the process's.
#ifndef KOV_TESTS_SUPPORT_SCOPED_SETTINGS_H
#define KOV_TESTS_SUPPORT_SCOPED_SETTINGS_H

#include <db/Exception.h>
#include <db/Model.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kovtest {

// Sets (or, for a null value, removes) an environment variable; restores
// its previous value, or its absence.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* aName, const char* aValue) : myName(aName) {
        if (const char* previous = std::getenv(aName)) myPrevious = previous;
        set(aValue);
    }
    ~ScopedEnvironment() { set(myPrevious ? myPrevious->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Changes the value again within the scope (null: removes it).
    void set(const char* aValue) {
        if (aValue == nullptr) {
            ::unsetenv(myName.c_str());
        } else {
            ::setenv(myName.c_str(), aValue, 1);
        }
    }

private:
    std::string myName;
    std::optional<std::string> myPrevious;
};

// New flat-file stores need not pay for a full-strength password hash in
// tests: the count of hash iterations is lowered to 1000 for the scope.
class CheapPasswordHashes : public ScopedEnvironment {
public:
    CheapPasswordHashes() : ScopedEnvironment("KOV_FILES_PASSWORD_ITERATIONS", "1000") {}
};

// Installs an exception handler; the default one (null) is back afterwards.
class ScopedExceptionHandler {
public:
    explicit ScopedExceptionHandler(void (*aHandler)(Kov::Exception&)) {
        Kov::Exception::setExceptionHandler(aHandler);
    }
    ~ScopedExceptionHandler() { Kov::Exception::setExceptionHandler(nullptr); }
    ScopedExceptionHandler(const ScopedExceptionHandler&) = delete;
    ScopedExceptionHandler& operator=(const ScopedExceptionHandler&) = delete;
};

// Sets the driver cache's limit; back at the library's default, 0 (every
// cached driver closed), afterwards.  A driver refusing that close fails
// the test instead of leaving the destructor.
class ScopedDriverCacheSize {
public:
    explicit ScopedDriverCacheSize(int aSize) { Kov::Model::setDriverCacheSize(aSize); }
    ~ScopedDriverCacheSize() {
        try {
            Kov::Model::setDriverCacheSize(0);
        } catch (const Kov::Exception& refused) {
            ADD_FAILURE() << "emptying the driver cache: " << refused.asString();
        }
    }
    ScopedDriverCacheSize(const ScopedDriverCacheSize&) = delete;
    ScopedDriverCacheSize& operator=(const ScopedDriverCacheSize&) = delete;
};

}  // namespace kovtest

#endif
