// Class and association storage on the scripted backend: what an upgrade
// runs on a new and on an existing schema, how a table is rebuilt without
// losing its rows, and what is refused.
#include "OraTestSupport.h"
#include "OraTexts.h"

#include "tests/conformance/WorkshopModel.h"
#include "tests/drivers/sqlsupport/NamedModel.h"
#include "tests/sqlgrammar/SqlGrammar.h"

#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace oratest {
namespace {

class OraStorageTest : public OraFixture {
protected:
    OraStorageTest() {
        openDriver();
        clearTrace();
    }

    // The traced texts without the probes for tables and the record of the
    // upgrade under way (shown in ANewClassGetsItsTableIndicesAndPackage).
    std::vector<std::string> statements() const { return withoutProbes(traced()); }

    static std::vector<std::string> withoutProbes(const std::vector<std::string>& someTexts) {
        std::vector<std::string> texts;
        for (const std::string& each : someTexts) {
            if (each.rfind("select 1 from", 0) != 0 &&
                each.rfind("SELECT view_name FROM user_views", 0) != 0 &&
                each.find("kovmodel WHERE name = 'ArchiveModel' AND object = 'UPGRADE'") ==
                    std::string::npos &&
                each.find("VALUES('ArchiveModel','UPGRADE',") == std::string::npos &&
                each.find("'ROWSASIDE'") == std::string::npos) {
                texts.push_back(each);
            }
        }
        return texts;
    }

    // A row of user_tab_columns: name, type, precision, scale, length.
    static StreamRow column(const char* aName, const char* aType, long long aPrecision,
                            long long aScale = 0, long long aLength = 0) {
        return {textValue(aName), textValue(aType),
                aPrecision > 0 ? integerValue(aPrecision) : nullValue(), integerValue(aScale),
                integerValue(aLength)};
    }

    void tableMissing(const std::string& aName) {
        backend.fails("=select 1 from " + aName, 942, "ORA-00942: table or view does not exist");
    }
};

const char* const kDeskTable =
    "CREATE TABLE Desk(KovObjectID NUMBER(10) NOT NULL,KovVersion NUMBER(10) NOT NULL,Room "
    "VARCHAR2(10) NULL,Clerk_Seating NUMBER(10) NOT NULL)";

// Before the first statement that changes the schema, which Oracle
// commits at once, the upgrade is recorded as under way and committed.
TEST_F(OraStorageTest, ANewClassGetsItsTableIndicesAndPackage) {
    for (const char* each : {"Desk", "Desk_kovo", "Desk_kovn"}) tableMissing(each);
    ASSERT_TRUE(driver.createClass(model.desk)) << error();
    const std::vector<std::string> all = backend.transcript;
    const auto marked =
        std::find(all.begin(), all.end(),
                  "INSERT INTO kovmodel(name,object,version) VALUES('ArchiveModel','UPGRADE',1)");
    ASSERT_NE(marked, all.end());
    EXPECT_EQ(*(marked + 1), "COMMIT 0");
    EXPECT_EQ((marked + 2)->rfind("CREATE TABLE Desk(", 0), 0u) << *(marked + 2);
    std::vector<std::string> texts = statements();
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], kDeskTable);
    EXPECT_EQ(texts[1], "CREATE UNIQUE INDEX Desk_pk ON Desk(kovobjectid)");
    EXPECT_EQ(texts[2], "CREATE INDEX Desk_Seating ON Desk (Clerk_Seating)");
    EXPECT_EQ(texts[3].rfind("CREATE OR REPLACE PACKAGE Desk_pkg AS\n", 0), 0u);
    EXPECT_EQ(texts[4].rfind("CREATE OR REPLACE PACKAGE BODY Desk_pkg AS\n", 0), 0u);
    // The class's storage is complete: its version is recorded and
    // committed at once.
    EXPECT_EQ(texts[5], "SELECT version FROM kovmodel WHERE name = 'Desk' AND object = 'CLASS'");
    EXPECT_EQ(texts[6], "INSERT INTO kovmodel(name,object,version) VALUES('Desk','CLASS',1)");
    EXPECT_EQ(backend.events.back(), "commit 0");
}

