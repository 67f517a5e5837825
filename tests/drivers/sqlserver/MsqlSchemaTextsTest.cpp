// The SQL Server driver's schema texts for the fleet model: the bootstrap
// of a new store and a whole first upgrade, statement by statement as the
// driver sends them (golden files, read by hand), each parsed by the T-SQL
// grammar; the upgrade of an existing table that keeps its rows; and the
// faults of the schema texts that are mended.
#include "MsqlTestSupport.h"

#include "tests/drivers/sqlsupport/NamedModel.h"

#include "tests/sqlgrammar/SqlGrammar.h"

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace msqltest {
namespace {

std::string lowered(std::string aText) {
    for (char& c : aText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

// The words of someTexts that name a column declared by one of their
// CREATE TABLE texts (or a parameter "@" + column) but spell it otherwise,
// with the first line of the text they stand in; a table's own name is no
// column.
std::string namesSpelledOtherwise(const std::vector<std::string>& someTexts) {
    const std::regex createTable("^CREATE TABLE (\\w+)\\((.*)\\)$");
    const std::regex word("@?[A-Za-z_][A-Za-z0-9_]*");
    std::set<std::string> tables;
    std::set<std::string> columns;
    std::set<std::string> loweredColumns;
    for (const std::string& text : someTexts) {
        std::smatch table;
        if (!std::regex_match(text, table, createTable)) continue;
        tables.insert(table[1]);
        std::istringstream list(table[2]);
        std::string column;
        while (std::getline(list, column, ',')) {
            column = column.substr(column.find_first_not_of(' '));
            column = column.substr(0, column.find(' '));
            columns.insert(column);
            loweredColumns.insert(lowered(column));
        }
    }
    std::string found;
    for (const std::string& text : someTexts) {
        for (std::sregex_iterator each(text.begin(), text.end(), word), end; each != end; ++each) {
            const std::string token = each->str();
            const std::string name = token[0] == '@' ? token.substr(1) : token;
            if (tables.count(token) != 0 || columns.count(name) != 0) continue;
            if (loweredColumns.count(lowered(name)) != 0) {
                found += token + " in: " + text.substr(0, text.find('\n')) + "\n";
            }
        }
    }
    return found;
}

class MsqlSchemaTextsTest : public MsqlTest {
protected:
    // What the engine asks of the driver when it stores the fleet model
    // for the first time.
    void firstUpgrade() {
        Kov::Class* concrete[] = {model.myCarClass, model.myTruckClass, model.myPersonClass,
                                  model.myGarageClass};
        for (Kov::Class* c : concrete) ASSERT_TRUE(driver->dropClassProcedures(c));
        for (Kov::Class* c : concrete) {
            ASSERT_TRUE(driver->createClass(c)) << driver->getErrorMessage();
        }
        for (Kov::Class* c : concrete) {
            ASSERT_TRUE(driver->createClassProcedures(c)) << driver->getErrorMessage();
        }
        ASSERT_TRUE(driver->createView(model.myVehicleClass)) << driver->getErrorMessage();
        for (const char* name : {"Ownership", "Mentoring", "Marriage", "Parking"}) {
            ASSERT_TRUE(driver->createAssociation(model.getAssociation(name)))
                << driver->getErrorMessage();
        }
        ASSERT_TRUE(driver->setVersion("Car", "CLASS", 1)) << driver->getErrorMessage();
        ASSERT_TRUE(driver->setVersion("Fleet", "MODEL", 1)) << driver->getErrorMessage();
        ASSERT_TRUE(driver->commit());
    }

    // The statements sent that contain aText.
    std::vector<std::string> sentWith(const std::string& aText) {
        std::vector<std::string> found;
        for (const std::string& statement : odbc.statements()) {
            if (statement.find(aText) != std::string::npos) found.push_back(statement);
        }
        return found;
    }
};

TEST_F(MsqlSchemaTextsTest, ANewStoreAndItsFirstUpgrade) {
    noTablesYet();
    ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost")) << driver->getErrorMessage();
    firstUpgrade();
    EXPECT_TRUE(matchesGolden("new-store.sql", odbc.transcript(1)));
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
    // Ids come from a second connection of their own in autocommit mode.
    EXPECT_FALSE(odbc.autoCommitOf(1));
    EXPECT_TRUE(odbc.autoCommitOf(2));
    std::vector<std::string> connects;
    for (const scripted::Event& event : odbc.events()) {
        if (event.kind == scripted::Event::Connect) connects.push_back(event.text);
    }
    const std::string text = "Driver={SQL Server};SERVER=dbhost;DATABASE=fleetdb;UID=fleet;PWD=s3cret;";
    EXPECT_EQ(connects, (std::vector<std::string>{text, text}));
}

TEST_F(MsqlSchemaTextsTest, AnExistingStoreIsOnlyProbed) {
    ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost"));
    EXPECT_EQ(odbc.transcript(1),
              (std::vector<std::string>{"select distinct 1 from kovmodel",
                                        "select distinct 1 from kovobjectid", "COMMIT"}));
}

// The faults of the schema texts, each in the texts themselves.
TEST_F(MsqlSchemaTextsTest, TheMendedTextsHoldWhatTheyMust) {
    noTablesYet();
    ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost"));
    firstUpgrade();
    // A one-to-one association of a class with itself: two index names.
    EXPECT_EQ(sentWith("ON Person ("),
              (std::vector<std::string>{
                  "CREATE INDEX Person_Mentoring ON Person (Mentor_Mentoring)",
                  "CREATE INDEX Person_Marriage ON Person (Husband_Marriage)",
                  "CREATE INDEX Person_Marriage_Wife ON Person (Wife_Marriage)"}));
    // TEXT and IMAGE columns cannot go through UNION; equal rows of two
    // tables are two objects.
    const std::vector<std::string> views = sentWith("CREATE VIEW");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_NE(views[0].find(" FROM Car UNION ALL SELECT "), std::string::npos) << views[0];
    // Procedures whose result row the driver reads keep row counts quiet.
    for (const std::string& procedure : sentWith("_delete(")) {
        EXPECT_NE(procedure.find("\nSET NOCOUNT ON\n"), std::string::npos) << procedure;
    }
    const std::vector<std::string> ids = sentWith("CREATE PROCEDURE kov_getobjectid");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0].find("SET NOCOUNT ON"), std::string::npos);
    // The update procedure's row count is what the driver reads.
    for (const std::string& procedure : sentWith("_update(")) {
        EXPECT_EQ(procedure.find("NOCOUNT"), std::string::npos) << procedure;
    }
    // A database with a case-sensitive collation knows a column, and a
    // procedure its parameter, only as declared: every text spells each
    // one as its CREATE TABLE does.
    EXPECT_EQ(namesSpelledOtherwise(odbc.statementTexts()), "");
}

// A table of an older layout keeps its rows: a new table beside it, the
// shared columns copied, new ones filled, then drop and rename, all before
// the operation's commit.
TEST_F(MsqlSchemaTextsTest, AnUpgradeKeepsTheRowsOfAnExistingTable) {
    openExisting();
    odbc.answer("INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Car'",
                scripted::rows({Row{std::string("KovObjectID")}, Row{std::string("KovVersion")},
                                Row{std::string("make")}, Row{std::string("Doors")},
                                Row{std::string("Retired")}}));
    odbc.answer("INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Parking'",
                scripted::rows({Row{std::string("Garages_Vehicle")},
                                Row{std::string("Vehicles_Garage")}}));
    odbc.answer("select distinct 1 from Car_kovnew", scripted::failure("42S02", "Invalid object"));
    odbc.answer("select distinct 1 from Parking_kovnew",
                scripted::failure("42S02", "Invalid object"));
    ASSERT_TRUE(driver->createClass(model.myCarClass)) << driver->getErrorMessage();
    ASSERT_TRUE(driver->createAssociation(model.getAssociation("Parking")))
        << driver->getErrorMessage();
    EXPECT_TRUE(matchesGolden("layout-change.sql", odbc.transcript(1)));
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
}

// Links whose columns the old table lacks cannot be carried over; the new
// table starts empty rather than with links to nothing.
TEST_F(MsqlSchemaTextsTest, LinksOfAnotherLayoutAreNotCopied) {
    openExisting();
    odbc.answer("INFORMATION_SCHEMA.COLUMNS",
                scripted::rows({Row{std::string("Garages_Car")}, Row{std::string("Vehicles_Garage")}}));
    odbc.answer("select distinct 1 from Parking_kovnew", scripted::failure("42S02", "Invalid"));
    ASSERT_TRUE(driver->createAssociation(model.getAssociation("Parking")));
    EXPECT_TRUE(sentWith("INSERT INTO").empty()) << lines(odbc.statements());
    EXPECT_EQ(sentWith("sp_rename").size(), 1u);
}

// A step that fails ends the operation before anything is dropped or
// committed; the engine then rolls the upgrade back, the old table with it.
TEST_F(MsqlSchemaTextsTest, AFailedCopyLeavesTheOldTableAndCommitsNothing) {
    openExisting();
    odbc.answer("INFORMATION_SCHEMA.COLUMNS", scripted::rows({Row{std::string("KovObjectID")}}));
    odbc.answer("select distinct 1 from Car_kovnew", scripted::failure("42S02", "Invalid"));
    odbc.answer("INSERT INTO Car_kovnew", scripted::failure("22003", "Arithmetic overflow"));
    EXPECT_FALSE(driver->createClass(model.myCarClass));
    EXPECT_EQ(std::string(driver->getErrorMessage()), "Arithmetic overflow\n");
    EXPECT_TRUE(sentWith("DROP TABLE Car").empty());
    EXPECT_TRUE(sentWith("sp_rename").empty());
    const std::vector<std::string> transcript = odbc.transcript(1);
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "COMMIT"), 0);
    ASSERT_TRUE(driver->rollback());
    EXPECT_EQ(odbc.transcript(1).back(), "ROLLBACK");
}

