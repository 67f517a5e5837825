// Class and association storage on the scripted backend: what an upgrade
// runs on a new and on an existing schema, how a table is rebuilt without
// losing its rows, and what is refused.
#include "OraTestSupport.h"

#include "tests/drivers/sqlsupport/NamedModel.h"

namespace oratest {
namespace {

class OraStorageTest : public OraFixture {
protected:
    OraStorageTest() {
        openDriver();
        clearTrace();
    }

    // The traced texts without the probes for tables.
    std::vector<std::string> statements() const {
        std::vector<std::string> texts;
        for (const std::string& each : traced()) {
            if (each.rfind("select 1 from", 0) != 0) texts.push_back(each);
        }
        return texts;
    }

    void tableMissing(const std::string& aName) {
        backend.fails("=select 1 from " + aName, 942, "ORA-00942: table or view does not exist");
    }
};

const char* const kDeskTable =
    "CREATE TABLE Desk(KovObjectID NUMBER(10) NOT NULL,KovVersion NUMBER(10) NOT NULL,Room "
    "VARCHAR2(10) NULL,Clerk_Seating NUMBER(10) NOT NULL)";

TEST_F(OraStorageTest, ANewClassGetsItsTableIndicesAndPackage) {
    for (const char* each : {"Desk", "Desk_kovo", "Desk_kovn"}) tableMissing(each);
    ASSERT_TRUE(driver.createClass(model.desk)) << error();
    std::vector<std::string> texts = statements();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], kDeskTable);
    EXPECT_EQ(texts[1], "CREATE UNIQUE INDEX Desk_pk ON Desk(kovobjectid)");
    EXPECT_EQ(texts[2], "CREATE INDEX Desk_Seating ON Desk (Clerk_Seating)");
    EXPECT_EQ(texts[3].rfind("CREATE OR REPLACE PACKAGE Desk_pkg AS\n", 0), 0u);
    EXPECT_EQ(texts[4].rfind("CREATE OR REPLACE PACKAGE BODY Desk_pkg AS\n", 0), 0u);
}