// The table exists with an older layout: its rows move into a new table
// beside it; the old one goes aside with its indices (their names are the
// schema's), the new one takes the name and the indices, and only then is
// the old one dropped.
TEST_F(OraStorageTest, AnExistingTableIsRebuiltKeepingItsRows) {
    for (const char* each : {"Desk_kovo", "Desk_kovn"}) tableMissing(each);
    backend.rows("user_tab_columns",
                 {column("KOVOBJECTID", "NUMBER", 10), column("KOVVERSION", "NUMBER", 10),
                  column("ROOM", "VARCHAR2", 0, 0, 10), column("FLOOR", "NUMBER", 10)});
    backend.rows("user_indexes",
                 {{textValue("DESK_PK")}, {textValue("DESK_SEATING")}, {textValue("BIN$x==$0")}});
    ASSERT_TRUE(driver.createClass(model.desk)) << error();
    std::vector<std::string> texts = statements();
    ASSERT_EQ(texts.size(), 15u) << "and the package and the version";
    texts.resize(11);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "SELECT column_name, data_type, data_precision, data_scale, char_length FROM "
                  "user_tab_columns WHERE table_name = 'DESK'",
                  "CREATE TABLE Desk_kovn(KovObjectID NUMBER(10) NOT NULL,KovVersion NUMBER(10) "
                  "NOT NULL,Room VARCHAR2(10) NULL,Clerk_Seating NUMBER(10) NOT NULL)",
                  "INSERT INTO Desk_kovn(KovObjectID, KovVersion, Room, Clerk_Seating) SELECT "
                  "KovObjectID, KovVersion, Room, 0 FROM Desk",
                  "ALTER TABLE Desk RENAME TO Desk_kovo",
                  "SELECT index_name FROM user_indexes WHERE table_name = 'DESK_KOVO' AND "
                  "index_type <> 'LOB'",
                  "ALTER INDEX DESK_PK RENAME TO DESK_PK$O",
                  "ALTER INDEX DESK_SEATING RENAME TO DESK_SEATING$O",
                  "ALTER TABLE Desk_kovn RENAME TO Desk",
                  "CREATE UNIQUE INDEX Desk_pk ON Desk(kovobjectid)",
                  "CREATE INDEX Desk_Seating ON Desk (Clerk_Seating)",
                  "DROP TABLE Desk_kovo"}));
}

