// Upgrades of the archive model by the engine over the Oracle driver on the
// scripted backend, where Oracle commits every DDL statement by itself: a
// value a new type cannot keep refuses the upgrade before anything
// changes, and an upgrade that stops after its tables changed leaves every
// rebuilt class recorded at its new version, so that the old declaration
// is refused (as for any store newer than the program) and the new one
// finishes the upgrade without touching the rebuilt tables again.
#include "OraTestSupport.h"

#include "tests/support/DrivenModel.h"

#include <algorithm>

namespace oratest {
namespace {

using Upgrading = kovtest::DrivenModel<Archive::ArchiveModel>;

class OraUpgradeTest : public ::testing::Test {
protected:
    OraUpgradeTest() {
        // Every table exists; no replacement was interrupted.
        for (const char* table : {"Desk", "Topic", "Interest", "Related"}) {
            for (const char* suffix : {"_kovo", "_kovn"}) {
                backend.fails(std::string("=select 1 from ") + table + suffix, 942, "ORA-00942");
            }
        }
    }

    // The stored columns of every table, Topic's Name of aNameType.
    void storedColumns(const char* aNameType) {
        backend.rows("user_tab_columns",
                     {column("KOVOBJECTID", "NUMBER", 10), column("KOVVERSION", "NUMBER", 10),
                      column("ROOM", "VARCHAR2", 0, 10), column("CLERK_SEATING", "NUMBER", 10),
                      column("NAME", aNameType, 0, 30), column("TOPICS_CLERK", "NUMBER", 10),
                      column("CLERKS_TOPIC", "NUMBER", 10), column("BROADER_TOPIC", "NUMBER", 10),
                      column("NARROWER_TOPIC", "NUMBER", 10)});
    }

    static StreamRow column(const char* aName, const char* aType, long long aPrecision,
                            long long aLength = 0) {
        return {textValue(aName), textValue(aType),
                aPrecision > 0 ? integerValue(aPrecision) : nullValue(), integerValue(0),
                integerValue(aLength)};
    }

    // The second declaration (Desk and Topic at version 2) on a new driver
    // over the backend; the model owns the driver.
    void openUpgrading(Upgrading& aModel) {
        auto* driver = new OraDriver(backend);
        ASSERT_TRUE(driver->open("scott", "tiger", "", "orcl"));
        backend.transcript.clear();
        aModel.openOn(driver);
    }

    std::ptrdiff_t positionOf(const std::string& aText) const {
        auto found = std::find(backend.transcript.begin(), backend.transcript.end(), aText);
        return found == backend.transcript.end() ? -1 : found - backend.transcript.begin();
    }

    // The texts that change the schema or the rows.
    std::vector<std::string> changes() const {
        std::vector<std::string> found;
        for (const std::string& text : backend.transcript) {
            for (const char* verb : {"CREATE", "ALTER", "DROP", "INSERT", "UPDATE", "DELETE"}) {
                if (text.rfind(verb, 0) == 0) found.push_back(text);
            }
        }
        return found;
    }