// The table exists with an older layout: its rows move into the new one,
// which gets its indices (under the names the old table's indices leave)
// before the old table goes.
TEST_F(OraStorageTest, AnExistingTableIsRebuiltKeepingItsRows) {
    for (const char* each : {"Desk_kovo", "Desk_kovn"}) tableMissing(each);
    backend.rows("user_tab_columns", {{textValue("KOVOBJECTID")}, {textValue("KOVVERSION")},
                                      {textValue("ROOM")}, {textValue("FLOOR")}});
    backend.rows("user_indexes",
                 {{textValue("DESK_PK")}, {textValue("DESK_SEATING")}, {textValue("BIN$x==$0")}});
    ASSERT_TRUE(driver.createClass(model.desk)) << error();
    std::vector<std::string> texts = statements();
    ASSERT_GE(texts.size(), 11u);
    texts.resize(11);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "CREATE TABLE Desk_kovn(KovObjectID NUMBER(10) NOT NULL,KovVersion NUMBER(10) "
                  "NOT NULL,Room VARCHAR2(10) NULL,Clerk_Seating NUMBER(10) NOT NULL)",
                  "SELECT column_name FROM user_tab_columns WHERE table_name = 'DESK'",
                  "INSERT INTO Desk_kovn(KovObjectID, KovVersion, Room, Clerk_Seating) SELECT "
                  "KovObjectID, KovVersion, Room, 0 FROM Desk",
                  "ALTER TABLE Desk RENAME TO Desk_kovo",
                  "ALTER TABLE Desk_kovn RENAME TO Desk",
                  "SELECT index_name FROM user_indexes WHERE table_name = 'DESK_KOVO' AND "
                  "index_type <> 'LOB'",
                  "DROP INDEX DESK_PK",
                  "DROP INDEX DESK_SEATING",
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
        for (const char* column : c.stored) stored.push_back({textValue(column)});
        own.rows("user_tab_columns", stored);
        own.rows("user_indexes", {{textValue("INTEREST_PK")}, {textValue("INTEREST_TOPICS")}});
        ASSERT_TRUE(other.createAssociation(model.getAssociation("Interest")))
            << static_cast<const char*>(other.getErrorMessage());
        std::vector<std::string> expected = {
            "CREATE TABLE Interest_kovn(Topics_Clerk NUMBER(10) NOT NULL, Clerks_Topic "
            "NUMBER(10) NOT NULL)",
            "SELECT column_name FROM user_tab_columns WHERE table_name = 'INTEREST'",
            "INSERT INTO Interest_kovn(Topics_Clerk, Clerks_Topic) SELECT Topics_Clerk, "
            "Clerks_Topic FROM Interest",
            "ALTER TABLE Interest RENAME TO Interest_kovo",
            "ALTER TABLE Interest_kovn RENAME TO Interest",
            "SELECT index_name FROM user_indexes WHERE table_name = 'INTEREST_KOVO' AND "
            "index_type <> 'LOB'",
            "DROP INDEX INTEREST_PK",
            "DROP INDEX INTEREST_TOPICS",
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
    backend.rows("user_tab_columns", {{textValue("KOVOBJECTID")}, {textValue("KOVVERSION")}});
    ASSERT_TRUE(driver.createClass(model.letter)) << error();
    EXPECT_EQ(statements()[2],
              "INSERT INTO Letter_kovn(KovObjectID, KovVersion, Title, Notes, Pages, Filed, Scan, "
              "Keeper_Custody, Sender, Essay) SELECT KovObjectID, KovVersion, NULL, NULL, 0, "
              "SYSDATE, NULL, 0, NULL, NULL FROM Letter");
}

// A failure at any step leaves the rows in a table the next attempt finds
// (Oracle commits each DDL statement, so nothing is rolled back): the old
// table is never dropped before the new one is complete with its indices,
// and once it has moved aside it takes its name back at once.
TEST_F(OraStorageTest, AFailedRebuildStopsWhereTheOldTableStillHoldsTheRows) {
    const struct {
        const char* failing;
        const char* rowsEndIn;
    } steps[] = {{"CREATE TABLE Desk_kovn", "Desk"},      {"INSERT INTO Desk_kovn", "Desk"},
                 {"ALTER TABLE Desk RENAME", "Desk"},     {"ALTER TABLE Desk_kovn RENAME", "Desk"},
                 {"DROP INDEX DESK_PK", "Desk"},          {"CREATE UNIQUE INDEX Desk_pk", "Desk"},
                 {"CREATE INDEX Desk_Seating", "Desk"},   {"DROP TABLE Desk_kovo", "Desk_kovo"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.failing);
        ScriptedBackend own;
        OraDriver other(own);
        ASSERT_TRUE(other.open("u", "p", "", ""));
        own.runs.clear();
        for (const char* each : {"Desk_kovo", "Desk_kovn"}) {
            own.fails(std::string("=select 1 from ") + each, 942, "ORA-00942");
        }
        own.rows("user_indexes", {{textValue("DESK_PK")}});
        own.fails(step.failing, 1452, "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found",
                  1);
        EXPECT_FALSE(other.createClass(model.desk));
        EXPECT_EQ(std::string(other.getErrorMessage()),
                  "Ora[1452]: ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found");
        // Follows the stored rows through the renames the backend ran.
        std::string rows = "Desk";
        bool failed = false;
        for (const std::string& text : own.texts()) {
            if (!failed && text.find(step.failing) != std::string::npos) {
                failed = true;
                continue;
            }
            EXPECT_NE(text, "DROP TABLE " + rows) << "the table with the rows was dropped";
            const std::string rename = "ALTER TABLE " + rows + " RENAME TO ";
            if (text.rfind(rename, 0) == 0) rows = text.substr(rename.size());
        }
        EXPECT_EQ(rows, step.rowsEndIn);
        EXPECT_EQ(own.count("PACKAGE"), 0) << "nothing after the failed step";
    }
}

// What each left-over state of an interrupted rebuild makes the next one do
// first.
TEST_F(OraStorageTest, TheNextRebuildSettlesWhatAnInterruptedOneLeft) {
    struct Case {
        const char* state;
        bool table;
        bool old;
        bool fresh;
        std::vector<std::string> first;
    } cases[] = {
        {"stopped after the old table moved aside", false, true, true,
         {"DROP TABLE Desk_kovn", "ALTER TABLE Desk_kovo RENAME TO Desk", "CREATE TABLE Desk_kovn("}},
        {"stopped before the copy moved in", true, false, true,
         {"DROP TABLE Desk_kovn", "CREATE TABLE Desk_kovn("}},
        {"stopped before the new table was complete", true, true, false,
         {"DROP TABLE Desk", "ALTER TABLE Desk_kovo RENAME TO Desk", "CREATE TABLE Desk_kovn("}},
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
        ASSERT_TRUE(other.createClass(model.desk)) << each.state;
        std::vector<std::string> texts;
        for (const std::string& text : own.texts()) {
            if (text.rfind("select 1 from", 0) != 0) texts.push_back(text);
        }
        for (std::size_t i = 0; i < each.first.size(); ++i) {
            EXPECT_EQ(texts.at(i).rfind(each.first[i], 0), 0u) << each.state << ": " << texts.at(i);
        }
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

TEST_F(OraStorageTest, ViewsAreReplacedAndOnlyManyToManyAssociationsGetStorage) {
    ASSERT_TRUE(driver.createView(model.record));
    std::vector<std::string> texts = traced();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "DROP VIEW Record_C");
    EXPECT_EQ(texts[2],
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
         "ORACLE DRIVER: The package body Desk_pkg does not compile: line 3, column 7: "
         "PLS-00103: Encountered the symbol \"END\"; line 9, column 1: PL/SQL: Statement "
         "ignored"},
        {"CREATE OR REPLACE PACKAGE Desk_pkg", "Desk", false,
         "SELECT line, position, text FROM user_errors WHERE name = 'DESK_PKG' AND type = "
         "'PACKAGE' AND attribute = 'ERROR' ORDER BY sequence",
         "ORACLE DRIVER: The package Desk_pkg does not compile: line 3, column 7: PLS-00103: "
         "Encountered the symbol \"END\"; line 9, column 1: PL/SQL: Statement ignored"},
        {"CREATE OR REPLACE PACKAGE BODY Interest_pkg", "Interest", true,
         "SELECT line, position, text FROM user_errors WHERE name = 'INTEREST_PKG' AND type = "
         "'PACKAGE BODY' AND attribute = 'ERROR' ORDER BY sequence",
         "ORACLE DRIVER: The package body Interest_pkg does not compile: line 3, column 7: "
         "PLS-00103: Encountered the symbol \"END\"; line 9, column 1: PL/SQL: Statement "
         "ignored"},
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
    EXPECT_EQ(error(), "ORACLE DRIVER: The package body Desk_pkg does not compile: Ora[24344]: " +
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

// A name the texts would write that is a reserved word of Oracle's SQL or
// PL/SQL is refused when the class is created, naming the word and the
// store, before any statement; so is one of a link table of the class.  A
// role or an association stands in the texts only inside other names.
TEST_F(OraStorageTest, ReservedWordsAreRefusedWhenTheClassIsCreated) {
    const ReservedNameCase cases[] = {
        {"a class", {{&ModelNames::depot, "Number"}}, "Number", false},
        {"an attribute", {{&ModelNames::weight, "LEVEL"}}, "LEVEL", false},
        {"an attribute in lower case", {{&ModelNames::weight, "date"}}, "date", false},
        {"a word of PL/SQL", {{&ModelNames::weight, "Exception"}}, "Exception", false},
        {"a one-link's column",
         {{&ModelNames::stock, "Column"}, {&ModelNames::storage, "Value"}}, "Column_Value",
         false},
        {"a link table", {{&ModelNames::shipping, "Session"}}, "Session", true},
        {"a link table's column",
         {{&ModelNames::receivers, "Nested"}, {&ModelNames::crate, "Table_Id"}},
         "Nested_Table_Id", true},
        {"a one-link's role alone", {{&ModelNames::stock, "Size"}}, nullptr, false},
        {"a one-link's association alone", {{&ModelNames::storage, "Comment"}}, nullptr, false},
    };
    for (const ReservedNameCase& each : cases) {
        SCOPED_TRACE(each.label);
        useModelNames(each);
        Named named;
        named.defineModel();
        clearTrace();
        Association* shipping = named.getAssociation(theModelNames.shipping.c_str());
        ASSERT_NE(shipping, nullptr);
        if (each.refused == nullptr) {
            EXPECT_TRUE(driver.createClass(named.myDepotClass)) << error();
            continue;
        }
        const std::string refusal =
            "ORACLE DRIVER: " + reservedWordRefusal(each.refused, "Oracle");
        EXPECT_FALSE(driver.createClass(named.myDepotClass));
        EXPECT_EQ(error(), refusal);
        if (each.linkTable) {
            EXPECT_FALSE(driver.createAssociation(shipping));
            EXPECT_EQ(error(), refusal);
        }
        EXPECT_TRUE(backend.runs.empty());
    }
    theModelNames = ModelNames();
}

}  // namespace
}  // namespace oratest
