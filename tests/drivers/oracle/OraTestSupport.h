// OraTestSupport.h: the Oracle driver tests' fixture.
//
// The archive model is opened on the tests' in-memory driver, which gives
// it its classes and its cache; an OraDriver over a scripted backend is then
// driven directly with the model's classes and instances, and every text it
// traces is kept.  make() gives an instance of a class with an id, outside
// the cache.
#ifndef KOV_TESTS_DRIVERS_ORACLE_ORA_TEST_SUPPORT_H
#define KOV_TESTS_DRIVERS_ORACLE_ORA_TEST_SUPPORT_H

#include "ArchiveModel.h"
#include "ScriptedBackend.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <drivers/oracle/OraDriver.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace oratest {

using namespace Kov;

class OraFixture : public ::testing::Test {
protected:
    OraFixture() : driver(backend) {
        kovtest::memoryDriver().reset();
        model.open(kovtest::memoryDriverName, "user", "password", "archive", "");
        driver.traceSQLTo(traceStream);
    }
    ~OraFixture() override {
        model.close();
        kovtest::memoryDriver().reset();
    }

    // Opens the driver as a model would: user, password, database, host.
    bool openDriver() { return driver.open("scott", "tiger", "ignored", "orcl"); }

    template <class T>
    std::unique_ptr<T> make(Class* aClass, unsigned long anID, unsigned long aVersion = 0) {
        std::unique_ptr<T> instance(static_cast<T*>(aClass->getDummy()));
        instance->setObjectID(anID);
        while (instance->getVersion() < aVersion) instance->nextVersion();
        return instance;
    }

    // The traced texts, each without the ";" the driver adds.
    std::vector<std::string> traced() const {
        std::vector<std::string> texts;
        std::string all = traceStream.str();
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find(";\n\n", start);
            if (end == std::string::npos) break;
            texts.push_back(all.substr(start, end - start));
            start = end + 3;
        }
        return texts;
    }

    void clearTrace() {
        traceStream.str("");
        backend.runs.clear();
        backend.events.clear();
    }

    std::string error() { return static_cast<const char*>(driver.getErrorMessage()); }

    ScriptedBackend backend;
    OraDriver driver;
    Archive::ArchiveModel model;
    std::ostringstream traceStream;
};

}  // namespace oratest

#endif
