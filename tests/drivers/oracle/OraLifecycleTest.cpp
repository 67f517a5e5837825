// The driver's lifecycle on the scripted backend: opening and the
// bootstrap probes, object ids, versions, transactions and the error texts.
#include "OraTestSupport.h"

namespace oratest {
namespace {

// OraFixture supplies the backend, the driver and the openDriver, traced, clearTrace and error
// helpers used below.
class OraLifecycleTest : public OraFixture {};

// What each state of the bookkeeping schema makes the open create.
TEST_F(OraLifecycleTest, OpeningCreatesWhatTheSchemaLacksAndNothingElse) {
    // The probes count the schema as complete when user_sequences names KOVOBJECTID, user_indexes
    // names KOVMODEL_PK and user_objects lists both PACKAGE and PACKAGE BODY.
    const StreamRow sequence = {textValue("KOVOBJECTID")};
    const StreamRow index = {textValue("KOVMODEL_PK")};
    const std::vector<StreamRow> wholePackage = {{textValue("PACKAGE")}, {textValue("PACKAGE BODY")}};
    // A false table flag makes the kovmodel probe fail with 942, and the index and sequence flags
    // add their probe rows. The package rows answer user_objects, and created holds the CREATE
    // prefixes expected, in order.
    struct Case {
        const char* name;
        bool table;
        bool index;
        bool sequence;
        std::vector<StreamRow> package;
        std::vector<std::string> created;
    } cases[] = {
        {"complete", true, true, true, wholePackage, {}},
        {"empty", false, false, false, {},
         {"CREATE TABLE kovmodel", "CREATE UNIQUE INDEX kovmodel_pk", "CREATE SEQUENCE kovobjectid",
          "CREATE OR REPLACE PACKAGE oid", "CREATE OR REPLACE PACKAGE BODY oid"}},
        {"no sequence", true, true, false, {},
         {"CREATE SEQUENCE kovobjectid", "CREATE OR REPLACE PACKAGE oid",
          "CREATE OR REPLACE PACKAGE BODY oid"}},
        // A failure between the sequence and the package: the package is
        // made at the next open.
        {"sequence without package", true, true, true, {},
         {"CREATE OR REPLACE PACKAGE oid", "CREATE OR REPLACE PACKAGE BODY oid"}},
        {"package without body", true, true, true, {{textValue("PACKAGE")}},
         {"CREATE OR REPLACE PACKAGE oid", "CREATE OR REPLACE PACKAGE BODY oid"}},
        {"table without index", true, false, true, wholePackage,
         {"CREATE UNIQUE INDEX kovmodel_pk"}},
    };
    for (const Case& each : cases) {
        // Each case gets its own backend and driver, so one case's scripted answers and recorded
        // texts never reach the next.
        ScriptedBackend own;
        OraDriver fresh(own);
        std::ostringstream trace;
        fresh.traceSQLTo(trace);
        if (!each.table) own.fails("select 1 from kovmodel", 942, "ORA-00942: table or view does not exist");
        if (each.index) own.rows("user_indexes", {index});
        if (each.sequence) own.rows("user_sequences", {sequence});
        // Set in every case, even to no rows, so that an empty package list is an answer the
        // driver reads.
        own.rows("user_objects", each.package);
        ASSERT_TRUE(fresh.open("scott", "tiger", "db", "orcl")) << each.name;
        std::vector<std::string> created;
        // Only texts run on session 0 that start with CREATE are kept; the probes are left out.
        for (const std::string& text : own.texts(0)) {
            if (text.rfind("CREATE", 0) == 0) created.push_back(text);
        }
        // The counts are compared first so the loop below stays in range. Each text must then
        // begin with its expected prefix at the same position; "no sequence", for example, expects
        // the sequence, then the package, then its body.
        ASSERT_EQ(created.size(), each.created.size()) << each.name;
        for (std::size_t i = 0; i < created.size(); ++i) {
            EXPECT_EQ(created[i].rfind(each.created[i], 0), 0u) << each.name << ": " << created[i];
        }
        // The open passed "db" and "orcl", yet both logons name only scott@orcl, sessions 0 and 1.
        EXPECT_EQ(own.events, (std::vector<std::string>{"logon 0 scott@orcl", "logon 1 scott@orcl"}))
            << each.name << ": both sessions on the host, the database argument unused";
    }
}

// Four probes and no CREATE; the kovmodel probe runs first.
TEST_F(OraLifecycleTest, ACompleteSchemaTracesOnlyItsProbes) {
    backend.rows("user_indexes", {{textValue("KOVMODEL_PK")}});
    backend.rows("user_sequences", {{textValue("KOVOBJECTID")}});
    backend.rows("user_objects", {{textValue("PACKAGE")}, {textValue("PACKAGE BODY")}});
    ASSERT_TRUE(openDriver());
    std::vector<std::string> texts = traced();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "select 1 from kovmodel");
    for (const std::string& each : texts) EXPECT_EQ(each.rfind("CREATE", 0), std::string::npos);
}

// The sequence creation fails, so open returns false with the "Ora[code]: text" message, status
// stays StatusNone, the package is never created and only the main session exists.
TEST_F(OraLifecycleTest, AFailedOpenReportsTheStreamErrorAndStopsThere) {
    backend.fails("CREATE SEQUENCE", 1031, "ORA-01031: insufficient privileges");
    EXPECT_FALSE(openDriver());
    EXPECT_EQ(error(), "Ora[1031]: ORA-01031: insufficient privileges");
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone);
    EXPECT_EQ(backend.count("PACKAGE oid"), 0);
    EXPECT_EQ(backend.sessionsMade, 1) << "the id connection is not made";

