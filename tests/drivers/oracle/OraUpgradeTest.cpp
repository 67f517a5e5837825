// Upgrades of the archive model (Desk and Topic at version 2 in the second
// declaration) by the whole of Model::open over the Oracle driver, on a
// schema the test keeps (ScriptedSchema), where Oracle commits every DDL
// statement by itself.  An upgrade stopped at any statement (a lost
// connection) leaves a store that the first declaration refuses, unless
// nothing of it changed, and that the second declaration finishes into the
// store an uninterrupted upgrade makes; the failure names what it upgraded
// and the step.  A value a new type cannot keep refuses the upgrade before
// anything changes.
#include "OraTestSupport.h"
#include "OraTexts.h"
#include "ScriptedSchema.h"

#include "tests/sqlgrammar/SqlGrammar.h"
#include "tests/support/TextPieces.h"

#include <cctype>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace oratest {
namespace {

using Archive::ArchiveModel;

std::string upperCase(std::string aText) {
    for (char& c : aText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return aText;
}

class OraUpgradeTest : public ::testing::Test {
protected:
    OraUpgradeTest() { kovtest::memoryDriver().reset(); }
    ~OraUpgradeTest() override { kovtest::memoryDriver().reset(); }

    // Opens aModel on a new driver over aBackend, as an application does.
    static void openOn(Model& aModel, ScriptedBackend& aBackend) {
        kovtest::memoryDriver().lent = new OraDriver(aBackend);
        aModel.open(kovtest::memoryDriverName, "scott", "tiger", "", "orcl");
    }

    // Opens aModel on aSchema: the failure it raises, or nothing.
    template <class M>
    std::optional<Kov::Exception> tryOpen(M& aModel, ScriptedSchema& aSchema,
                                          long aFailAt = -1) {
        ScriptedBackend backend;
        backend.state = &aSchema;
        backend.failAt = aFailAt;
        std::optional<Kov::Exception> failure;
        try {
            openOn(aModel, backend);
        } catch (const Kov::Exception& raised) {
            failure.emplace(raised);
        }
        if (aModel.isOpen()) aModel.close();
        keepTexts(backend);
        return failure;
    }

    // The texts a backend ran, for the grammar.
    void keepTexts(const ScriptedBackend& aBackend) {
        for (const ScriptedRun& run : aBackend.runs) myTexts.insert(serverText(run.text));
    }

    // Every text kept parses as PL/SQL (each sent alone, where a script
    // ends SQL statements with ";").  The packages are the archive's, which
    // OraGrammarTest parses: parsing them takes the grammar most of a
    // minute, which a sweep would spend again in each of its parts.
    ::testing::AssertionResult everyTextParses() const {
        std::vector<std::string> texts;
        for (std::string each : myTexts) {
            if (each.rfind("CREATE OR REPLACE PACKAGE", 0) == 0) continue;
            const std::size_t end = each.find_last_not_of(" \n");
            if (end != std::string::npos && each[end] != ';') each = each.substr(0, end + 1) + ";";
            texts.push_back(each);
        }
        return sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, texts);
    }

    // The store the first declaration makes in an empty schema, three rows
    // in every table.
    ScriptedSchema firstStore() {
        ScriptedSchema schema;
        ArchiveModel first(1);
        EXPECT_FALSE(tryOpen(first, schema));
        for (auto& table : schema.tables) table.second.rows = 3;
        return schema;
    }

    // What a store left by an interrupted upgrade must allow: the first
    // declaration is refused unless nothing changed, and the second
    // finishes the upgrade into aComplete.
    void expectRefusedAndFinished(ScriptedSchema& aStore, const ScriptedSchema& aMade,
                                  const ScriptedSchema& aComplete) {
        const bool unchanged = aStore.sameAs(aMade);
        ArchiveModel first(1);
        std::optional<Kov::Exception> refusal = tryOpen(first, aStore);
        EXPECT_EQ(refusal.has_value(), !unchanged) << aStore.describe();
        if (refusal) {
            EXPECT_STREQ(refusal->getCode(), "DBOPENERR");
        }
        ArchiveModel second(2);
        std::optional<Kov::Exception> failure = tryOpen(second, aStore);
        EXPECT_FALSE(failure) << failure->asString();
        EXPECT_EQ(aStore.describe(), aComplete.describe());
    }

    // Every text the backends ran.
    std::set<std::string> myTexts;
};

// The sweep below in parts, each a ctest case of its own: part p stops the
// upgrade at statements p, p + parts, ...
class OraUpgradeSweep : public OraUpgradeTest, public ::testing::WithParamInterface<int> {
public:
    static constexpr int theParts = 4;
};

TEST_P(OraUpgradeSweep, AnUpgradeStoppedAtAnyStatementIsRefusedByTheOldProgramAndFinishedByTheNew) {
    const ScriptedSchema made = firstStore();
    ScriptedSchema complete = made;
    long steps = 0;
    {
        ScriptedBackend backend;
        backend.state = &complete;
        ArchiveModel second(2);
        openOn(second, backend);
        steps = static_cast<long>(backend.transcript.size());
        second.close();
        keepTexts(backend);
    }
    ASSERT_EQ(complete.versions.count({"ArchiveModel", "UPGRADE"}), 0u)
        << "the record of the upgrade goes with it";
    for (const auto& version : complete.versions) {
        ASSERT_NE(version.first.second, "ROWSASIDE") << complete.describe();
    }
    ASSERT_EQ(complete.versions.at({"Desk", "CLASS"}), 2);
    ASSERT_GT(steps, 50);
    for (long at = GetParam(); at < steps; at += theParts) {
        SCOPED_TRACE("stopped at statement " + std::to_string(at));
        ScriptedSchema store = made;
        ArchiveModel second(2);
        std::optional<Kov::Exception> failure = tryOpen(second, store, at);
        ASSERT_TRUE(failure);
        const std::string message = static_cast<const char*>(failure->getMessage());
        EXPECT_NE(message.find("ORA-03113"), std::string::npos) << message;
        const std::string code = failure->getCode();
        if (code == "CRECLS") {
            EXPECT_EQ(message.rfind("ORACLE DRIVER: the class ", 0), 0u) << message;
            EXPECT_NE(message.find(" failed: Ora[3113]"), std::string::npos) << message;
        } else if (code == "CREVW") {
            EXPECT_EQ(message.rfind("ORACLE DRIVER: the view ", 0), 0u) << message;
            EXPECT_NE(message.find(" can not be made: "), std::string::npos) << message;
        }
        // An old table left aside is recorded as holding the rows.
        for (const auto& table : store.tables) {
            const std::string& name = table.first;
            if (name.size() < 5 || name.substr(name.size() - 5) != "_KOVO") continue;
            bool recorded = false;
            for (const auto& version : store.versions) {
                recorded = recorded || (version.first.second == "ROWSASIDE" &&
                                        upperCase(version.first.first) ==
                                            name.substr(0, name.size() - 5));
            }
            EXPECT_TRUE(recorded) << store.describe();
        }
        expectRefusedAndFinished(store, made, complete);
    }
    EXPECT_TRUE(everyTextParses());
}

INSTANTIATE_TEST_SUITE_P(Part, OraUpgradeSweep, ::testing::Range(0, OraUpgradeSweep::theParts));

// A failure names the class, the step and the database's error.  The
// replacement it stopped is undone at once; an old table that cannot be
// put back then is reported with the failure, not hidden behind it, and
// the next upgrade puts it back.
TEST_F(OraUpgradeTest, AFailedStepNamesTheClassAndTheStepAndWhatBecameOfTheOldTable) {
    const ScriptedSchema made = firstStore();
    ScriptedSchema complete = made;
    ArchiveModel done(2);
    ASSERT_FALSE(tryOpen(done, complete));
    struct Refusal {
        const char* part;
        int code;
        const char* message;
    };
    const struct {
        const char* what;
        std::vector<Refusal> refused;
        const char* message;
        std::vector<const char*> tables;  // those of Desk after the failure
    } cases[] = {
        {"the copy",
         {{"INSERT INTO Desk_kovn", 1653,
           "ORA-01653: unable to extend table SCOTT.DESK_KOVN by 128 in tablespace USERS"}},
         "ORACLE DRIVER: the class Desk can not be upgraded to version 2: copying the rows of "
         "Desk into Desk_kovn failed: Ora[1653]: ORA-01653: unable to extend table "
         "SCOTT.DESK_KOVN by 128 in tablespace USERS; Desk is as it was",
         {"DESK"}},
        {"the new table's rename, and putting the old one back",
         {{"ALTER TABLE Desk_kovn RENAME TO Desk", 1652,
           "ORA-01652: unable to extend temp segment by 128 in tablespace TEMP"},
          {"ALTER TABLE Desk_kovo RENAME TO Desk", 3114, "ORA-03114: not connected to ORACLE"}},
         "ORACLE DRIVER: the class Desk can not be upgraded to version 2: renaming Desk_kovn to "
         "Desk failed: Ora[1652]: ORA-01652: unable to extend temp segment by 128 in tablespace "
         "TEMP; putting Desk back failed too: Ora[3114]: ORA-03114: not connected to ORACLE; "
         "the next upgrade puts it back",
         {"DESK_KOVO"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        ScriptedSchema store = made;
        ScriptedBackend backend;
        backend.state = &store;
        for (const Refusal& refusal : each.refused) {
            backend.fails(refusal.part, refusal.code, refusal.message, 1);
        }
        ArchiveModel second(2);
        try {
            openOn(second, backend);
            ADD_FAILURE() << "the upgrade went through";
        } catch (const Kov::Exception& failure) {
            EXPECT_STREQ(failure.getCode(), "CRECLS");
            EXPECT_EQ(std::string(failure.getMessage()), each.message);
        }
        second.close();
        std::vector<std::string> desks;
        for (const auto& table : store.tables) {
            if (table.first.rfind("DESK", 0) == 0) desks.push_back(table.first);
        }
        EXPECT_EQ(desks, std::vector<std::string>(each.tables.begin(), each.tables.end()));
        expectRefusedAndFinished(store, made, complete);
    }
}

// A probe that fails for another reason than the table's absence (a lost
// connection) tells nothing of the table: it fails its step, naming the
// table and the database's error, and nothing is dropped or made on it.
// Every probe of an upgrade is failed so in turn, on a store an upgrade
// made and on one whose old table an interrupted upgrade left aside as
// Desk_kovo (which a probe read as missing would take for a store without
// Desk, making an empty one); the next open finishes the upgrade into the
// store an uninterrupted one makes.
TEST_F(OraUpgradeTest, AProbeThatFailsOtherwiseFailsItsStepAndNothingIsMadeOnIt) {
    const ScriptedSchema made = firstStore();
    ScriptedSchema complete = made;
    ArchiveModel done(2);
    ASSERT_FALSE(tryOpen(done, complete));
    ScriptedSchema aside = made;
    {
        ScriptedBackend backend;
        backend.state = &aside;
        backend.fails("ALTER TABLE Desk_kovn RENAME TO Desk", 1652, "ORA-01652", 1);
        backend.fails("ALTER TABLE Desk_kovo RENAME TO Desk", 3114, "ORA-03114", 1);
        ArchiveModel second(2);
        EXPECT_THROW(openOn(second, backend), Kov::Exception);
        second.close();
        ASSERT_EQ(aside.tables.count("DESK"), 0u) << aside.describe();
        ASSERT_EQ(aside.tables.count("DESK_KOVO"), 1u) << aside.describe();
    }
    const struct {
        const char* label;
        const ScriptedSchema& store;
    } states[] = {{"a store the first declaration made", made},
                  {"the old Desk left aside", aside}};
    for (const auto& state : states) {
        SCOPED_TRACE(state.label);
        std::vector<long> probes;
        {
            ScriptedSchema store = state.store;
            ScriptedBackend backend;
            backend.state = &store;
            ArchiveModel second(2);
            openOn(second, backend);
            second.close();
            ASSERT_EQ(store.describe(), complete.describe());
            for (std::size_t at = 0; at < backend.transcript.size(); ++at) {
                if (backend.transcript[at].rfind("select 1 from ", 0) == 0) {
                    probes.push_back(static_cast<long>(at));
                }
            }
        }
        ASSERT_GT(probes.size(), 5u);
        for (long at : probes) {
            ScriptedSchema store = state.store;
            ScriptedBackend backend;
            backend.state = &store;
            backend.failOnlyAt = at;
            ArchiveModel second(2);
            std::optional<Kov::Exception> failure;
            try {
                openOn(second, backend);
            } catch (const Kov::Exception& raised) {
                failure.emplace(raised);
            }
            second.close();
            ASSERT_TRUE(failure) << "probe " << at << " failed unnoticed";
            SCOPED_TRACE(failure->asString());
            const std::string message = static_cast<const char*>(failure->getMessage());
            EXPECT_NE(message.find("Ora[3113]: ORA-03113"), std::string::npos);
            if (std::string(failure->getCode()) == "CRECLS") {
                EXPECT_NE(message.find(" is there failed: Ora[3113]"), std::string::npos);
            }
            // Then the rollback, and the upgrade lock given back.
            for (std::size_t after = at; after < backend.transcript.size(); ++after) {
                const std::string& text = backend.transcript[after];
                EXPECT_TRUE(text.rfind("ROLLBACK", 0) == 0 ||
                            text.find("DBMS_LOCK.RELEASE") != std::string::npos)
                    << text;
            }
            expectRefusedAndFinished(store, made, complete);
        }
    }
}

// Each state an upgrade refuses says what to do, and doing it, with no hand
// on kovmodel, lets the program finish the upgrade: the rows recorded as
// held by Desk_kovo when neither table is there (Desk restored from a
// backup, or made anew empty by the statement the refusal names), and an
// old table aside that no record explains (made the table again, or
// dropped, by the statements the refusal names).
TEST_F(OraUpgradeTest, EveryRefusedStateSaysWhatToDoAndDoingItLetsTheUpgradeFinish) {
    const ScriptedSchema made = firstStore();
    ScriptedSchema complete = made;
    ArchiveModel done(2);
    ASSERT_FALSE(tryOpen(done, complete));
    const auto gone = [](ScriptedSchema& aStore) {
        aStore.versions[{"ArchiveModel", "UPGRADE"}] = 2;
        aStore.versions[{"Desk", "ROWSASIDE"}] = 2;
        aStore.tables.erase("DESK");
    };
    const auto aside = [](ScriptedSchema& aStore) {
        auto desk = aStore.tables.extract("DESK");
        desk.key() = "DESK_KOVO";
        aStore.tables.insert(std::move(desk));
    };
    const std::string head = "ORACLE DRIVER: the class Desk can not be upgraded to version 2: ";
    const std::string goneText =
        head + "the store records the rows of Desk as held by Desk_kovo, but neither table is "
               "there; nothing is made in their place: restore Desk from a backup taken before "
               "the upgrade, or, to go on without its rows, make it anew empty (CREATE TABLE "
               "Desk(";
    const std::string asideText =
        head + "Desk_kovo is there without Desk, and the store records no upgrade that left it; "
               "it is left as it is: if it holds the rows of Desk, make it Desk (ALTER TABLE "
               "Desk_kovo RENAME TO Desk); if not, drop it (DROP TABLE Desk_kovo); then open the "
               "store again with this program, which upgrades Desk";
    const struct {
        const char* state;
        std::function<void(ScriptedSchema&)> leave;
        const std::string& refusal;
        // The way forward: the statement the refusal names between two of
        // its texts, or the table restored from a backup.
        const char* from;
        const char* to;
        long desks;
    } cases[] = {
        {"the rows aside, neither table there, Desk made anew", gone, goneText,
         "make it anew empty (", "); then open", 0},
        {"the rows aside, neither table there, Desk restored", gone, goneText, nullptr, nullptr,
         3},
        {"the old Desk aside, unrecorded, made Desk again", aside, asideText, "make it Desk (",
         "); if not", 3},
        {"the old Desk aside, unrecorded, dropped", aside, asideText, "drop it (", "); then open",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ScriptedSchema store = made;
        c.leave(store);
        ArchiveModel refused(2);
        std::optional<Kov::Exception> refusal = tryOpen(refused, store);
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal->getCode(), "CRECLS");
        const std::string message = static_cast<const char*>(refusal->getMessage());
        EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
        EXPECT_NE(message.find("; then open the store again with this program, which upgrades"),
                  std::string::npos)
            << message;
        if (c.from != nullptr) {
            const std::string statement = kovtest::between(message, c.from, c.to);
            ScriptedAnswer answer;
            ASSERT_TRUE(store.run(99, statement, answer)) << statement;
            store.commit(99);
            // A statement the refusal hands the user must parse too.
            myTexts.insert(statement);
        } else {
            store.tables["DESK"] = made.tables.at("DESK");
        }
        ArchiveModel again(2);
        std::optional<Kov::Exception> failure = tryOpen(again, store);
        EXPECT_FALSE(failure) << failure->asString();
        ScriptedSchema expected = complete;
        expected.tables.at("DESK").rows = c.desks;
        EXPECT_EQ(store.describe(), expected.describe());
    }
    EXPECT_TRUE(everyTextParses());
}

// Every outdated class's stored values are checked in the upgrade's first
// pass, before any table changes: a value that the new type of a later
// class cannot keep refuses the whole upgrade (CRECLS at the first class
// operation) with nothing changed, no table rebuilt, no package dropped
// and no upgrade recorded as under way.
TEST_F(OraUpgradeTest, AValueANewTypeCannotKeepRefusesTheUpgradeBeforeAnythingChanges) {
    ScriptedBackend backend;
    // Every table exists; no replacement was interrupted.
    for (const char* table : {"Desk", "Topic", "Interest", "Related"}) {
        for (const char* suffix : {"_kovo", "_kovn"}) {
            backend.fails(std::string("=select 1 from ") + table + suffix, 942, "ORA-00942");
        }
    }
    const auto column = [](const char* aName, const char* aType, long long aPrecision,
                           long long aLength = 0) {
        return StreamRow{textValue(aName), textValue(aType),
                         aPrecision > 0 ? integerValue(aPrecision) : nullValue(), integerValue(0),
                         integerValue(aLength)};
    };
    backend.rows("user_tab_columns",
                 {column("KOVOBJECTID", "NUMBER", 10), column("KOVVERSION", "NUMBER", 10),
                  column("ROOM", "VARCHAR2", 0, 10), column("CLERK_SEATING", "NUMBER", 10),
                  column("NAME", "CLOB", 0, 30), column("TOPICS_CLERK", "NUMBER", 10),
                  column("CLERKS_TOPIC", "NUMBER", 10), column("BROADER_TOPIC", "NUMBER", 10),
                  column("NARROWER_TOPIC", "NUMBER", 10)});
    backend.rows("SELECT version FROM kovmodel", {{integerValue(1)}});
    backend.rows("SELECT COUNT(*) FROM Topic", {{integerValue(1)}});
    backend.rows("SELECT kovobjectid, DBMS_LOB.SUBSTR(Name, 41, 1) FROM Topic",
                 {{integerValue(12), textValue("a name longer than thirty characters")}});
    // The bootstrap is there.
    backend.rows("sequence_name", {{textValue("KOVOBJECTID")}});
    backend.rows("WHERE index_name = 'KOVMODEL_PK'", {{textValue("KOVMODEL_PK")}});
    backend.rows("FROM user_objects", {{textValue("PACKAGE")}, {textValue("PACKAGE BODY")}});
    ArchiveModel upgraded(2);
    try {
        openOn(upgraded, backend);
        ADD_FAILURE() << "the upgrade went through";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "CRECLS");
        EXPECT_EQ(std::string(refusal.getMessage()),
                  "ORACLE DRIVER: the class Topic can not be upgraded to version 2: the field "
                  "Name of object 12 holds \"a name longer than thirty characters\", which a "
                  "String(30) can not keep; the store is left as it is"
                  ": change or remove those values with a program of the store's version, or "
                  "declare a type that keeps them, then open the store again");
    }
    for (const std::string& text : backend.transcript) {
        for (const char* verb : {"CREATE", "ALTER", "DROP", "INSERT", "UPDATE", "DELETE"}) {
            EXPECT_NE(text.rfind(verb, 0), 0u) << text;
        }
    }
    // The rollback, then the upgrade lock given back.
    ASSERT_GE(backend.transcript.size(), 2u);
    EXPECT_EQ(backend.transcript[backend.transcript.size() - 2], "ROLLBACK 0");
    EXPECT_NE(backend.transcript.back().find("DBMS_LOCK.RELEASE"), std::string::npos);
    upgraded.close();
}

// A class with one text, for classes named as a test needs.
class Label : public Instance {
public:
    explicit Label(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Label(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleString("Text", text, 20);
    }
    String text;
};

// A model "Copies" of one class Desk_kovn.
class Copies : public Model {
public:
    Copies() : Model("Copies") {}
    void defineModel() override {
        setVersion(1);
        addClass("Desk_kovn", 1, Label::make);
    }
};

// The archive with a class named like the copy an upgrade of Desk makes.
class ArchiveBeside : public ArchiveModel {
public:
    using ArchiveModel::ArchiveModel;
    void defineModel() override {
        ArchiveModel::defineModel();
        addClass("Desk_kovn", 1, Label::make);
    }
};

// A class named like the copy an upgrade of another class makes (whose
// table another model keeps in the schema) is refused when the model is
// opened, before any statement: the upgrade of Desk would have taken it
// for its own copy and dropped it.
TEST_F(OraUpgradeTest, AClassNamedLikeTheCopyOfAnotherIsRefusedBeforeAnyStatement) {
    ScriptedSchema store = firstStore();
    {
        Copies copies;
        EXPECT_FALSE(tryOpen(copies, store));
    }
    ASSERT_EQ(store.tables.count("DESK_KOVN"), 1u) << store.describe();
    const ScriptedSchema made = store;
    ScriptedBackend backend;
    backend.state = &store;
    ArchiveBeside beside(2);
    try {
        openOn(beside, backend);
        ADD_FAILURE() << "opened";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "DEFERR");
        EXPECT_NE(std::string(refusal.getMessage())
                      .find("The copy an upgrade makes of the table of the class \"Desk\" and "
                            "the table of the class \"Desk_kovn\" would both be named Desk_kovn"),
                  std::string::npos)
            << refusal.getMessage();
    }
    EXPECT_FALSE(beside.isOpen());
    // The driver was never asked for.
    ASSERT_NE(kovtest::memoryDriver().lent, nullptr);
    delete kovtest::memoryDriver().lent;
    kovtest::memoryDriver().lent = nullptr;
    EXPECT_TRUE(backend.runs.empty());
    EXPECT_TRUE(store.sameAs(made)) << store.describe();
}

}  // namespace
}  // namespace oratest
