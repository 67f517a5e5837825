// Tests of the schema upgrade that opening a model runs: the exact calls
// the driver gets for an empty store and for stores a little behind, that a
// store at the declared version is left alone, and that every way a step
// can fail rolls the store back without recording a version.
#include <db/Association.h>
#include <db/Class.h>
#include <db/Model.h>
#include <db/StoreNames.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"

using namespace kovtest;

namespace {

using Calls = std::vector<std::string>;

class UpgradeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        driver().recording = true;
    }

    void open(Kov::Model& aModel) { aModel.open(memoryDriverName, "reader", "secret", "shelves", ""); }

    // The store the library's first declaration makes.
    void storeOfTheFirstDeclaration() {
        Library old;
        open(old);
        old.close();
    }

    // The calls that change the store or end its transaction.
    Calls upgradeCalls() const {
        return memoryDriver().callsStartingWith({"drop", "create", "setVersion", "commit", "rollback"});
    }

    const MemoryStore& committed() { return driver().databases["shelves"].committed; }

    // The names of the model's classes (or associations) in table order,
    // keeping those in aWanted; the passes walk the tables in this order.
    static std::vector<std::string> inTableOrder(const Kov::Model& aModel,
                                                 const std::set<std::string>& aWanted) {
        std::vector<std::string> names;
        Kov::ValPtrHashtableIterator<Kov::String, Kov::Class> classes(aModel.getClasses());
        while (classes.next()) {
            if (aWanted.count(std::string(classes.value()->getName()))) {
                names.push_back(std::string(classes.value()->getName()));
            }
        }
        Kov::ValPtrHashtableIterator<Kov::String, Kov::Association> associations(
            aModel.getAssociations());
        while (associations.next()) {
            if (aWanted.count(std::string(associations.value()->getName()))) {
                names.push_back(std::string(associations.value()->getName()));
            }
        }
        return names;
    }

    static void append(Calls& aCalls, const char* anOperation, const std::vector<std::string>& aNames,
                       const std::string& aTail = "") {
        for (const std::string& name : aNames) aCalls.push_back(std::string(anOperation) + "(" + name + aTail + ")");
    }
};

TEST_F(UpgradeTest, AnEmptyStoreGetsEveryPassInOrder) {
    Library model;
    open(model);
    const auto concrete = inTableOrder(model, {"Book", "Magazine", "Author", "Shelf"});
    const auto every = inTableOrder(model, {"Item", "Book", "Magazine", "Author", "Shelf"});
    const auto associations = inTableOrder(model, {"Authorship", "Placement"});
    ASSERT_EQ(concrete.size(), 4u);
    ASSERT_EQ(associations.size(), 2u);

    Calls expected;
    append(expected, "dropClassProcedures", concrete);
    append(expected, "createClass", concrete);
    append(expected, "createClassProcedures", concrete);
    append(expected, "createView", {"Item"});
    append(expected, "createAssociation", associations);
    append(expected, "setVersion", every, ",CLASS,1");
    expected.push_back("setVersion(Library,MODEL,1)");
    expected.push_back("commit()");
    EXPECT_EQ(upgradeCalls(), expected);

    EXPECT_EQ(committed().version("Library", "MODEL"), 1);
    for (const std::string& name : every) EXPECT_EQ(committed().version(name, "CLASS"), 1) << name;
    model.close();
}

TEST_F(UpgradeTest, AStoreAtTheDeclaredVersionIsLeftAlone) {
    {
        Library first;
        open(first);
        first.close();
    }
    driver().calls.clear();
    Library model;
    open(model);
    // The class versions are read to refuse a store newer than the program.
    Calls expected{"gdd()", "open(reader,shelves,)", "getVersion(Library,MODEL)",
                   "getVersion(Library,UPGRADE)"};
    for (const std::string& name : inTableOrder(model, {"Item", "Book", "Magazine", "Author", "Shelf"})) {
        expected.push_back("getVersion(" + name + ",CLASS)");
    }
    EXPECT_EQ(driver().calls, expected);
    model.close();
}