// A view over a table that lost a column it names no longer reads; it is
// dropped all the same, so that the new one can take its name.
TEST_F(MsqlSchemaTextsTest, AViewThatNoLongerReadsIsReplaced) {
    openExisting();
    odbc.answer("Vehicle_C", scripted::failure("42000", "Could not use view or function "
                                                        "'Vehicle_C' because of binding errors."),
                true);
    ASSERT_TRUE(driver->createView(model.myVehicleClass)) << driver->getErrorMessage();
    const std::vector<std::string> sent = odbc.transcript(1);
    ASSERT_EQ(sent.size(), 3u) << lines(sent);
    EXPECT_EQ(sent[0], "IF OBJECT_ID('Vehicle_C', 'V') IS NOT NULL DROP VIEW Vehicle_C");
    EXPECT_EQ(sent[1].rfind("CREATE VIEW Vehicle_C AS SELECT ", 0), 0u) << sent[1];
    EXPECT_EQ(sent[2], "COMMIT");
}

// Drops of what is not there are no failure: procedures of a class stored
// for the first time, a view the server will not drop (the CREATE VIEW
// after it then speaks for itself).
TEST_F(MsqlSchemaTextsTest, DropsThatFindNothingAreNoFailure) {
    openExisting();
    odbc.answer("DROP PROCEDURE", scripted::failure("42000", "Cannot drop the procedure"));
    odbc.answer("DROP VIEW", scripted::failure("42000", "Cannot drop the view"));
    EXPECT_TRUE(driver->dropClassProcedures(model.myCarClass)) << driver->getErrorMessage();
    EXPECT_EQ(sentWith("DROP PROCEDURE Car_").size(), 6u);
    EXPECT_TRUE(driver->createView(model.myVehicleClass)) << driver->getErrorMessage();
    EXPECT_EQ(sentWith("CREATE VIEW Vehicle_C AS ").size(), 1u);
    EXPECT_EQ(odbc.transcript(1).back(), "COMMIT");
}

