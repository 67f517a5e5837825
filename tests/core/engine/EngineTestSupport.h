// EngineTestSupport.h: what the engine tests share: a fixture that starts
// every test with an empty in-memory driver and an empty driver cache, and
// exception handlers that record what the engine raises.
#ifndef KOV_TESTS_CORE_ENGINE_ENGINE_TEST_SUPPORT_H
#define KOV_TESTS_CORE_ENGINE_ENGINE_TEST_SUPPORT_H

#include <db/Exception.h>
#include <db/Model.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugins/memory/MemoryDriverControl.h"

namespace kovtest {

// One raised exception, as its parts.
struct Raised {
    Kov::Exception::Severity severity;
    std::string code;
    std::string context;
    std::string message;
};

// While alive, every exception raised is recorded; errors and fatal errors
// are thrown on (as the default handler does) unless aReturning is true,
// in which case the handler returns and the raiser carries on.
class RaisedLog {
public:
    explicit RaisedLog(bool aReturning = false) {
        theLog = this;
        myReturning = aReturning;
        Kov::Exception::setExceptionHandler(&RaisedLog::handle);
    }
    ~RaisedLog() {
        Kov::Exception::setExceptionHandler(nullptr);
        theLog = nullptr;
    }
    RaisedLog(const RaisedLog&) = delete;
    RaisedLog& operator=(const RaisedLog&) = delete;

    std::vector<Raised> raised;

    // The codes in the order raised.
    std::vector<std::string> codes() const {
        std::vector<std::string> all;
        for (const Raised& each : raised) all.push_back(each.code);
        return all;
    }

private:
    static void handle(Kov::Exception& anException) {
        theLog->raised.push_back(Raised{anException.getSeverity(), anException.getCode(),
                                        anException.getContext(), anException.getMessage()});
        if (!myReturning && anException.getSeverity() != Kov::Exception::Warning) {
            throw anException;
        }
    }

    static inline RaisedLog* theLog = nullptr;
    static inline bool myReturning = false;
};

// Runs aCall, which must raise aCode through the default behaviour (a
// thrown Kov::Exception); answers the exception's parts.
template <class Call>
Raised expectThrown(Call aCall, const char* aCode) {
    try {
        aCall();
    } catch (const Kov::Exception& raised) {
        EXPECT_STREQ(raised.getCode(), aCode);
        return Raised{raised.getSeverity(), raised.getCode(), raised.getContext(),
                      raised.getMessage()};
    }
    ADD_FAILURE() << "nothing raised, expected " << aCode;
    return Raised{};
}

// Every engine test starts with a forgetful driver and an empty cache.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { memoryDriver().reset(); }
    void TearDown() override {
        Kov::Model::setDriverCacheSize(0);
        EXPECT_EQ(memoryDriver().driversMade, memoryDriver().driversDeleted)
            << "a driver object was leaked";
    }

    MemoryDriverControl& driver() { return memoryDriver(); }
};

}  // namespace kovtest

#endif