TEST_F(UpgradeTest, AStoreWrittenByANewerProgramIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* title;
        LibraryVersions writer;
        LibraryVersions reader;
        const char* message;
    };
    const char* const tail =
        ": the store was written by a newer program, or is damaged; it is left as it is: open "
        "it with a program that declares that version or a newer one, or restore it from a "
        "backup";
    const Case cases[] = {
        {"a newer model", {.model = 3}, {.model = 2},
         "The store records version 3 of the model Library, but this program declares version 2"},
        {"a newer class at the same model version", {.model = 2, .book = 2}, {.model = 2},
         "The store records version 2 of the class Book, but this program declares version 1"},
        // Without the refusal this one would upgrade and record model 3.
        {"a newer class under a newer model", {.model = 2, .author = 3},
         {.model = 3, .author = 2},
         "The store records version 3 of the class Author, but this program declares version 2"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        {
            Library newer(each.writer);
            open(newer);
            newer.close();
        }
        const MemoryStore before = committed();
        driver().recording = true;
        Library older(each.reader);
        Raised raised = expectThrown([&] { open(older); }, "DBOPENERR");
        EXPECT_EQ(raised.context, "Model::open");
        EXPECT_EQ(raised.message, std::string(each.message) + tail);
        EXPECT_FALSE(older.isOpen());
        EXPECT_EQ(upgradeCalls(), Calls{});
        EXPECT_EQ(memoryDriver().callsStartingWith({"close"}), Calls{"close(shelves)"});
        EXPECT_EQ(committed().versions, before.versions);
    }
}

// A store whose upgrade to a newer model version began and did not finish
// (a store that commits its schema changes as it makes them records that
// under the kind UPGRADE) is refused to a program of an older version,
// and left as it is; a program of that version or a newer one upgrades it.
TEST_F(UpgradeTest, AnUpgradeUnderWayRefusesAnOlderProgram) {
    storeOfTheFirstDeclaration();
    driver().databases["shelves"].committed.versions[{"Library", "UPGRADE"}] = 3;
    const MemoryStore before = committed();
    for (int declared : {1, 2}) {
        SCOPED_TRACE(declared);
        driver().calls.clear();
        Library older({.model = declared});
        Raised raised = expectThrown([&] { open(older); }, "DBOPENERR");
        EXPECT_EQ(raised.message,
                  "An upgrade of the store to version 3 of the model Library has begun and not "
                  "finished, but this program declares version " +
                      std::to_string(declared) +
                      ": only a program of that version or newer can open the store, and "
                      "finishes the upgrade; it is left as it is: open it with such a program, "
                      "or restore it from a backup taken before the upgrade began");
        EXPECT_FALSE(older.isOpen());
        EXPECT_EQ(upgradeCalls(), Calls{});
        EXPECT_EQ(committed().versions, before.versions);
    }
    for (int declared : {3, 4}) {
        SCOPED_TRACE(declared);
        Library newer({.model = declared});
        open(newer);
        EXPECT_EQ(committed().version("Library", "MODEL"), declared);
        newer.close();
    }
}