    // A logon refusal reaches getErrorMessage in the same "Ora[code]: text" form.
    ScriptedBackend refusing;
    refusing.logOnError = StreamError(1017, "ORA-01017: invalid username/password; logon denied");
    OraDriver other(refusing);
    EXPECT_FALSE(other.open("scott", "wrong", "", ""));
    EXPECT_EQ(std::string(other.getErrorMessage()),
              "Ora[1017]: ORA-01017: invalid username/password; logon denied");

    // A 256-character user name is refused with code 32109; 255 is the limit the message names.
    OraDriver longName(backend);
    EXPECT_FALSE(longName.open(std::string(256, 'u').c_str(), "p", "", ""));
    EXPECT_EQ(std::string(longName.getErrorMessage()),
              "Ora[32109]: The user name is longer than 255 characters");
}

// Ids are taken on session 1 with one prepared statement that runs again for each id. A rollback
// on the main session does not take an id back, so the second id differs from the first.
TEST_F(OraLifecycleTest, IdsComeFromTheSecondSessionUntracedAndSurviveARollback) {
    ASSERT_TRUE(openDriver());
    clearTrace();
    unsigned long first = driver.newObjectID();
    ASSERT_TRUE(driver.rollback());
    unsigned long second = driver.newObjectID();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(backend.texts(1), (std::vector<std::string>{
                                    "BEGIN :id<unsigned,out> := oid.get; END;",
                                    "BEGIN :id<unsigned,out> := oid.get; END;"}));
    EXPECT_TRUE(traced().empty()) << "the id call is not traced";
    EXPECT_EQ(backend.openStatements, 1) << "one id call, run again for every id";

    // A failing id call returns 0, so 0 marks failure, and the error text keeps the server's code.
    backend.fails("oid.get", 8004, "ORA-08004: sequence KOVOBJECTID.NEXTVAL exceeds MAXVALUE");
    EXPECT_EQ(driver.newObjectID(), 0u);
    EXPECT_EQ(error(), "Ora[8004]: ORA-08004: sequence KOVOBJECTID.NEXTVAL exceeds MAXVALUE");
}

