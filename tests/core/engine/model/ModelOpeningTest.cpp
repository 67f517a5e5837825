// Tests of opening and closing a model against drivers loaded by name: the
// library file name rule, the ways opening fails (and that each leaves the
// model closed, reopenable and without a leaked driver), the guards against
// a second open and against work on a closed model, and the trace stream.
#include <db/AssociatedClass.h>
#include <db/DBDriver.h>
#include <db/Model.h>
#include <db/Selection.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"

using namespace kovtest;

namespace {

// openMemory opens by memoryDriverName as user reader with password secret, and tests vary only
// the database name. That is why the recorded calls read "open(reader,library,)": the password
// does not appear in them.
class ModelOpeningTest : public EngineTest {
protected:
    void openMemory(Library& aModel, const char* aDatabase = "library") {
        aModel.open(memoryDriverName, "reader", "secret", aDatabase, "");
    }
};

// One open makes exactly one driver, and close both drops the model's pointer to it and deletes
// it.
TEST_F(ModelOpeningTest, LoadsTheDriverByBareNameAndHandsItBackOnClose) {
    Library model;
    openMemory(model);
    ASSERT_TRUE(model.isOpen());
    ASSERT_NE(model.getDriver(), nullptr);
    EXPECT_EQ(driver().driversMade, 1);
    model.close();
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.getDriver(), nullptr);
    // With the default cache size 0 the driver is closed and deleted at once.
    EXPECT_EQ(driver().driversDeleted, 1);
}

TEST_F(ModelOpeningTest, TheSuffixIsAppendedUnlessTheNameEndsInItInAnyCase) {
    // The driver opens whether or not the name already carries ".so".
    for (const char* name : {"kovtestmem", "kovtestmem.so"}) {
        Library model;
        model.open(name, "reader", "secret", "library", "");
        EXPECT_TRUE(model.isOpen()) << name;
        model.close();
    }
    // The loader's warning names the file that was tried.
    struct Case {
        const char* driverName;
        const char* fileName;
    };
    // Each row pairs a name with the file the loader tried. "kovmissing.SO" keeps its name,
    // "kovmissing.dll" becomes "kovmissing.dll.so", "kovmissing.so.1" becomes
    // "kovmissing.so.1.so", and the two-letter "So" is tried as it stands.
    const Case cases[] = {
        {"kovmissing", "kovmissing.so:"},        {"kovmissing.so", "kovmissing.so:"},
        {"kovmissing.SO", "kovmissing.SO:"},     {"kovmissing.dll", "kovmissing.dll.so:"},
        {"kovmissing.so.1", "kovmissing.so.1.so:"}, {"So", "So:"},
    };
    for (const Case& each : cases) {
        RaisedLog log(true);
        Library model;
        model.open(each.driverName, "reader", "secret", "library", "");
        // With RaisedLog(true) the open returns instead of throwing, so the LOADLIB warning and
        // the DRVERR error can both be inspected.
        ASSERT_EQ(log.codes(), (std::vector<std::string>{"LOADLIB", "DRVERR"})) << each.driverName;
        // Requiring position 0 and the trailing colon pins the exact file name, so a name with a
        // second ".so" added would not match.
        EXPECT_EQ(log.raised[0].message.find(std::string("Could not load ") + each.fileName), 0u)
            << log.raised[0].message;
    }
}

// Describes one way open can fail. arrange prepares the driver just before the open, and code,
// context and message are the expected raise.
struct OpenFailure {
    const char* title;
    const char* driverName;
    std::function<void()> arrange;
    const char* code;
    const char* context;
    std::string message;
};