    ScriptedBackend backend;
};

TEST_F(OraUpgradeTest, AClassIsRecordedAtItsNewVersionOnceItsStorageIsComplete) {
    storedColumns("VARCHAR2");
    backend.rows("SELECT version FROM kovmodel", {{integerValue(1)}});
    backend.fails("UPDATE kovmodel SET version = 2 WHERE name = 'ArchiveModel'", 60,
                  "ORA-00060: deadlock detected while waiting for resource");
    Upgrading upgraded(2);
    openUpgrading(upgraded);
    try {
        upgraded.upgrade();
        ADD_FAILURE() << "the upgrade went through";
    } catch (const Kov::Exception& failure) {
        EXPECT_STREQ(failure.getCode(), "VERSFAIL");
    }
    // The tables were rebuilt (Oracle has committed that) and each class's
    // record was committed right after its storage: the rollback of the
    // failed model record cannot leave the new tables under version 1.
    for (const char* table : {"Desk", "Topic"}) {
        SCOPED_TRACE(table);
        const std::ptrdiff_t renamed =
            positionOf("ALTER TABLE " + std::string(table) + "_kovn RENAME TO " + table);
        const std::ptrdiff_t recorded =
            positionOf("UPDATE kovmodel SET version = 2 WHERE name = '" + std::string(table) +
                       "' AND object = 'CLASS'");
        ASSERT_GE(renamed, 0);
        ASSERT_GT(recorded, renamed);
        EXPECT_EQ(backend.transcript.at(static_cast<std::size_t>(recorded) + 1), "COMMIT 0");
    }
    EXPECT_EQ(backend.transcript.back(), "ROLLBACK 0");
    EXPECT_EQ(backend.count("DROP PACKAGE"), 0) << "the old packages stay until replaced";
    upgraded.close();
}

// The store after the upgrade above: Desk and Topic recorded at 2, the
// model at 1.  The new declaration finishes the upgrade: the rebuilt
// tables and their rows are left as they are, the views are made again
// and the model's version is recorded.
TEST_F(OraUpgradeTest, TheNewDeclarationFinishesAnInterruptedUpgrade) {
    storedColumns("VARCHAR2");
    backend.rows("name = 'Desk' AND object = 'CLASS'", {{integerValue(2)}});
    backend.rows("name = 'Topic' AND object = 'CLASS'", {{integerValue(2)}});
    backend.rows("SELECT version FROM kovmodel", {{integerValue(1)}});
    Upgrading upgraded(2);
    openUpgrading(upgraded);
    upgraded.upgrade();
    for (const std::string& change : changes()) {
        EXPECT_TRUE(change.rfind("CREATE VIEW", 0) == 0 || change.rfind("DROP VIEW", 0) == 0 ||
                    change.rfind("UPDATE kovmodel SET version = 2 WHERE name = 'ArchiveModel'",
                                 0) == 0)
            << change;
    }
    EXPECT_EQ(backend.count("CREATE VIEW Record_C"), 1);
    EXPECT_GE(positionOf("UPDATE kovmodel SET version = 2 WHERE name = 'ArchiveModel' AND "
                         "object = 'MODEL'"),
              0);
    EXPECT_EQ(backend.transcript.back(), "COMMIT 0");
    upgraded.close();
}

// Every outdated class's stored values are checked in the upgrade's first
// pass, before any table changes: a value that the new type of a later
// class cannot keep refuses the whole upgrade (CRECLS at the first class
// operation) with nothing changed, no table rebuilt and no package
// dropped.
TEST_F(OraUpgradeTest, AValueANewTypeCannotKeepRefusesTheUpgradeBeforeAnythingChanges) {
    storedColumns("CLOB");
    backend.rows("SELECT version FROM kovmodel", {{integerValue(1)}});
    backend.rows("SELECT COUNT(*) FROM Topic", {{integerValue(1)}});
    backend.rows("SELECT kovobjectid, DBMS_LOB.SUBSTR(Name, 41, 1) FROM Topic",
                 {{integerValue(12), textValue("a name longer than thirty characters")}});
    Upgrading upgraded(2);
    openUpgrading(upgraded);
    try {
        upgraded.upgrade();
        ADD_FAILURE() << "the upgrade went through";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "CRECLS");
        EXPECT_EQ(std::string(refusal.getMessage()),
                  "ORACLE DRIVER: the class Topic can not be upgraded to version 2: the field "
                  "Name of object 12 holds \"a name longer than thirty characters\", which a "
                  "String(30) can not keep; the store is left as it is");
    }
    EXPECT_EQ(changes(), std::vector<std::string>{});
    EXPECT_EQ(backend.transcript.back(), "ROLLBACK 0");
    upgraded.close();
}

}  // namespace
}  // namespace oratest