TEST_F(UpgradeTest, AStoreBehindGetsOnlyWhatChanged) {
    struct Case {
        const char* title;
        LibraryVersions versions;
        std::set<std::string> outdated;       // classes rebuilt, in table order
        std::set<std::string> associations;   // associations rebuilt
        std::set<std::string> recorded;       // classes whose version is recorded
    };
    const Case cases[] = {
        {"only the model's version raised", {.model = 2}, {}, {}, {}},
        // Book is no end of an association (Item is): none is rebuilt.
        {"a subclass raised", {.model = 2, .book = 2}, {"Book"}, {}, {"Book"}},
        {"an association end raised", {.model = 2, .author = 2}, {"Author"}, {"Authorship"},
         {"Author"}},
        // Abstract: no storage, but a view, its associations and its record.
        {"an abstract class raised", {.model = 2, .item = 2}, {}, {"Authorship", "Placement"},
         {"Item"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        storeOfTheFirstDeclaration();
        driver().recording = true;
        Library model(each.versions);
        open(model);
        const auto rebuilt = inTableOrder(model, each.outdated);
        Calls expected;
        append(expected, "dropClassProcedures", rebuilt);
        append(expected, "createClass", rebuilt);
        append(expected, "createClassProcedures", rebuilt);
        append(expected, "createView", {"Item"});
        append(expected, "createAssociation", inTableOrder(model, each.associations));
        append(expected, "setVersion", inTableOrder(model, each.recorded), ",CLASS,2");
        expected.push_back("setVersion(Library,MODEL,2)");
        expected.push_back("commit()");
        EXPECT_EQ(upgradeCalls(), expected);
        model.close();
    }
}

TEST_F(UpgradeTest, AClassAheadOfAnUnraisedModelIsNotLookedAt) {
    storeOfTheFirstDeclaration();
    driver().calls.clear();
    Library model({.book = 2});
    open(model);
    EXPECT_EQ(upgradeCalls(), Calls{});
    model.close();
}

// A version that cannot be read is no missing record: taken for 0 it would
// make the store look new (every class rebuilt, the check for a newer
// store skipped).  The open is refused naming the record that could not be
// read, with the driver's text as its cause (one exception's full text, as
// the SQL stores keep it, without a second severity prefix), and the store
// keeps what it had.
TEST_F(UpgradeTest, AVersionThatCannotBeReadIsRefusedAndChangesNothing) {
    Library declared;
    declared.defineModel();
    const std::vector<std::string> classes =
        inTableOrder(declared, {"Item", "Book", "Magazine", "Author", "Shelf"});
    const std::string driverText = "MEMORY DRIVER: kovmodel is unreadable";
    const std::string fullText = "ERROR IN 42S02 [ODBCLib] Invalid object name 'kovmodel'\n";
    const auto unreadable = [](const std::string& aRecord, const std::string& aCause) {
        return "The store's " + aRecord + " could not be read" +
               (aCause.empty() ? "" : ": " + aCause);
    };
    const std::string model = "version of the model Library";
    const std::string underWay = "record of an upgrade of the model Library under way";
    const auto ofClass = [](const std::string& aClass) { return "version of the class " + aClass; };
    struct Case {
        const char* title;
        bool existing;            // a store at version 1 is there
        LibraryVersions reader;
        int skip;                 // reads that succeed before the failing one
        const char* context;
        bool open;
        std::string driverText;   // the driver's text of the failed read
        std::string message;
    };
    // Open reads the model's version, the upgrade under way, then the five
    // classes', and all of them again once it holds the upgrade lock; the
    // upgrade reads the classes' again before its first pass.
    const Case cases[] = {
        {"the model's, of a new store", false, {}, 0, "Model::open", false, driverText,
         unreadable(model, driverText)},
        {"the model's, of a store at the declared version", true, {}, 0, "Model::open", false,
         driverText, unreadable(model, driverText)},
        {"the model's, an exception's full text", true, {}, 0, "Model::open", false, fullText,
         unreadable(model, "Invalid object name 'kovmodel' (ODBCLib 42S02)")},
        {"the upgrade under way", true, {.model = 2}, 1, "Model::open", false, driverText,
         unreadable(underWay, driverText)},
        {"the upgrade under way without the driver's text", true, {.model = 2}, 1,
         "Model::open", false, "", unreadable(underWay, "")},
        {"a class's, while opening", true, {.model = 2, .book = 2}, 4, "Model::open", false,
         driverText, unreadable(ofClass(classes[2]), driverText)},
        {"the model's, read again under the upgrade lock", true, {.model = 2, .book = 2}, 7,
         "Model::open", false, driverText, unreadable(model, driverText)},
        {"a class's, while upgrading", true, {.model = 2, .book = 2}, 14, "Model::updateModel",
         true, driverText, unreadable(ofClass(classes[0]), driverText)},
        {"a class's without the driver's text, while opening", true, {.model = 2, .book = 2}, 4,
         "Model::open", false, "", unreadable(ofClass(classes[2]), "")},
        {"a class's without the driver's text, while upgrading", true, {.model = 2, .book = 2},
         14, "Model::updateModel", true, "", unreadable(ofClass(classes[0]), "")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        if (each.existing) storeOfTheFirstDeclaration();
        const MemoryStore before = committed();
        driver().recording = true;
        driver().failOn("getVersion", {.skip = each.skip, .message = each.driverText});
        Library model(each.reader);
        Raised raised = expectThrown([&] { open(model); }, "DBOPENERR");
        EXPECT_EQ(raised.context, each.context);
        EXPECT_EQ(raised.message, each.message);
        EXPECT_EQ(model.isOpen(), each.open);
        EXPECT_EQ(memoryDriver().callsStartingWith({"drop", "create", "setVersion", "commit"}),
                  Calls{});
        if (each.open) {
            EXPECT_EQ(upgradeCalls(), Calls{"rollback()"});
            model.close();
        } else {
            // The lock taken goes back before the driver closes.
            EXPECT_EQ(memoryDriver().callsStartingWith({"beginUpgrade"}).size(),
                      memoryDriver().callsStartingWith({"endUpgrade"}).size());
            EXPECT_EQ(memoryDriver().callsStartingWith({"close"}), Calls{"close(shelves)"});
        }
        EXPECT_EQ(committed().versions, before.versions);
    }
}

// A version the store refuses to record (a name too long for its column,
// say) fails the upgrade: unrecorded, the next open would rebuild the
// class again.  Nothing is recorded, the upgrade is rolled back, and the
// error names the version.
TEST_F(UpgradeTest, AVersionThatCannotBeRecordedFailsTheUpgrade) {
    Library declared;
    declared.defineModel();
    const std::string firstClass = inTableOrder(declared, {"Item", "Book", "Magazine", "Author",
                                                           "Shelf"})
                                       .front();
    struct Case {
        const char* title;
        int skip;
        std::string driverText;
        std::string message;
    };
    const std::string tooLarge = "MEMORY DRIVER: value too large for column";
    const std::string refusal = " could not be recorded: " + tooLarge;
    // An exception's full text, as the SQL stores keep it, without a second
    // severity prefix.
    const std::string fullText = "ERROR IN 23000 [ODBCLib] Cannot insert duplicate key\n";
    const Case cases[] = {
        {"a class's", 0, tooLarge, "The version 1 of the class " + firstClass + refusal},
        {"the model's", 5, tooLarge, "The version 1 of the model Library" + refusal},
        {"the model's, an exception's full text", 5, fullText,
         "The version 1 of the model Library could not be recorded: Cannot insert duplicate key "
         "(ODBCLib 23000)"},
    };
    for (const Case& each : cases) {
        for (bool returning : {false, true}) {
            SCOPED_TRACE(std::string(each.title) + (returning ? ", handler returns" : ""));
            driver().reset();
            driver().recording = true;
            driver().failOn("setVersion", {.skip = each.skip, .message = each.driverText});
            Library model;
            if (returning) {
                RaisedLog log(true);
                open(model);
                ASSERT_EQ(log.codes(), std::vector<std::string>{"VERSFAIL"});
            } else {
                Raised raised = expectThrown([&] { open(model); }, "VERSFAIL");
                EXPECT_EQ(raised.context, "Model::updateModel");
                EXPECT_EQ(raised.message, each.message);
            }
            EXPECT_TRUE(model.isOpen());
            EXPECT_EQ(upgradeCalls().back(), "rollback()");
            EXPECT_EQ(memoryDriver().callsStartingWith({"commit"}), Calls{});
            EXPECT_EQ(memoryDriver().callsStartingWith({"setVersion"}).size(),
                      static_cast<size_t>(each.skip + 1))
                << "no record after the refused one";
            EXPECT_TRUE(committed().versions.empty());
            model.close();
        }
    }
}

struct StepFailure {
    const char* operation;
    const char* code;
    const char* context;
};

TEST_F(UpgradeTest, AFailedStepRollsBackRecordsNoVersionAndLeavesTheModelOpen) {
    const StepFailure failures[] = {
        {"dropClassProcedures", "DELCLS", "Model::updateModel"},
        {"createClass", "CRECLS", "Model::updateModel"},
        // One code for the drop and the create of a class's stored code.
        {"createClassProcedures", "DELCLS", "Model::updateModel"},
        {"createView", "CREVW", "Model::updateModel"},
        {"createAssociation", "CREASS", "Model::updateModel"},
        {"commit", "ROLLFAIL", "Model::open"},
    };
    for (const StepFailure& failure : failures) {
        SCOPED_TRACE(failure.operation);
        driver().reset();
        driver().recording = true;
        // The second call fails, so a pass is left half done.
        const int skip = std::string(failure.operation) == "createView" ||
                                 std::string(failure.operation) == "commit"
                             ? 0
                             : 1;
        driver().failOn(failure.operation, {.skip = skip, .message = "MEMORY DRIVER: no room"});
        Library model;
        Raised raised = expectThrown([&] { open(model); }, failure.code);
        EXPECT_EQ(raised.context, failure.context);
        EXPECT_EQ(raised.message, "MEMORY DRIVER: no room");
        EXPECT_TRUE(model.isOpen());
        const Calls calls = upgradeCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "rollback()");
        if (std::string(failure.operation) != "commit") {
            EXPECT_EQ(memoryDriver().callsStartingWith({"setVersion", "commit"}), Calls{});
        }
        EXPECT_TRUE(committed().versions.empty());
        model.close();
    }
}

TEST_F(UpgradeTest, AnyExceptionOutOfAStepRollsBackAndPassesOnUnchanged) {
    driver().failOn("createClass", {.mode = MemoryFailure::ThrowStd, .message = "out of disk"});
    Library model;
    try {
        open(model);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& thrown) {
        EXPECT_STREQ(thrown.what(), "out of disk");
    }
    EXPECT_EQ(upgradeCalls().back(), "rollback()");
    EXPECT_TRUE(committed().versions.empty());
    model.close();

    driver().reset();
    driver().recording = true;
    driver().failOn("createView", {.mode = MemoryFailure::RaiseError, .message = "view broke"});
    Library other;
    Raised raised = expectThrown([&] { open(other); }, "MEMFAIL");
    EXPECT_EQ(raised.message, "view broke");
    EXPECT_EQ(upgradeCalls().back(), "rollback()");
    EXPECT_TRUE(committed().versions.empty());
}

TEST_F(UpgradeTest, ARefusedRollbackIsReportedInsteadOfTheStep) {
    driver().failOn("createClass");
    driver().failOn("rollback", {.message = "MEMORY DRIVER: rollback refused"});
    Library model;
    Raised raised = expectThrown([&] { open(model); }, "ROLLFAIL");
    EXPECT_EQ(raised.context, "Model::open");
    EXPECT_EQ(raised.message, "MEMORY DRIVER: rollback refused");
    EXPECT_TRUE(model.isOpen());
}

TEST_F(UpgradeTest, WithAReturningHandlerThePassesGoOnButNothingIsRecorded) {
    driver().failOn("createClass");
    RaisedLog log(true);
    Library model;
    open(model);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"CRECLS"});
    EXPECT_TRUE(model.isOpen());
    const Calls calls = upgradeCalls();
    EXPECT_EQ(calls.back(), "rollback()");
    // The later passes ran all the same.
    EXPECT_EQ(memoryDriver().callsStartingWith({"createClassProcedures"}).size(), 4u);
    EXPECT_EQ(memoryDriver().callsStartingWith({"createAssociation"}).size(), 2u);
    EXPECT_EQ(memoryDriver().callsStartingWith({"setVersion", "commit"}), Calls{});
    EXPECT_TRUE(committed().versions.empty());
}