// kovtestmem.dll fails although kovtestmem exists, because it is tried as kovtestmem.dll.so.
// kovtestnogdd loads but lacks gdd, so the manager raises LOADDRIV. The last row passes the
// driver's own refusal through as DBOPENERR.
const OpenFailure theOpenFailures[] = {
    {"no library of that name", "kovnosuchdriver", [] {}, "DRVERR", "Model::open",
     "Driver with name: kovnosuchdriver does not exist."},
    {"another extension gets the suffix after it", "kovtestmem.dll", [] {}, "DRVERR",
     "Model::open", "Driver with name: kovtestmem.dll does not exist."},
    {"a library without gdd", "kovtestnogdd", [] {}, "LOADDRIV", "DBDriverManager::getDBDriver",
     "Dynamic library kovtestnogdd.so is corrupt please download the newest from "
     KOV_DRIVER_DOWNLOAD_PAGE},
    {"the driver refuses to open", memoryDriverName,
     [] { memoryDriver().failOn("open", {.message = "MEMORY DRIVER: wrong password"}); },
     "DBOPENERR", "Model::open", "MEMORY DRIVER: wrong password"},
};

// After each failure, the same Library object must reopen. This shows a failed open leaves nothing
// half set.
TEST_F(ModelOpeningTest, FailedOpenRaisesLeavesTheModelClosedAndReopenable) {
    for (const OpenFailure& failure : theOpenFailures) {
        SCOPED_TRACE(failure.title);
        // The counters are compared per row, so they start from zero each time.
        driver().reset();
        failure.arrange();
        Library model;
        Raised raised = expectThrown(
            [&] { model.open(failure.driverName, "reader", "secret", "library", ""); },
            failure.code);
        EXPECT_EQ(raised.severity, Kov::Exception::Error);
        EXPECT_EQ(raised.context, failure.context);
        EXPECT_EQ(raised.message, failure.message);
        EXPECT_FALSE(model.isOpen());
        EXPECT_EQ(model.getDriver(), nullptr);
        EXPECT_EQ(driver().driversMade, driver().driversDeleted) << "the failed driver leaked";

        // Without this, the failOn from the last row would refuse the reopen as well.
        driver().failures.clear();
        openMemory(model);
        EXPECT_TRUE(model.isOpen());
        model.close();
    }
}

// failOn("open") is set for every case, but only the memory driver gets as far as opening. The
// other two fail while loading, so DBOPENERR appears only in the last row.
TEST_F(ModelOpeningTest, FailedOpenWithAReturningHandlerStaysClosed) {
    struct Case {
        const char* driverName;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"kovnosuchdriver", {"LOADLIB", "DRVERR"}},
        // The manager gives no driver after LOADDRIV, which open reports.
        {"kovtestnogdd", {"LOADDRIV", "DRVERR"}},
        {memoryDriverName, {"DBOPENERR"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.driverName);
        driver().reset();
        driver().failOn("open");
        RaisedLog log(true);
        Library model;
        model.open(each.driverName, "reader", "secret", "library", "");
        EXPECT_EQ(log.codes(), each.codes);
        EXPECT_FALSE(model.isOpen());
        EXPECT_EQ(driver().driversMade, driver().driversDeleted);
    }
}

// RaisedLog without true lets the error throw, yet the warning raised before it is still logged
// first.
TEST_F(ModelOpeningTest, TheLoadersReasonComesAheadAsAWarning) {
    RaisedLog log;
    Library model;
    EXPECT_THROW(model.open("kovnosuchdriver", "reader", "secret", "library", ""),
                 Kov::Exception);
    ASSERT_EQ(log.codes(), (std::vector<std::string>{"LOADLIB", "DRVERR"}));
    const Raised& warning = log.raised.front();
    EXPECT_EQ(warning.severity, Kov::Exception::Warning);
    EXPECT_EQ(warning.context, "DBDriverManager::getDBDriver");
    EXPECT_NE(warning.message.find("kovnosuchdriver.so"), std::string::npos) << warning.message;
    EXPECT_NE(warning.message.find("No such file"), std::string::npos) << warning.message;
}

