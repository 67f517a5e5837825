// AccessTestSupport.h: what the Access driver's tests share: the test
// build's ODBC driver registered as "Microsoft Access Driver (*.mdb)" (an
// adapter over SQLite ODBC), a fresh directory per test, and a driver
// opened on a database file there with its statements traced.
#ifndef KOV_TESTS_DRIVERS_ACCESS_ACCESS_TEST_SUPPORT_H
#define KOV_TESTS_DRIVERS_ACCESS_ACCESS_TEST_SUPPORT_H

#include "tests/drivers/files/TempDirectory.h"

#include <drivers/access/MsxsDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace accesstest {

// Points this process's ODBC driver manager at the test build's
// odbcinst.ini; before the first ODBC call of the process (the suite does
// so before any test runs).
inline void useTestOdbcDriver() {
    ::setenv("ODBCSYSINI", KOV_TEST_ACCESS_ODBCSYSINI, 1);
    ::unsetenv("ODBCINSTINI");
}

// The texts a trace stream received, one per entry (each is followed by
// two line ends).
inline std::vector<std::string> tracedTexts(const std::string& aTrace) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while (at < aTrace.size()) {
        const std::size_t end = aTrace.find("\n\n", at);
        texts.push_back(aTrace.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return texts;
}

inline bool contains(const std::vector<std::string>& someTexts, const std::string& aText) {
    return std::find(someTexts.begin(), someTexts.end(), aText) != someTexts.end();
}

// The texts, one a line.
inline std::string joined(const std::vector<std::string>& someTexts) {
    std::string text;
    for (const std::string& each : someTexts) text += each + "\n";
    return text;
}

// A test with its own directory and a driver whose statements are traced.
class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        myFile = myDirectory.file("test.mdb");
    }
    void TearDown() override {
        if (myDriver) {
            myDriver->close();
            myDriver.reset();
        }
    }

    // A new driver, traced, opened on myFile; fails the test when it does
    // not open.
    Kov::MsxsDriver& openDriver() {
        myDriver = std::make_unique<Kov::MsxsDriver>();
        myTrace.str("");
        myDriver->traceSQLTo(myTrace);
        EXPECT_TRUE(myDriver->open("admin", "secret", myFile.c_str(), ""))
            << myDriver->getErrorMessage();
        return *myDriver;
    }

    // Opens aModel on the plug-in kovmxsm13 and myFile, its statements
    // traced into myTrace unless aTraced is false.
    template <class M>
    void openModel(M& aModel, bool aTraced = true) {
        if (aTraced) aModel.traceSQLTo(myTrace);
        aModel.open("kovmxsm13", "admin", "secret", myFile.c_str(), "");
    }

    // The texts traced since the last call.
    std::vector<std::string> traced() {
        std::vector<std::string> texts = tracedTexts(myTrace.str());
        myTrace.str("");
        return texts;
    }

    kovtest::TempDirectory myDirectory;
    std::string myFile;
    std::ostringstream myTrace;
    std::unique_ptr<Kov::MsxsDriver> myDriver;
};

}  // namespace accesstest

#endif