// A model of two classes whose names (the first class's and its
// attribute's) a test chooses, each class at its own version.
struct Lengths {
    std::string longClass = "Long";
    std::string attribute = "Value";
    int longVersion = 1;
    int plainVersion = 1;
    int model = 1;
};
Lengths theLengths;

class LongNamed : public Kov::Instance {
public:
    explicit LongNamed(Kov::Class* aClass) : Instance(aClass) {}
    static Instance* make(Kov::Class* aClass) { return new LongNamed(aClass); }
    void handle(Kov::Handler* aHandler) override {
        Kov::Instance::handle(aHandler);
        aHandler->handleInt(theLengths.attribute.c_str(), myValue);
    }
    int myValue = 0;
};

class Plain : public Kov::Instance {
public:
    explicit Plain(Kov::Class* aClass) : Instance(aClass) {}
    static Instance* make(Kov::Class* aClass) { return new Plain(aClass); }
};

class Lengthy : public Kov::Model {
public:
    Lengthy() : Model("Lengthy") {}
    void defineModel() override {
        setVersion(theLengths.model);
        addClass(theLengths.longClass.c_str(), theLengths.longVersion, LongNamed::make);
        addClass("Plain", theLengths.plainVersion, Plain::make);
    }
};

// An upgrade that would make a name the driver's store cannot take is
// refused (DEFERR) before the driver is asked to change anything, naming
// the name and what to shorten, and rolled back like any failed upgrade;
// a store without such limits (the flat files, the in-memory driver) takes
// any name.  Only what the upgrade rebuilds counts: a table that stays as
// it is keeps its names, however an upgrade would set them aside.
TEST_F(UpgradeTest, ANameTheStoreCannotTakeRefusesTheUpgradeBeforeAnyChange) {
    const std::string longest = "L" + std::string(29, 'o');   // 30: kovmodel records it
    const std::string tooLong = longest + "g";
    const std::string column127 = "V" + std::string(126, 'a');  // its Oracle parameter: 129
    struct Case {
        const char* title;
        int store;
        // The store an earlier program made, without limits; none when
        // earlier is false.
        bool earlier;
        Lengths made;
        Lengths declared;
        const char* refusal;  // the start of the message; none when it opens
    };
    const Case cases[] = {
        {"a class name kovmodel cannot record", Kov::StoreNames::Oracle, false, {}, {.longClass = tooLong},
         "The name the stores record for the class \"Looooooooooooooooooooooooooooog\" would be "
         "Looooooooooooooooooooooooooooog, 31 characters long, more than the stores' table "
         "kovmodel records (30 characters); shorten the class \"Looooooooooooooooooooooooooooog\" "
         "so that it has at most 30."},
        {"the longest class name kovmodel records", Kov::StoreNames::Oracle, false, {},
         {.longClass = longest}, nullptr},
        {"no store's limits", 0, false, {}, {.longClass = tooLong + tooLong}, nullptr},
        {"a column whose Oracle parameter is too long", Kov::StoreNames::Oracle, false, {},
         {.attribute = column127},
         "The parameter of the column of the attribute \"Vaaa"},
        {"the same column on SQL Server", Kov::StoreNames::SqlServer, false, {},
         {.attribute = column127}, nullptr},
        {"a table that stays as it is", Kov::StoreNames::Oracle, true, {.attribute = column127},
         {.attribute = column127, .plainVersion = 2, .model = 2}, nullptr},
        {"the same table rebuilt", Kov::StoreNames::Oracle, true, {.attribute = column127},
         {.attribute = column127, .longVersion = 2, .model = 2},
         "The parameter of the column of the attribute \"Vaaa"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        if (each.earlier) {
            theLengths = each.made;
            Lengthy old;
            open(old);
            old.close();
        }
        driver().namingStore = each.store;
        driver().recording = true;
        driver().calls.clear();
        theLengths = each.declared;
        const MemoryStore before = committed();
        Lengthy model;
        if (each.refusal == nullptr) {
            EXPECT_NO_THROW(open(model));
            EXPECT_EQ(committed().version("Lengthy", "MODEL"), each.declared.model);
        } else {
            Raised raised = expectThrown([&] { open(model); }, "DEFERR");
            EXPECT_EQ(raised.context, "Model::updateModel");
            EXPECT_EQ(raised.message.rfind(each.refusal, 0), 0u) << raised.message;
            EXPECT_NE(raised.message.find("; the store is as it was."), std::string::npos)
                << raised.message;
            EXPECT_EQ(upgradeCalls(), Calls{"rollback()"});
            EXPECT_EQ(committed().versions, before.versions);
            EXPECT_TRUE(model.isOpen());
        }
        model.close();
    }
    theLengths = Lengths();
}

// One upgrade at a time: the upgrade runs under the store's upgrade lock,
// taken once the versions read say that the store is behind and before
// anything changes; the versions are read again under it (another program
// may have upgraded the store while this one waited), and the lock goes
// back after the commit.  A store at the declared version takes no lock.
TEST_F(UpgradeTest, AnUpgradeRunsUnderTheStoresLockAndReadsTheVersionsAgain) {
    const Calls lockAndReads = {"getVersion(Library,MODEL)", "getVersion(Library,UPGRADE)",
                                "beginUpgrade(Library,30)",  "getVersion(Library,MODEL)",
                                "getVersion(Library,UPGRADE)"};
    const auto watched = [] {
        return memoryDriver().callsStartingWith({"getVersion(Library", "beginUpgrade",
                                                 "endUpgrade", "drop", "commit", "rollback"});
    };
    Library first;
    open(first);
    // A new store: the reads, the lock, the reads again, then the first
    // class's drop; the commit, then the lock given back.
    const Calls made = watched();
    Calls expected = lockAndReads;
    expected.push_back(memoryDriver().callsStartingWith({"drop"}).front());
    ASSERT_EQ(made.size(), lockAndReads.size() + 4 + 2);
    EXPECT_EQ(Calls(made.begin(), made.begin() + expected.size()), expected);
    EXPECT_EQ(Calls(made.end() - 2, made.end()), (Calls{"commit()", "endUpgrade(Library)"}));
    first.close();

    driver().calls.clear();
    Library upgraded({.model = 2, .book = 2});
    open(upgraded);
    expected = lockAndReads;
    for (const char* call : {"dropClassProcedures(Book)", "commit()", "endUpgrade(Library)"}) {
        expected.push_back(call);
    }
    EXPECT_EQ(watched(), expected);
    upgraded.close();

    driver().calls.clear();
    Library same({.model = 2, .book = 2});
    open(same);
    EXPECT_EQ(memoryDriver().callsStartingWith({"beginUpgrade", "endUpgrade"}), Calls{});
    same.close();
}

// The versions read again under the lock decide.  A store that another
// program brought to the declared version while this one waited is not
// upgraded again; one it brought to a newer version, or whose upgrade to a
// newer version it began, is refused as ever.  The lock goes back either
// way, and a refused store is left as it is.
TEST_F(UpgradeTest, WhatAnotherProgramDidWhileThisOneWaitedDecides) {
    const char* const newer =
        "The store records version 3 of the model Library, but this program declares version "
        "2: the store was written by a newer program, or is damaged; it is left as it is: open "
        "it with a program that declares that version or a newer one, or restore it from a "
        "backup";
    const char* const begun =
        "An upgrade of the store to version 3 of the model Library has begun and not finished, "
        "but this program declares version 2: only a program of that version or newer can open "
        "the store, and finishes the upgrade; it is left as it is: open it with such a program, "
        "or restore it from a backup taken before the upgrade began";
    const struct {
        const char* title;
        std::vector<std::pair<std::pair<std::string, std::string>, int>> meanwhile;
        const char* refusal;  // null: opened
    } cases[] = {
        {"finished the same upgrade", {{{"Library", "MODEL"}, 2}, {{"Book", "CLASS"}, 2}},
         nullptr},
        {"upgraded it further", {{{"Library", "MODEL"}, 3}, {{"Book", "CLASS"}, 2}}, newer},
        {"began a newer upgrade", {{{"Library", "UPGRADE"}, 3}}, begun},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        storeOfTheFirstDeclaration();
        driver().recording = true;
        driver().whileUpgradeLocked = [&] {
            for (const auto& version : each.meanwhile) {
                driver().databases["shelves"].committed.versions[version.first] = version.second;
            }
        };
        const auto before = committed().versions;
        Library model({.model = 2, .book = 2});
        if (each.refusal == nullptr) {
            open(model);
            EXPECT_TRUE(model.isOpen());
        } else {
            Raised raised = expectThrown([&] { open(model); }, "DBOPENERR");
            EXPECT_EQ(raised.message, each.refusal);
            EXPECT_FALSE(model.isOpen());
        }
        EXPECT_EQ(upgradeCalls(), Calls{}) << "nothing was changed";
        EXPECT_EQ(memoryDriver().callsStartingWith({"endUpgrade"}), Calls{"endUpgrade(Library)"});
        auto after = before;
        for (const auto& version : each.meanwhile) after[version.first] = version.second;
        EXPECT_EQ(committed().versions, after);
        model.close();
    }
}

// A store whose upgrade lock another program holds past the wait is
// refused with the store's text, which says so: nothing is changed, and
// the driver goes as it came.
TEST_F(UpgradeTest, AStoreAnotherProgramIsUpgradingIsRefusedAsItIs) {
    storeOfTheFirstDeclaration();
    const auto before = committed().versions;
    driver().calls.clear();
    const char* const busy =
        "MEMORY DRIVER: another program is upgrading the store (the model Library); open it "
        "again once that program has finished";
    driver().failOn("beginUpgrade", {.message = busy});
    Library model({.model = 2, .book = 2});
    Raised raised = expectThrown([&] { open(model); }, "DBOPENERR");
    EXPECT_EQ(raised.context, "Model::open");
    EXPECT_EQ(raised.message, busy);
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(upgradeCalls(), Calls{});
    EXPECT_EQ(memoryDriver().callsStartingWith({"endUpgrade", "close"}), Calls{"close(shelves)"});
    EXPECT_EQ(committed().versions, before);
}

// The lock goes back however the upgrade ends: after its commit, and after
// the rollback of a failed step, of a refused commit, of a step's
// exception, of a refused rollback, and of passes that a returning handler
// let go on.
TEST_F(UpgradeTest, TheUpgradeLockGoesBackHoweverTheUpgradeEnds) {
    const struct {
        const char* title;
        std::vector<std::pair<const char*, MemoryFailure>> failures;
        bool returning;
        const char* code;  // null: no error
    } cases[] = {
        {"a failed step", {{"createClass", {}}}, false, "CRECLS"},
        {"a refused commit", {{"commit", {}}}, false, "ROLLFAIL"},
        {"a step's exception", {{"createView", {.mode = MemoryFailure::RaiseError}}}, false,
         "MEMFAIL"},
        {"a refused rollback", {{"createClass", {}}, {"rollback", {}}}, false, "ROLLFAIL"},
        {"passes a returning handler let go on", {{"createClass", {}}}, true, nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.title);
        driver().reset();
        driver().recording = true;
        for (const auto& failure : each.failures) driver().failOn(failure.first, failure.second);
        Library model;
        if (each.returning) {
            RaisedLog log(true);
            open(model);
        } else {
            expectThrown([&] { open(model); }, each.code);
        }
        const Calls calls = memoryDriver().callsStartingWith(
            {"beginUpgrade", "endUpgrade", "commit", "rollback"});
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), "beginUpgrade(Library,30)");
        EXPECT_EQ(calls[calls.size() - 2], "rollback()");
        EXPECT_EQ(calls.back(), "endUpgrade(Library)");
        EXPECT_TRUE(committed().versions.empty());
        model.close();
    }
}

// A store that will not give its upgrade lock back after an upgrade would
// keep every other program from upgrading while this one runs: the driver
// is closed, which ends its session and with it the lock, and the open is
// refused saying so; the upgrade itself is committed.
TEST_F(UpgradeTest, ALockTheStoreWillNotGiveBackClosesTheDriver) {
    driver().failOn("endUpgrade", {.message = "MEMORY DRIVER: the connection broke"});
    Library model;
    Raised raised = expectThrown([&] { open(model); }, "DBOPENERR");
    EXPECT_EQ(raised.message,
              "The store is at version 1 of the model Library, but its upgrade lock could not "
              "be given back: MEMORY DRIVER: the connection broke; the store was closed, which "
              "gives the lock back: open it again");
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(memoryDriver().callsStartingWith({"endUpgrade", "close"}),
              (Calls{"endUpgrade(Library)", "close(shelves)"}));
    EXPECT_EQ(committed().version("Library", "MODEL"), 1);
}

}  // namespace