// A link table's row says which objects it links only through both of its
// end columns, named after a role and a class: when either was renamed no
// row is copied (a row with an end of 0 links nothing, and several of them
// would break the unique index); the new table is complete with its
// indices before the old one goes.
TEST_F(OraStorageTest, ALinkTableKeepsItsRowsOnlyWhereBothEndsAreFoundByName) {
    const struct {
        const char* what;
        std::vector<const char*> stored;
        bool copied;
    } cases[] = {
        {"both ends found", {"TOPICS_CLERK", "CLERKS_TOPIC"}, true},
        {"a role renamed", {"INTERESTS_CLERK", "CLERKS_TOPIC"}, false},
        {"a class renamed", {"TOPICS_CLERK", "CLERKS_SUBJECT"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedBackend own;
        OraDriver other(own);
        ASSERT_TRUE(other.open("u", "p", "", ""));
        other.traceSQLTo(traceStream);
        clearTrace();
        for (const char* each : {"Interest_kovo", "Interest_kovn"}) {
            own.fails(std::string("=select 1 from ") + each, 942, "ORA-00942");
        }
        std::vector<StreamRow> stored;
        for (const char* name : c.stored) stored.push_back(column(name, "NUMBER", 10));
        own.rows("user_tab_columns", stored);
        own.rows("user_indexes", {{textValue("INTEREST_PK")}, {textValue("INTEREST_TOPICS")}});
        ASSERT_TRUE(other.createAssociation(model.getAssociation("Interest")))
            << static_cast<const char*>(other.getErrorMessage());
        std::vector<std::string> expected = {
            "SELECT column_name, data_type, data_precision, data_scale, char_length FROM "
            "user_tab_columns WHERE table_name = 'INTEREST'",
            "CREATE TABLE Interest_kovn(Topics_Clerk NUMBER(10) NOT NULL, Clerks_Topic "
            "NUMBER(10) NOT NULL)",
            "INSERT INTO Interest_kovn(Topics_Clerk, Clerks_Topic) SELECT Topics_Clerk, "
            "Clerks_Topic FROM Interest",
            "ALTER TABLE Interest RENAME TO Interest_kovo",
            "SELECT index_name FROM user_indexes WHERE table_name = 'INTEREST_KOVO' AND "
            "index_type <> 'LOB'",
            "ALTER INDEX INTEREST_PK RENAME TO INTEREST_PK$O",
            "ALTER INDEX INTEREST_TOPICS RENAME TO INTEREST_TOPICS$O",
            "ALTER TABLE Interest_kovn RENAME TO Interest",
            "CREATE UNIQUE INDEX Interest_pk ON Interest (Topics_Clerk,Clerks_Topic)",
            "CREATE INDEX Interest_Topics ON Interest (Topics_Clerk)",
            "CREATE INDEX Interest_Clerks ON Interest (Clerks_Topic)",
            "DROP TABLE Interest_kovo"};
        if (!c.copied) expected.erase(expected.begin() + 2);
        std::vector<std::string> texts = statements();
        ASSERT_EQ(texts.size(), expected.size() + 2) << "and the package";
        texts.resize(expected.size());
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(OraStorageTest, NewColumnsGetTheirEmptyValuesWhenRowsMove) {
    for (const char* each : {"Letter_kovo", "Letter_kovn"}) tableMissing(each);
    backend.rows("user_tab_columns",
                 {column("KOVOBJECTID", "NUMBER", 10), column("KOVVERSION", "NUMBER", 10)});
    ASSERT_TRUE(driver.createClass(model.letter)) << error();
    EXPECT_EQ(statements()[2],
              "INSERT INTO Letter_kovn(KovObjectID, KovVersion, Title, Notes, Pages, Filed, Scan, "
              "Keeper_Custody, Sender, Essay) SELECT KovObjectID, KovVersion, NULL, NULL, 0, "
              "SYSDATE, NULL, 0, NULL, NULL FROM Letter");
}

// The tables and indices of a schema, followed through the statements a
// backend ran (Oracle commits each DDL statement, so what ran stays).
class Schema {
public:
    explicit Schema(std::map<std::string, std::set<std::string>> someTables)
        : myTables(std::move(someTables)) {}

    // Applies every text ran but aFailing (the first text that holds it).
    void follow(const std::vector<std::string>& someTexts, const std::string& aFailing) {
        bool failed = false;
        for (const std::string& text : someTexts) {
            if (!failed && text.find(aFailing) != std::string::npos) {
                failed = true;
                continue;
            }
            apply(text);
        }
    }
    const std::map<std::string, std::set<std::string>>& tables() const { return myTables; }

private:
    static std::string upper(std::string aName) {
        for (char& c : aName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return aName;
    }
    static std::vector<std::string> words(const std::string& aText) {
        std::istringstream in(aText);
        std::vector<std::string> all;
        std::string word;
        while (in >> word) all.push_back(upper(word));
        return all;
    }
    void apply(const std::string& aText) {
        const std::vector<std::string> w = words(aText);
        if (w.size() < 3) return;
        if (w[0] == "CREATE" && w[1] == "TABLE") {
            myTables[upper(w[2].substr(0, w[2].find('(')))];
        } else if (w[0] == "DROP" && w[1] == "TABLE") {
            myTables.erase(w[2]);
        } else if (w[0] == "ALTER" && w[1] == "TABLE" && w.size() == 6) {
            auto node = myTables.extract(w[2]);
            ASSERT_FALSE(node.empty()) << aText;
            node.key() = w[5];
            myTables.insert(std::move(node));
        } else if (w[0] == "ALTER" && w[1] == "INDEX" && w.size() == 6) {
            for (auto& table : myTables) {
                if (table.second.erase(w[2]) > 0) table.second.insert(w[5]);
            }
        } else if (w[0] == "CREATE" && (w[1] == "INDEX" || w[2] == "INDEX")) {
            const std::size_t at = w[1] == "INDEX" ? 2 : 3;
            myTables[w[at + 2].substr(0, w[at + 2].find('('))].insert(w[at]);
        }
    }

    std::map<std::string, std::set<std::string>> myTables;
};

// A failure at any step of a rebuild leaves the old table exactly as it
// was, its indices included, under their names: the new one goes, the
// old one and its indices take their names back at once.  Among the
// failures: a unique index that the stored rows violate.
TEST_F(OraStorageTest, AFailedRebuildLeavesTheOldTableAsItWasIndicesIncluded) {
    const std::map<std::string, std::set<std::string>> before = {
        {"DESK", {"DESK_PK", "DESK_SEATING"}}};
    const struct {
        const char* failing;
        int aside;  // indices renamed aside before the failure; -1: nothing changed
        const char* step;
    } steps[] = {{"CREATE TABLE Desk_kovn", -1, "making Desk_kovn"},
                 {"INSERT INTO Desk_kovn", 0, "copying the rows of Desk into Desk_kovn"},
                 {"ALTER TABLE Desk RENAME", 0, "putting Desk aside as Desk_kovo"},
                 {"ALTER INDEX DESK_PK RENAME", 0, "putting Desk aside as Desk_kovo"},
                 {"ALTER INDEX DESK_SEATING RENAME", 1, "putting Desk aside as Desk_kovo"},
                 {"ALTER TABLE Desk_kovn RENAME", 2, "renaming Desk_kovn to Desk"},
                 {"CREATE UNIQUE INDEX Desk_pk", 2, "making the indices of Desk"},
                 {"CREATE INDEX Desk_Seating", 2, "making the indices of Desk"},
                 {"DROP TABLE Desk_kovo", 2, "dropping Desk_kovo"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.failing);
        ScriptedBackend own;
        OraDriver other(own);
        ASSERT_TRUE(other.open("u", "p", "", ""));
        own.runs.clear();
        for (const char* each : {"Desk_kovo", "Desk_kovn"}) {
            own.fails(std::string("=select 1 from ") + each, 942, "ORA-00942");
        }
        own.rows("table_name = 'DESK_KOVO'", {{textValue("DESK_PK")}, {textValue("DESK_SEATING")}});
        // What the dictionary holds once the old table has its name back.
        own.rows("table_name = 'DESK' AND index_type",
                 {{textValue(step.aside > 0 ? "DESK_PK$O" : "DESK_PK")},
                  {textValue(step.aside > 1 ? "DESK_SEATING$O" : "DESK_SEATING")}});
        own.fails(step.failing, 1452, "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found",
                  1);
        EXPECT_FALSE(other.createClass(model.desk));
        EXPECT_EQ(std::string(other.getErrorMessage()),
                  "ORACLE DRIVER: the class Desk can not be upgraded to version 1: " +
                      std::string(step.step) +
                      " failed: Ora[1452]: ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys "
                      "found" + std::string(step.aside < 0 ? "" : "; Desk is as it was"));
        Schema schema(before);
        schema.follow(own.texts(), step.failing);
        EXPECT_EQ(schema.tables(), before);
        EXPECT_EQ(own.count("PACKAGE"), 0) << "nothing after the failed step";
    }
}

// What each left-over state of an interrupted rebuild makes the next one do
// first, by the record that the rows of Desk are aside: with it, the old
// table, with its indices, takes its name back; without it, Desk holds the
// rows and what stands beside it goes.
TEST_F(OraStorageTest, TheNextRebuildSettlesWhatAnInterruptedOneLeft) {
    const std::string indices =
        "SELECT index_name FROM user_indexes WHERE table_name = 'DESK' AND index_type <> 'LOB'";
    const std::string columns = "SELECT column_name, data_type";
    struct Case {
        const char* state;
        bool table;
        bool old;
        bool fresh;
        bool recorded;
        std::vector<std::string> first;
    } cases[] = {
        {"stopped after the old table moved aside", false, true, true, true,
         {"DROP TABLE Desk_kovn", "ALTER TABLE Desk_kovo RENAME TO Desk", indices,
          "ALTER INDEX DESK_PK$O RENAME TO DESK_PK", columns, "CREATE TABLE Desk_kovn("}},
        {"stopped before the copy moved in", true, false, true, false,
         {"DROP TABLE Desk_kovn", columns, "CREATE TABLE Desk_kovn("}},
        {"stopped before the new table was complete", true, true, false, true,
         {"DROP TABLE Desk", "ALTER TABLE Desk_kovo RENAME TO Desk", indices,
          "ALTER INDEX DESK_PK$O RENAME TO DESK_PK", columns, "CREATE TABLE Desk_kovn("}},
        {"a copy of the old table beside it, unrecorded", true, true, false, false,
         {"DROP TABLE Desk_kovo", columns, "CREATE TABLE Desk_kovn("}},
    };
    for (const Case& each : cases) {
        ScriptedBackend own;
        OraDriver other(own);
        ASSERT_TRUE(other.open("u", "p", "", ""));
        own.runs.clear();
        const std::pair<const char*, bool> tables[] = {
            {"Desk", each.table}, {"Desk_kovo", each.old}, {"Desk_kovn", each.fresh}};
        for (const auto& table : tables) {
            if (!table.second) own.fails(std::string("=select 1 from ") + table.first, 942, "ORA-00942");
        }
        if (each.recorded) {
            own.rows("=SELECT version FROM kovmodel WHERE name = 'Desk' AND object = 'ROWSASIDE'",
                     {{integerValue(1)}}, 1);
        }
        own.rows("table_name = 'DESK' AND index_type",
                 {{textValue("DESK_PK$O")}, {textValue("DESK_SEATING")}});
        ASSERT_TRUE(other.createClass(model.desk)) << each.state << ": " << other.getErrorMessage();
        const std::vector<std::string> texts = withoutProbes(own.texts());
        for (std::size_t i = 0; i < each.first.size(); ++i) {
            EXPECT_EQ(texts.at(i).rfind(each.first[i], 0), 0u) << each.state << ": " << texts.at(i);
        }
    }
}

// Where a column changes its type, one statement counts the rows whose
// value the new type cannot keep, before anything is made; without any,
// the copy carries the column and the database converts it.
TEST_F(OraStorageTest, ATypeChangeIsCheckedBeforeTheRowsMove) {
    for (const char* each : {"Clerk_kovo", "Clerk_kovn"}) tableMissing(each);
    backend.rows("user_tab_columns",
                 {column("KOVOBJECTID", "NUMBER", 10), column("KOVVERSION", "NUMBER", 10),
                  column("BADGE", "NUMBER", 10), column("RANK", "FLOAT", 126),
                  column("ACTIVE", "NUMBER", 10), column("RATIO", "FLOAT", 75),
                  column("SALARY", "FLOAT", 35), column("MENTOR_MENTORSHIP", "NUMBER", 10)});
    backend.rows("SELECT COUNT(*)", {{integerValue(0)}});
    ASSERT_TRUE(driver.createClass(model.clerk)) << error();
    const std::vector<std::string> texts = statements();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1],
              "SELECT COUNT(*) FROM Clerk WHERE (Badge < 0 OR Badge > 4294967295) OR (Rank <> "
              "ROUND(Rank, 0) OR Rank < -2147483648 OR Rank > 2147483647) OR (Active < 0 OR "
              "Active > 1) OR (TO_BINARY_DOUBLE(TO_BINARY_FLOAT(Ratio)) <> "
              "TO_BINARY_DOUBLE(Ratio))");
    EXPECT_EQ(texts[2].rfind("CREATE TABLE Clerk_kovn(", 0), 0u) << texts[2];
    EXPECT_NE(texts[3].find("SELECT KovObjectID, KovVersion, Badge, 0, Rank, 0, Active, Ratio, "
                            "Salary, Mentor_Mentorship, "),
              std::string::npos)
        << texts[3];
}

// A value the new type cannot keep refuses the upgrade before anything is
// made, renamed or dropped, naming the class, the field, an object and its
// value; the table stays as it was.
TEST_F(OraStorageTest, ATypeChangeThatAValueDoesNotSurviveIsRefused) {
    for (const char* each : {"Desk_kovo", "Desk_kovn"}) tableMissing(each);
    backend.rows("user_tab_columns",
                 {column("KOVOBJECTID", "NUMBER", 10), column("ROOM", "CLOB", 0)});
    backend.rows("SELECT COUNT(*)", {{integerValue(3)}});
    backend.rows("SELECT kovobjectid, DBMS_LOB.SUBSTR(Room, 41, 1) FROM Desk WHERE (LENGTH(Room) "
                 "> 10) AND ROWNUM = 1",
                 {{integerValue(7), textValue("the corner office by the stairs")}});
    EXPECT_FALSE(driver.createClass(model.desk));
    EXPECT_EQ(error(),
              "ORACLE DRIVER: the class Desk can not be upgraded to version 1: the field Room of "
              "object 7 holds \"the corner office by the stairs\", which a String(10) can not "
              "keep (3 objects hold such values); the store is left as it is"
              ": change or remove those values with a program of the store's version, or "
              "declare a type that keeps them, then open the store again");
    for (const std::string& text : statements()) {
        EXPECT_EQ(text.rfind("SELECT ", 0), 0u) << text;
    }
}

TEST_F(OraStorageTest, AOneToOneOfAClassWithItselfGetsTwoIndexNames) {
    for (const char* each : {"Clerk", "Clerk_kovo", "Clerk_kovn"}) tableMissing(each);
    ASSERT_TRUE(driver.createClass(model.clerk)) << error();
    int pairing = 0;
    for (const std::string& text : traced()) {
        if (text == "CREATE INDEX Clerk_Pairing ON Clerk (Left_Pairing)") ++pairing;
        if (text == "CREATE INDEX Clerk_Pairing_Right ON Clerk (Right_Pairing)") ++pairing;
    }
    EXPECT_EQ(pairing, 2);
}

// A view is found in the dictionary: one that no longer reads (a column it
// names went with an upgrade of a table under it) is replaced all the same.
TEST_F(OraStorageTest, ViewsAreReplacedAndOnlyManyToManyAssociationsGetStorage) {
    backend.rows("SELECT view_name FROM user_views WHERE view_name = 'RECORD_C'",
                 {{textValue("RECORD_C")}});
    backend.fails("=select 1 from Record_C", 4063, "ORA-04063: view \"SCOTT.RECORD_C\" has errors");
    ASSERT_TRUE(driver.createView(model.record)) << error();
    std::vector<std::string> texts = statements();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "DROP VIEW Record_C");
    EXPECT_EQ(texts[1],
              "CREATE VIEW Record_C AS\nSELECT KovObjectID, KovVersion, Title, Notes \nFROM "
              "Document\nUNION ALL\nSELECT KovObjectID, KovVersion, Title, Notes \nFROM Letter");
    clearTrace();
    EXPECT_TRUE(driver.createAssociation(model.getAssociation("Custody")));
    EXPECT_TRUE(driver.createAssociation(model.getAssociation("Seating")));
    EXPECT_TRUE(traced().empty());
    EXPECT_TRUE(driver.createAssociation(model.getAssociation("Related")));
    EXPECT_EQ(backend.count("INSERT INTO Related_kovn(Broader_Topic, Narrower_Topic) SELECT "
                            "NULL"), 0);
    EXPECT_EQ(backend.count("CREATE OR REPLACE PACKAGE BODY Related_pkg"), 1);
}

// The database stores a package that does not compile and answers with
// success and information (ORA-24344); every call of it would then fail.
// Such a package fails the operation with the compiler's errors, so the
// engine records no version, for a class's and an association's package,
// the package itself or its body; nothing runs after it.
TEST_F(OraStorageTest, APackageThatDoesNotCompileFailsTheOperationWithTheCompilersErrors) {
    const char* const compiled = "ORA-24344: success with compilation error";
    const struct {
        const char* failing;
        const char* table;
        bool association;
        const char* query;
        const char* message;
    } cases[] = {
        {"CREATE OR REPLACE PACKAGE BODY Desk_pkg", "Desk", false,
         "SELECT line, position, text FROM user_errors WHERE name = 'DESK_PKG' AND type = "
         "'PACKAGE BODY' AND attribute = 'ERROR' ORDER BY sequence",
         "ORACLE DRIVER: the class Desk can not be upgraded to version 1: making the package "
         "body Desk_pkg failed: it does not compile: line 3, column 7: PLS-00103: Encountered "
         "the symbol \"END\"; line 9, column 1: PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE PACKAGE Desk_pkg", "Desk", false,
         "SELECT line, position, text FROM user_errors WHERE name = 'DESK_PKG' AND type = "
         "'PACKAGE' AND attribute = 'ERROR' ORDER BY sequence",
         "ORACLE DRIVER: the class Desk can not be upgraded to version 1: making the package "
         "Desk_pkg failed: it does not compile: line 3, column 7: PLS-00103: Encountered the "
         "symbol \"END\"; line 9, column 1: PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE PACKAGE BODY Interest_pkg", "Interest", true,
         "SELECT line, position, text FROM user_errors WHERE name = 'INTEREST_PKG' AND type = "
         "'PACKAGE BODY' AND attribute = 'ERROR' ORDER BY sequence",
         "ORACLE DRIVER: the association Interest can not be upgraded: making the package body "
         "Interest_pkg failed: it does not compile: line 3, column 7: PLS-00103: Encountered "
         "the symbol \"END\"; line 9, column 1: PL/SQL: Statement ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        ScriptedBackend own;
        OraDriver other(own);
        ASSERT_TRUE(other.open("u", "p", "", ""));
        own.runs.clear();
        for (const std::string suffix : {"", "_kovo", "_kovn"}) {
            own.fails("=select 1 from " + std::string(c.table) + suffix, 942, "ORA-00942");
        }
        own.fails(c.failing, 24344, compiled);
        own.rows("user_errors",
                 {{integerValue(3), integerValue(7),
                   textValue("PLS-00103: Encountered the symbol \"END\"\n")},
                  {integerValue(9), integerValue(1), textValue("PL/SQL: Statement ignored")}});
        EXPECT_FALSE(c.association ? other.createAssociation(model.getAssociation("Interest"))
                                   : other.createClass(model.desk));
        EXPECT_EQ(std::string(other.getErrorMessage()), c.message);
        ASSERT_FALSE(own.texts().empty());
        EXPECT_EQ(own.texts().back(), c.query) << "nothing runs after the package";
    }

    // Without the compiler's account the database's message stands in.
    for (const char* each : {"Desk", "Desk_kovo", "Desk_kovn"}) tableMissing(each);
    backend.fails("CREATE OR REPLACE PACKAGE BODY Desk_pkg", 24344, compiled);
    backend.fails("user_errors", 942, "ORA-00942: table or view does not exist");
    EXPECT_FALSE(driver.createClass(model.desk));
    EXPECT_EQ(error(),
              "ORACLE DRIVER: the class Desk can not be upgraded to version 1: making the package "
              "body Desk_pkg failed: it does not compile: Ora[24344]: " +
                  std::string(compiled));
}

TEST_F(OraStorageTest, DroppingAPackageNeverFailsAndKeepsTheLastError) {
    backend.fails("DROP PACKAGE", 4043, "ORA-04043: object Desk_pkg does not exist");
    driver.setRefusal("earlier");
    EXPECT_TRUE(driver.dropClassProcedures(model.desk));
    EXPECT_EQ(error(), "ORACLE DRIVER: earlier");
    EXPECT_TRUE(driver.createClassProcedures(model.desk));
}

// A model whose names are no identifiers, and a declared index whose
// field list is not a list of columns, build no text at all.
class Note : public Instance {
public:
    explicit Note(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return new Note(aClass); }
    void handle(Handler* h) override {
        Instance::handle(h);
        h->handleString("Text", text, 20);
    }
    String text;
};

TEST_F(OraStorageTest, NamesThatAreNoIdentifiersAreRefusedBeforeAnyStatement) {
    class BadModel : public Model {
    public:
        BadModel() : Model("BadModel") {}
        void defineModel() override {
            setVersion(1);
            bad = addClass("Drop Table", 1, Note::make);
            good = addClass("Fine", 1, Note::make);
            good->addIndex("Name); DROP TABLE x; --", false);
        }
        Class* bad = nullptr;
        Class* good = nullptr;
    } badModel;
    badModel.open(kovtest::memoryDriverName, "u", "p", "bad", "");
    EXPECT_FALSE(driver.createClass(badModel.bad));
    EXPECT_EQ(error(), "ORACLE DRIVER: The class name \"Drop Table\" is not an SQL identifier");
    EXPECT_TRUE(driver.dropClassProcedures(badModel.bad));
    EXPECT_FALSE(driver.createClass(badModel.good));
    EXPECT_EQ(error(),
              "ORACLE DRIVER: The index field list \"Name); DROP TABLE x; --\" is not a list of "
              "column names");
    EXPECT_TRUE(backend.runs.empty());
    auto topic = make<Note>(badModel.bad, 5, 1);
    EXPECT_FALSE(driver.add(topic.get()));
    EXPECT_FALSE(driver.lock(topic.get()));
    EXPECT_EQ(error(), "ORACLE DRIVER: The class name \"Drop Table\" is not an SQL identifier");
    EXPECT_TRUE(backend.runs.empty());
    badModel.close();
}

// Designs the store once could not take: the view of an abstract class
// whose subclasses are all abstract holds no row (it was "CREATE VIEW
// Shape_C AS" alone), a condition on such a class's objects is what it
// always is, and a link between a class and its own subclass passes each
// id to the parameter of its end, whichever end is named first.
TEST_F(OraStorageTest, AViewOverNoTableAndALinkOfAClassWithItsSubclass) {
    Workshop workshop;
    workshop.defineModel();
    auto k1 = make<Kit>(workshop.myKitClass, 1, 1);
    auto k2 = make<Kit>(workshop.myKitClass, 2, 1);
    auto k3 = make<Kit>(workshop.myKitClass, 3, 1);
    Association* containing = workshop.getAssociation("Containing");
    Selection polygons(workshop.myPolygonClass);
    Selection framing(workshop.myCanvasClass);
    framing.where(framing("Framing", "Shapes") == polygons);
    const struct {
        const char* label;
        std::function<std::string()> run;
        std::string text;
    } cases[] = {
        {"the view of an abstract class whose subclasses are all abstract",
         [&] {
             EXPECT_TRUE(driver.createView(workshop.myShapeClass)) << error();
             return takeTrace(traceStream);
         },
         "CREATE VIEW Shape_C AS\nSELECT 0 AS KovObjectID, 0 AS KovVersion, NULL AS Name, 0 AS "
         "Canvas_Framing\nFROM dual WHERE 1 = 0"},
        {"a kit linked as a part of a kit",
         [&] {
             EXPECT_TRUE(driver.add(k1.get(), "Parts", k3.get(), "Kits", containing, false));
             return takeTrace(traceStream);
         },
         "Containing_pkg.add(Parts_p => 1,Kits_p => 3); END;"},
        {"another kit linked from the part's end",
         [&] {
             EXPECT_TRUE(driver.add(k2.get(), "Kits", k1.get(), "Parts", containing, false));
             return takeTrace(traceStream);
         },
         "Containing_pkg.add(Kits_p => 2,Parts_p => 1); END;"},
        {"canvases framing objects of a class without objects",
         [&] { return selectTexts(driver, framing); },
         "SELECT t.KovObjectID, t.KovVersion, t.Title  FROM Canvas t WHERE 1 = 0 "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        clearTrace();
        const std::string texts = each.run();
        EXPECT_NE(texts.find(each.text), std::string::npos) << texts;
        std::vector<std::string> sent;
        for (const ScriptedRun& run : backend.runs) sent.push_back(serverText(run.text) + ";");
        if (sent.empty()) sent.push_back(each.text);
        EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, sent));
    }
}

// Names that are reserved words of Oracle's SQL or PL/SQL are written in
// double quotes and capitals, as Oracle folds an unquoted name, in every
// text that names them: tables, columns, views, indices and their fields,
// the packages' statements and parameters, link tables and their
// packages, the calls and the selections; a name composed of two that is
// one ("Column" + "_" + "Value") too, and every other name stays as it is
// (Order_pkg is the package of the table "ORDER").  The texts are read by
// hand in the golden file and parse as PL/SQL.  A column named ROWID, which
// Oracle takes under no name, is refused before anything is sent.
TEST_F(OraStorageTest, ReservedWordsAreQuotedInEveryText) {
    useModelNames({"reserved words of Oracle",
                   {{&ModelNames::depot, "Order"}, {&ModelNames::weight, "Date"},
                    {&ModelNames::label, "Comment"}, {&ModelNames::outlet, "Level"},
                    {&ModelNames::rank, "Size"}, {&ModelNames::crate, "User"},
                    {&ModelNames::storage, "Value"}, {&ModelNames::stock, "Column"},
                    {&ModelNames::shipping, "Group"}, {&ModelNames::senders, "Exception"},
                    {&ModelNames::receivers, "Type"}}});
    Named named;
    named.defineModel();
    NamedTexts texts;
    backend.fails("select 1 from", 942, "ORA-00942: table or view does not exist");
    for (Class* each : {named.myDepotClass, named.myOutletClass, named.myCrateClass}) {
        ASSERT_TRUE(driver.dropClassProcedures(each));
        ASSERT_TRUE(driver.createClass(each)) << error();
        texts.emplace_back(std::string("create class ") + static_cast<const char*>(each->getName()),
                           takeTrace(traceStream));
    }
    ASSERT_TRUE(driver.createView(named.myDepotClass)) << error();
    texts.emplace_back("create view Order", takeTrace(traceStream));
    ASSERT_TRUE(driver.createAssociation(named.getAssociation("Group"))) << error();
    texts.emplace_back("create association Group", takeTrace(traceStream));
    for (Class* each : {named.myDepotClass, named.myCrateClass}) {
        texts.emplace_back(std::string("calls ") + static_cast<const char*>(each->getName()),
                           callTexts(each));
    }
    auto order = make<Depot>(named.myDepotClass, 11, 1);
    auto user = make<Crate>(named.myCrateClass, 12, 1);
    driver.add(order.get(), "Exception", user.get(), "Type", named.getAssociation("Group"), false);
    driver.remove(order.get(), "Exception", user.get(), "Type", named.getAssociation("Group"),
                  false);
    texts.emplace_back("link calls", takeTrace(traceStream));
    Selection orders(named.myDepotClass);
    orders.where(orders["Date"] > 5 && orders("Value", "Column") == user.get() &&
                 orders("Group", "Exception") == user.get());
    orders.orderBy(orders["Comment"], false);
    texts.emplace_back("select", selectTexts(driver, orders));
    EXPECT_TRUE(matchesGoldenFile("reserved-names.txt", texts));

    std::vector<std::string> sent;
    for (const ScriptedRun& run : backend.runs) {
        std::string text = serverText(run.text);
        const std::size_t end = text.find_last_not_of(" \n");
        if (end != std::string::npos && text[end] != ';') text = text.substr(0, end + 1) + ";";
        sent.push_back(text);
    }
    std::istringstream selects(texts.back().second);
    for (std::string line; std::getline(selects, line);) sent.push_back(line);
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, sent));

    useModelNames({"a column ROWID", {{&ModelNames::weight, "RowId"}}});
    Named rowid;
    rowid.defineModel();
    clearTrace();
    EXPECT_FALSE(driver.createClass(rowid.myDepotClass));
    EXPECT_EQ(error(),
              "ORACLE DRIVER: The column name \"RowId\" is one Oracle takes for no column, not "
              "even quoted: rename it in the model");
    EXPECT_TRUE(backend.runs.empty());
    theModelNames = ModelNames();
}

}  // namespace
}  // namespace oratest