// getVersion answers 0 when no row exists, and setVersion reads before it writes. Setting
// ArchiveModel MODEL to 3 traces two selects, an INSERT and a DELETE of the UPGRADE row. Setting
// Clerk from 2 to 2 writes nothing, from 2 to 5 runs an UPDATE, and the quote in O'Hara is
// doubled.
TEST_F(OraLifecycleTest, VersionsAreReadAndWrittenAsLiterals) {
    ASSERT_TRUE(openDriver());
    clearTrace();
    EXPECT_EQ(driver.getVersion("ArchiveModel", "MODEL"), 0);
    ASSERT_TRUE(driver.setVersion("ArchiveModel", "MODEL", 3));
    // Any statement containing "name = 'Clerk'" now answers version 2.
    backend.rows("name = 'Clerk'", {{integerValue(2)}});
    EXPECT_EQ(driver.getVersion("Clerk", "CLASS"), 2);
    ASSERT_TRUE(driver.setVersion("Clerk", "CLASS", 2));
    ASSERT_TRUE(driver.setVersion("Clerk", "CLASS", 5));
    ASSERT_TRUE(driver.setVersion("O'Hara", "CLASS", 1));
    EXPECT_EQ(traced(), (std::vector<std::string>{
        "SELECT version FROM kovmodel WHERE name = 'ArchiveModel' AND object = 'MODEL'",
        "SELECT version FROM kovmodel WHERE name = 'ArchiveModel' AND object = 'MODEL'",
        "INSERT INTO kovmodel(name,object,version) VALUES('ArchiveModel','MODEL',3)",
        // The model's new version ends an upgrade that was under way.
        "DELETE FROM kovmodel WHERE name = 'ArchiveModel' AND object = 'UPGRADE'",
        "SELECT version FROM kovmodel WHERE name = 'Clerk' AND object = 'CLASS'",
        "SELECT version FROM kovmodel WHERE name = 'Clerk' AND object = 'CLASS'",
        "SELECT version FROM kovmodel WHERE name = 'Clerk' AND object = 'CLASS'",
        "UPDATE kovmodel SET version = 5 WHERE name = 'Clerk' AND object = 'CLASS'",
        "SELECT version FROM kovmodel WHERE name = 'O''Hara' AND object = 'CLASS'",
        "INSERT INTO kovmodel(name,object,version) VALUES('O''Hara','CLASS',1)"}));

    // A failed INSERT makes setVersion return false, and a failed read returns 0; both keep the
    // server's message.
    backend.fails("INSERT INTO kovmodel", 1, "ORA-00001: unique constraint (SCOTT.KOVMODEL_PK) violated");
    EXPECT_FALSE(driver.setVersion("Desk", "CLASS", 1));
    EXPECT_EQ(error(), "Ora[1]: ORA-00001: unique constraint (SCOTT.KOVMODEL_PK) violated");
    backend.fails("SELECT version", 942, "ORA-00942: table or view does not exist");
    EXPECT_EQ(driver.getVersion("Desk", "CLASS"), 0);
    EXPECT_EQ(error(), "Ora[942]: ORA-00942: table or view does not exist");
}

// A statement is traced before it runs, so that one that fails shows too:
// the probe of a missing table at the open, a version read that fails.
TEST_F(OraLifecycleTest, AStatementThatFailsIsTracedAllTheSame) {
    // The failing probe still leaves open true, and the table is created right after it in the
    // trace.
    backend.fails("select 1 from kovmodel", 942, "ORA-00942: table or view does not exist");
    ASSERT_TRUE(openDriver()) << error();
    std::vector<std::string> texts = traced();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "select 1 from kovmodel");
    EXPECT_EQ(texts[1].rfind("CREATE TABLE kovmodel", 0), 0u) << texts[1];

    clearTrace();
    backend.fails("SELECT version", 942, "ORA-00942: table or view does not exist");
    EXPECT_EQ(driver.getVersion("Desk", "CLASS"), 0);
    // A failed read sets StatusUnreadable, which separates it from a version of 0 with no row.
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusUnreadable);
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "SELECT version FROM kovmodel WHERE name = 'Desk' AND object = 'CLASS'"}));
}