// The LOADLIB warning says where the library was looked for: a plug-in in
// the wrong place is the usual reason an open fails.
TEST_F(ModelOpeningTest, TheLoadWarningSaysWhereTheLibraryWasLookedFor) {
    const std::string pluginDir = KOV_TEST_PLUGIN_DIR;
    // A file beside the core that is no library.
    const std::string broken = pluginDir + "/kovtestbroken.so";
    { std::ofstream(broken) << "not a shared object"; }
    struct Case {
        const char* driverName;
        std::vector<std::string> parts;
    };
    // The three cases are: a bare name searched beside the core and then on the loader's search
    // path; a file found beside the core that will not load; and a name with "/" taken as a path,
    // which still gets ".so".
    const Case cases[] = {
        {"kovnosuchdriver",
         {"Could not load kovnosuchdriver.so: looked beside the core in " + pluginDir + "/, then in "
          "the loader's search path (LD_LIBRARY_PATH", "/etc/ld.so.cache", "No such file"}},
        {"kovtestbroken",
         {"Could not load kovtestbroken.so: found beside the core as " + broken +
          ", which did not load: "}},
        {"/nonexistent-kov-dir/kovtestmem",
         {"Could not load /nonexistent-kov-dir/kovtestmem.so: taken as a path, as the name "
          "holds a \"/\": ", "No such file"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.driverName);
        RaisedLog log(true);
        Library model;
        model.open(each.driverName, "reader", "secret", "library", "");
        ASSERT_EQ(log.codes(), (std::vector<std::string>{"LOADLIB", "DRVERR"}));
        for (const std::string& part : each.parts) {
            EXPECT_NE(log.raised[0].message.find(part), std::string::npos)
                << "missing: " << part << "\nin: " << log.raised[0].message;
        }
    }
    // Removes the file written above.
    std::remove(broken.c_str());
}

TEST_F(ModelOpeningTest, ADriverNameWithASlashIsAPath) {
    Library model;
    // A path to the plug-in directory loads, with ".so" still appended to the last part.
    model.open((std::string(KOV_TEST_PLUGIN_DIR) + "/kovtestmem").c_str(), "reader", "secret",
               "library", "");
    EXPECT_TRUE(model.isOpen());
    model.close();
}

// An application's last-resort handler is catch (const std::exception&).
TEST_F(ModelOpeningTest, AFailedOpenIsCaughtAsAStdException) {
    Library model;
    try {
        model.open("kovnosuchdriver", "reader", "secret", "library", "");
        ADD_FAILURE() << "the open succeeded";
    } catch (const std::exception& e) {
        // The text follows the form "ERROR IN <context> [<code>] <message>".
        EXPECT_STREQ(e.what(),
                     "ERROR IN Model::open [DRVERR] Driver with name: kovnosuchdriver does not exist.");
    }
}

TEST_F(ModelOpeningTest, ALibraryIsLoadedOnceButEveryOpenMakesANewDriver) {
    // Recording keeps each driver call, and callsStartingWith filters them down to gdd and open.
    driver().recording = true;
    Library model;
    openMemory(model);
    model.close();
    openMemory(model);
    EXPECT_EQ(driver().driversMade, 2);
    // gdd() runs before each open, so each open asks the library for a new driver instead of
    // reusing the one deleted at the previous close.
    EXPECT_EQ(driver().callsStartingWith({"gdd", "open"}),
              (std::vector<std::string>{"gdd()", "open(reader,library,)", "gdd()",
                                        "open(reader,library,)"}));
    model.close();
}

// Opening a second database reuses the schema: defineModel ran once, and the class and the
// association found afterwards are the same.
TEST_F(ModelOpeningTest, DefineModelRunsOnceAndAReopenedModelKeepsItsSchema) {
    Library model;
    openMemory(model);
    Kov::Class* book = model.getClass("Book");
    ASSERT_NE(book, nullptr);
    model.close();
    openMemory(model, "another");
    EXPECT_EQ(model.defineCalls, 1);
    EXPECT_EQ(model.getClass("Book"), book);
    EXPECT_NE(model.getAssociation("Authorship"), nullptr);
    model.close();
}

TEST_F(ModelOpeningTest, OpeningAnOpenModelIsRefusedAndChangesNothing) {
    // With a cache size of 1, close keeps the driver so a later open with the same values can take
    // it back.
    Kov::Model::setDriverCacheSize(1);
    Library model;
    openMemory(model);
    Kov::DBDriver* driverBefore = model.getDriver();
    // The refused open passes a different user and database. Neither reaches the driver, and no
    // second driver is made.
    Raised raised = expectThrown([&] { model.open(memoryDriverName, "other", "x", "elsewhere", ""); },
                                 "ALREADYOPEN");
    EXPECT_EQ(raised.context, "Model::open");
    EXPECT_EQ(model.getDriver(), driverBefore);
    EXPECT_EQ(driver().driversMade, 1);
    model.close();
    // The driver was cached under the first open's values, not the refused
    // ones: the first values find it again.
    Library again;
    openMemory(again);
    EXPECT_EQ(again.getDriver(), driverBefore);
    again.close();
}

// First the throwing handler shows where NOTOPEN is raised. Then a returning handler shows that
// next() reports no row and value() stays null.
TEST_F(ModelOpeningTest, SelectingOnAClosedModelIsAnError) {
    Library model;
    openMemory(model);
    model.close();
    Kov::Selection books(model.getBookClass());
    Raised raised = expectThrown([&] { books.next(); }, "NOTOPEN");
    EXPECT_EQ(raised.context, "Model::defineSelection");
    EXPECT_EQ(raised.message, "The model is not open");
    {
        // Scoped to this block, so the returning handler applies only to the second Selection.
        RaisedLog log(true);
        Kov::Selection again(model.getBookClass());
        EXPECT_FALSE(again.next());
        EXPECT_EQ(again.value(), nullptr);
        EXPECT_EQ(log.codes(), std::vector<std::string>{"NOTOPEN"});
    }
}

// traceSQLTo runs before the open. Each traced entry is followed by an empty line, and the open
// itself traces "OPEN" with the database name.
TEST_F(ModelOpeningTest, TheTraceStreamFollowsTheModelToEachDriver) {
    std::ostringstream trace;
    Library model;
    model.traceSQLTo(trace);
    openMemory(model);
    ASSERT_TRUE(model.getDriver()->isTracing());
    model.getDriver()->trace("SELECT 1");
    // The stream reached the driver before its open: what the opening ran
    // shows too.
    EXPECT_EQ(trace.str(), "OPEN library\n\nSELECT 1\n\n");

    // On an open model, disabling and re-enabling reach the current driver at once.
    model.disableSQLTrace();
    EXPECT_FALSE(model.getDriver()->isTracing());
    model.traceSQLTo(trace);
    EXPECT_TRUE(model.getDriver()->isTracing());
    model.close();

    // Kept across close: the next driver is traced too.
    openMemory(model);
    EXPECT_TRUE(model.getDriver()->isTracing());
    model.close();

    // Disabled on a closed model: the next driver is not traced.
    model.disableSQLTrace();
    openMemory(model);
    EXPECT_FALSE(model.getDriver()->isTracing());
    model.close();
}

// A cached driver keeps its stream when the next model has none, and takes the new model's stream
// when it has one.
TEST_F(ModelOpeningTest, ACachedDriverKeepsItsTraceUnlessTheModelHasOne) {
    Kov::Model::setDriverCacheSize(1);
    std::ostringstream first;
    std::ostringstream second;
    Library traced;
    traced.traceSQLTo(first);
    openMemory(traced);
    Kov::DBDriver* cached = traced.getDriver();
    traced.close();

    Library plain;
    openMemory(plain);
    // The model without a trace gets back the very driver the traced model cached.
    ASSERT_EQ(plain.getDriver(), cached);
    EXPECT_TRUE(cached->isTracing());
    plain.close();

    Library retraced;
    retraced.traceSQLTo(second);
    openMemory(retraced);
    ASSERT_EQ(retraced.getDriver(), cached);
    cached->trace("UPDATE t");
    // Reopening through the cache added nothing to first. Once retraced set second, later
    // statements went only there.
    EXPECT_EQ(first.str(), "OPEN library\n\n") << "only what ran while it was the stream";
    EXPECT_EQ(second.str(), "UPDATE t\n\n");
    retraced.close();
}

}  // namespace