// Names from the model go into the SQL unquoted: one that is no plain
// identifier is refused before anything is sent.
TEST_F(MsqlSchemaTextsTest, ModelNamesThatAreNoIdentifiersAreRefused) {
    openExisting();
    Fleet other;
    other.defineModel();
    Kov::Class* bad = other.addClass("Car; DROP TABLE kovmodel", 1, Car::getInstance);
    EXPECT_FALSE(driver->createClass(bad));
    EXPECT_NE(std::string(driver->getErrorMessage()).find("'Car; DROP TABLE kovmodel'"),
              std::string::npos)
        << driver->getErrorMessage();
    EXPECT_FALSE(driver->createClassProcedures(bad));
    EXPECT_FALSE(driver->dropClassProcedures(bad));
    Kov::Class* badIndex = other.addClass("Lorry", 1, Truck::getInstance);
    badIndex->addIndex("Code) WITH (DROP_EXISTING", false);
    EXPECT_FALSE(driver->createClass(badIndex));
    EXPECT_TRUE(sentWith("DROP_EXISTING").empty());
    EXPECT_TRUE(sentWith("kovmodel").empty());
}

// The version record's texts keep names and kinds inside their literals.
TEST_F(MsqlSchemaTextsTest, VersionTextsQuoteTheirValues) {
    openExisting();
    odbc.answer("SELECT version", scripted::rows({}));
    EXPECT_EQ(driver->getVersion("O'Neil", "MODEL"), 0);
    EXPECT_TRUE(driver->setVersion("O'Neil", "MODEL", 2));
    odbc.clearAnswers();
    odbc.answer("SELECT version", scripted::rows({Row{2LL}}));
    EXPECT_EQ(driver->getVersion("O'Neil", "MODEL"), 2);
    EXPECT_TRUE(driver->setVersion("O'Neil", "MODEL", 2)) << "the same version writes nothing";
    EXPECT_TRUE(driver->setVersion("O'Neil", "MODEL", 3));
    EXPECT_EQ(odbc.statements(),
              (std::vector<std::string>{
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "INSERT INTO kovmodel(name,object,version) VALUES('O''Neil','MODEL',2)",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "UPDATE kovmodel SET version = 3 WHERE name = 'O''Neil' AND object = 'MODEL'"}));
}