// A version that cannot be read says so by its status, and is no missing
// row: setVersion writes nothing over it.
TEST_F(OraLifecycleTest, AVersionThatCannotBeReadIsNoMissingRow) {
    ASSERT_TRUE(openDriver());
    clearTrace();
    // For the read and for the read of setVersion.
    backend.fails("SELECT version", 942, "ORA-00942: table or view does not exist", 2);
    EXPECT_EQ(driver.getVersion("Desk", "CLASS"), 0);
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusUnreadable);
    // setVersion fails when its own read fails, and no INSERT appears in the trace.
    EXPECT_FALSE(driver.setVersion("Desk", "CLASS", 1));
    EXPECT_EQ(error(), "Ora[942]: ORA-00942: table or view does not exist");
    for (const std::string& text : traced()) {
        EXPECT_EQ(text.find("INSERT"), std::string::npos) << text;
    }
    // getStatus returns a reference, so the status is reset here; a missing row then leaves it at
    // StatusNone.
    driver.getStatus() = DBDriver::StatusNone;
    EXPECT_EQ(driver.getVersion("Desk", "CLASS"), 0);
    EXPECT_EQ(driver.getStatus(), DBDriver::StatusNone) << "no row is no failure";
}

// Events are cleared after the open so only these calls count. The scripted COMMIT failure adds no
// event, and close rolls back and logs off session 0, then session 1.
TEST_F(OraLifecycleTest, CommitAndRollbackEndTheMainTransactionAndCloseLogsBothOff) {
    ASSERT_TRUE(openDriver());
    backend.events.clear();
    EXPECT_TRUE(driver.commit());
    EXPECT_TRUE(driver.rollback());
    backend.fails("COMMIT", 2091, "ORA-02091: transaction rolled back", 1);
    EXPECT_FALSE(driver.commit());
    EXPECT_EQ(error(), "Ora[2091]: ORA-02091: transaction rolled back");
    EXPECT_TRUE(driver.close());
    EXPECT_EQ(backend.events,
              (std::vector<std::string>{"commit 0", "rollback 0", "rollback 0", "logoff 0",
                                        "rollback 1", "logoff 1"}));
    EXPECT_EQ(backend.openSessions, 0);
    EXPECT_EQ(backend.openStatements, 0);
}

// A client may commit what a session holds when it ends: work the model
// did not commit is rolled back before each session ends, however the
// driver is released.  A rollback that fails still ends both sessions, and
// close reports the failure.
TEST_F(OraLifecycleTest, ReleasingTheDriverRollsBackBeforeEachSessionEnds) {
    {
        // The driver ends with this scope; its release alone must roll back and log off both
        // sessions and close every statement.
        OraDriver other(backend);
        ASSERT_TRUE(other.open("scott", "tiger", "", ""));
        other.newObjectID();
        other.execute("UPDATE Desk SET Room = 'x'");
        backend.events.clear();
    }
    EXPECT_EQ(backend.events,
              (std::vector<std::string>{"rollback 0", "logoff 0", "rollback 1", "logoff 1"}));
    EXPECT_EQ(backend.openStatements, 0);

    // Sessions keep counting on the shared backend, so this driver uses 2 and 3. The failed
    // rollback on 2 records no event, yet 2 is still logged off, 3 is rolled back and logged off,
    // and close returns false.
    OraDriver closing(backend);
    ASSERT_TRUE(closing.open("scott", "tiger", "", ""));
    backend.events.clear();
    backend.fails("ROLLBACK", 3113, "ORA-03113: end-of-file on communication channel", 1);
    EXPECT_FALSE(closing.close());
    EXPECT_EQ(std::string(closing.getErrorMessage()),
              "Ora[3113]: ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(backend.events,
              (std::vector<std::string>{"logoff 2", "rollback 3", "logoff 3"}));
    EXPECT_EQ(backend.openSessions, 0);
}

}  // namespace
}  // namespace oratest