// Versions keep the failure's full text, open its message alone; a
// missing row reads as version 0.  A version that cannot be read says so
// by its status, and is no missing row: nothing is written over it.
TEST_F(MsqlSchemaTextsTest, FailuresLeaveTheirTexts) {
    openExisting();
    odbc.answer("SELECT version", scripted::failure("42S02", "Invalid object name 'kovmodel'"));
    EXPECT_EQ(driver->getVersion("Fleet", "MODEL"), 0);
    EXPECT_EQ(driver->getStatus(), Kov::DBDriver::StatusUnreadable);
    EXPECT_EQ(std::string(driver->getErrorMessage()),
              "ERROR IN 42S02 [ODBCLib] Invalid object name 'kovmodel'\n");
    EXPECT_FALSE(driver->setVersion("Fleet", "MODEL", 1));
    EXPECT_EQ(std::string(driver->getErrorMessage()),
              "ERROR IN 42S02 [ODBCLib] Invalid object name 'kovmodel'\n");
    EXPECT_TRUE(sentWith("INSERT INTO kovmodel").empty());
    odbc.clearAnswers();
    driver->getStatus() = Kov::DBDriver::StatusNone;
    odbc.answer("SELECT version", scripted::rows({}));
    EXPECT_EQ(driver->getVersion("Fleet", "MODEL"), 0);
    EXPECT_EQ(driver->getStatus(), Kov::DBDriver::StatusNone) << "no row is no failure";
    odbc.clearAnswers();
    odbc.answer("INSERT INTO kovmodel", scripted::failure("23000", "Cannot insert duplicate key"));
    EXPECT_FALSE(driver->setVersion("Fleet", "MODEL", 1));
    EXPECT_EQ(std::string(driver->getErrorMessage()),
              "ERROR IN 23000 [ODBCLib] Cannot insert duplicate key\n");

    Kov::MsqlDriver other(odbc);
    odbc.failNextConnect("08001", "Unable to connect");
    EXPECT_FALSE(other.open("fleet", "s3cret", "fleetdb", "dbhost"));
    EXPECT_EQ(std::string(other.getErrorMessage()), "Unable to connect\n");
    EXPECT_EQ(other.getStatus(), 0);
}

// A name the texts would write that is a reserved word of SQL Server (a
// Blob attribute "Plan" broke 13 texts at the server) is refused when the
// class is created, naming the word and the store, before anything is
// sent; so is one of a link table of the class.  A role or an association
// stands in the texts only inside the names of columns and indices.
TEST_F(MsqlSchemaTextsTest, ReservedWordsAreRefusedWhenTheClassIsCreated) {
    openExisting();
    const ReservedNameCase cases[] = {
        {"a class", {{&ModelNames::depot, "Plan"}}, "Plan", false},
        {"an attribute", {{&ModelNames::weight, "Plan"}}, "Plan", false},
        {"an attribute in lower case", {{&ModelNames::weight, "plan"}}, "plan", false},
        {"a one-link's column",
         {{&ModelNames::stock, "System"}, {&ModelNames::storage, "User"}}, "System_User", false},
        {"a one-link's index",
         {{&ModelNames::depot, "System"}, {&ModelNames::storage, "User"}}, "System_User", false},
        {"a link table", {{&ModelNames::shipping, "Transaction"}}, "Transaction", true},
        {"a link table's column",
         {{&ModelNames::receivers, "System"}, {&ModelNames::crate, "User"}}, "System_User", true},
        {"a one-link's role alone", {{&ModelNames::stock, "Key"}}, nullptr, false},
        {"a one-link's association alone", {{&ModelNames::storage, "Rule"}}, nullptr, false},
        {"a link table's role alone", {{&ModelNames::senders, "Public"}}, nullptr, true},
    };
    for (const ReservedNameCase& each : cases) {
        SCOPED_TRACE(each.label);
        useModelNames(each);
        Named named;
        named.defineModel();
        odbc.clearEvents();
        Kov::Association* shipping = named.getAssociation(theModelNames.shipping.c_str());
        ASSERT_NE(shipping, nullptr);
        if (each.refused == nullptr) {
            EXPECT_TRUE(driver->createClass(named.myDepotClass)) << driver->getErrorMessage();
            EXPECT_TRUE(driver->createAssociation(shipping)) << driver->getErrorMessage();
            continue;
        }
        const std::string refusal = reservedWordRefusal(each.refused, "SQL Server");
        EXPECT_FALSE(driver->createClass(named.myDepotClass));
        EXPECT_EQ(std::string(driver->getErrorMessage()), refusal);
        if (each.linkTable) {
            EXPECT_FALSE(driver->createAssociation(shipping));
            EXPECT_EQ(std::string(driver->getErrorMessage()), refusal);
        }
        EXPECT_TRUE(odbc.statements().empty()) << lines(odbc.statements());
    }
    theModelNames = ModelNames();
}

}  // namespace
}  // namespace msqltest
