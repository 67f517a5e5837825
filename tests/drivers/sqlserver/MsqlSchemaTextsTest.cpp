// The SQL Server driver's schema texts for the fleet model: the bootstrap
// of a new store and a whole first upgrade, statement by statement as the
// driver sends them (golden files, read by hand), each parsed by the T-SQL
// grammar; the upgrade of an existing table that keeps its rows; and the
// faults of the schema texts that are mended.
#include "MsqlTestSupport.h"

#include "tests/conformance/WorkshopModel.h"
#include "tests/drivers/sqlsupport/NamedModel.h"
#include "tests/support/DrivenModel.h"

#include "tests/sqlgrammar/SqlGrammar.h"

#include <db/AssociatedClass.h>
#include <db/DBDriverSelection.h>
#include <db/SelectionDefinition.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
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

// The table of the class Car as the fleet model declares it.
const std::string theCarTable =
    "CREATE TABLE Car(KovObjectID NUMERIC(10) NOT NULL,KovVersion NUMERIC(10) NOT NULL,Make "
    "VARCHAR(255) NULL,Built DATETIME NOT NULL,Owner_Ownership NUMERIC(10) NOT NULL,Doors "
    "NUMERIC(10) NOT NULL,Seats NUMERIC(10) NOT NULL,Mileage NUMERIC(10) NOT NULL,Offset "
    "NUMERIC(10) NOT NULL,Electric BIT NOT NULL,Consumption REAL NOT NULL,Price FLOAT NOT "
    "NULL,Photo IMAGE NULL,Notes TEXT NULL,Plate VARCHAR(8000) NULL)";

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

    // Answers the catalogue's query on aTable with its columns, each a row
    // of name, type, length, precision and scale as INFORMATION_SCHEMA
    // gives them.
    void catalogue(const std::string& aTable, std::vector<Row> someColumns) {
        odbc.answer("INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '" + aTable + "'",
                    scripted::rows(std::move(someColumns)));
    }
    static Row numeric(const std::string& aName) {
        return Row{aName, std::string("numeric"), Null{}, 10LL, 0LL};
    }
    static Row typed(const std::string& aName, const std::string& aType, long long aLength = 0) {
        return Row{aName, aType, aLength > 0 ? scripted::Cell(aLength) : scripted::Cell(Null{}),
                   aType == "float" ? scripted::Cell(53LL) : scripted::Cell(Null{}), Null{}};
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

// A table of an older layout keeps its rows: the values of the shared
// whole-number attributes are checked against their ranges, a new table is
// made beside the old one, the shared columns copied and new ones filled,
// the old table put aside, the new one renamed, its indices made and the
// old one dropped; nothing of it is committed, the engine commits the
// upgrade as a whole.
TEST_F(MsqlSchemaTextsTest, AnUpgradeKeepsTheRowsOfAnExistingTable) {
    openExisting();
    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"),
                      typed("make", "varchar", 255), numeric("Doors"), typed("Retired", "bit")});
    catalogue("Parking", {numeric("Garages_Vehicle"), numeric("Vehicles_Garage")});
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
    catalogue("Parking", {numeric("Garages_Car"), numeric("Vehicles_Garage")});
    ASSERT_TRUE(driver->createAssociation(model.getAssociation("Parking")));
    EXPECT_TRUE(sentWith("INSERT INTO Parking").empty()) << lines(odbc.statements());
    EXPECT_EQ(sentWith("sp_rename").size(), 2u);
}

// A step that fails ends the operation before anything is dropped or
// committed, naming the class and the step; the engine then rolls the
// upgrade back, the old table with it.
TEST_F(MsqlSchemaTextsTest, AFailedCopyLeavesTheOldTableAndCommitsNothing) {
    openExisting();
    catalogue("Car", {numeric("KovObjectID")});
    odbc.answer("INSERT INTO Car_kovn", scripted::failure("22003", "Arithmetic overflow"));
    EXPECT_FALSE(driver->createClass(model.myCarClass));
    EXPECT_EQ(std::string(driver->getErrorMessage()),
              "MSSQLSERVER DRIVER: the class Car can not be upgraded to version 1: copying the rows "
              "of Car into Car_kovn failed: Arithmetic overflow");
    EXPECT_TRUE(sentWith("DROP TABLE Car").empty());
    EXPECT_TRUE(sentWith("sp_rename").empty());
    const std::vector<std::string> transcript = odbc.transcript(1);
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "COMMIT"), 0);
    ASSERT_TRUE(driver->rollback());
    EXPECT_EQ(odbc.transcript(1).back(), "ROLLBACK");
}

// A column whose type changes keeps its values where they survive: one
// statement counts the rows whose value the new type cannot keep, and
// without any the copy carries the column, the server converting it.
TEST_F(MsqlSchemaTextsTest, ATypeChangeWhoseValuesSurviveIsCopied) {
    openExisting();
    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"), typed("Doors", "float"),
                      typed("Make", "varchar", 300), typed("Built", "varchar", 20)});
    odbc.answer("SELECT COUNT(*) FROM Car", scripted::rows({Row{0LL}}));
    ASSERT_TRUE(driver->createClass(model.myCarClass)) << driver->getErrorMessage();
    EXPECT_EQ(sentWith("SELECT COUNT(*)"),
              (std::vector<std::string>{
                  "SELECT COUNT(*) FROM Car WHERE (DATALENGTH(Make) > 255) OR (Built IS NOT "
                  "NULL) OR (Doors <> ROUND(Doors, 0) OR Doors < -2147483648 OR Doors > "
                  "2147483647)"}));
    // Doors and Make are carried; a text never becomes a date.
    const std::vector<std::string> copies = sentWith("INSERT INTO Car_kovn");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].find("SELECT KovObjectID, KovVersion, Make, CURRENT_TIMESTAMP, 0, Doors, "),
              std::string::npos)
        << copies[0];
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
}

// A value the new type cannot keep refuses the upgrade before anything is
// made, renamed or dropped, naming the class, the field, an object and its
// value.
TEST_F(MsqlSchemaTextsTest, ATypeChangeThatAValueDoesNotSurviveIsRefused) {
    openExisting();
    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"), typed("Doors", "float")});
    odbc.answer("SELECT COUNT(*) FROM Car", scripted::rows({Row{2LL}}));
    odbc.answer("SELECT KovObjectID, Doors FROM Car WHERE Doors <> ROUND(Doors, 0)",
                scripted::rows({Row{7LL, 9.99}}));
    EXPECT_FALSE(driver->createClass(model.myCarClass));
    EXPECT_EQ(std::string(driver->getErrorMessage()),
              "MSSQLSERVER DRIVER: the class Car can not be upgraded to version 1: the field "
              "Doors of object 7 holds 9.99, which an int can not keep (2 objects hold such "
              "values); the store is left as it is"
              ": change or remove those values with a program of the store's version, or "
              "declare a type that keeps them, then open the store again");
    for (const std::string& statement : odbc.statements()) {
        EXPECT_EQ(Kov::String(statement.c_str()).toUpper().indexOf("SELECT"), 0) << statement;
    }
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
}

// Designs the store once could not take: the view of an abstract class
// whose subclasses are all abstract holds no row (it was "CREATE VIEW
// Shape_C AS " alone), a condition on such a class's objects is what it
// always is, and a link between a class and its own subclass names the
// column of the end its role names, also for a subclass's object at the
// superclass's end (it named a column "Parts_Part" the table lacks).
TEST_F(MsqlSchemaTextsTest, AViewOverNoTableAndALinkOfAClassWithItsSubclass) {
    noTablesYet();
    ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost"));
    Workshop workshop;
    workshop.defineModel();
    odbc.answer("_check(", scripted::rows({Row{1LL}}));
    odbc.answer("SELECT Kits_Part FROM", scripted::rows({}));
    odbc.answer("SELECT Parts_Kit FROM", scripted::rows({}));
    odbc.answer("DELETE FROM Containing", scripted::rowCount(1));
    std::vector<std::unique_ptr<Kov::Instance>> kits;
    for (unsigned long id : {1UL, 2UL, 3UL}) {
        kits.emplace_back(workshop.myKitClass->getDummy());
        kits.back()->setObjectID(id);
    }
    Kov::Instance* k1 = kits[0].get();
    Kov::Instance* k2 = kits[1].get();
    Kov::Instance* k3 = kits[2].get();
    Kov::Association* containing = workshop.getAssociation("Containing");
    Kov::Selection polygons(workshop.myPolygonClass);
    Kov::Selection framing(workshop.myCanvasClass);
    framing.where(framing("Framing", "Shapes") == polygons);
    Kov::AssociatedClass snapshot(framing);
    const struct {
        const char* label;
        std::function<bool()> run;
        std::string text;
    } cases[] = {
        {"the view of an abstract class whose subclasses are all abstract",
         [&] { return driver->createView(workshop.myShapeClass); },
         "CREATE VIEW Shape_C AS SELECT 0 AS KovObjectID, 0 AS KovVersion, NULL AS Name, 0 AS "
         "Canvas_Framing FROM kovmodel WHERE 1 = 0"},
        {"a kit linked as a part of a kit",
         [&] { return driver->add(k1, "Parts", k3, "Kits", containing, false); },
         "INSERT INTO Containing(Parts_Kit, Kits_Part) VALUES(1,3)"},
        {"another kit linked from the part's end",
         [&] { return driver->add(k2, "Kits", k1, "Parts", containing, false); },
         "INSERT INTO Containing(Kits_Part, Parts_Kit) VALUES(2,1)"},
        {"the first link removed from the part's end",
         [&] { return driver->remove(k3, "Kits", k1, "Parts", containing, false); },
         "DELETE FROM Containing WHERE Kits_Part = 3 AND Parts_Kit = 1"},
        {"canvases framing objects of a class without objects",
         [&] {
             std::unique_ptr<Kov::SelectionDefinition> definition(
                 driver->defineSelection(&snapshot));
             std::unique_ptr<Kov::DBDriverSelection>(
                 driver->fetch(workshop.myCanvasClass, definition.get()))
                 .reset();
             return true;
         },
         "SELECT t.KovObjectID, t.KovVersion, t.Title  FROM Canvas t WHERE 1 = 0 "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        odbc.clearEvents();
        EXPECT_TRUE(each.run()) << driver->getErrorMessage();
        EXPECT_EQ(sentWith(each.text), std::vector<std::string>{each.text})
            << lines(odbc.statementTexts());
        EXPECT_TRUE(
            sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
    }
}

// The fleet with a class named like the copy an upgrade of Car makes.
class FleetBeside : public Fleet {
public:
    using Fleet::Fleet;
    void defineModel() {
        Fleet::defineModel();
        addClass("Car_kovn", 1, Truck::getInstance);
    }
};

// A class named like the copy an upgrade of another class makes is
// refused when the model is opened, before anything is sent: the upgrade
// of Car would have taken the class's table Car_kovn, which the store has,
// for its own copy and dropped it.
TEST_F(MsqlSchemaTextsTest, AClassNamedLikeTheCopyOfAnotherIsRefusedBeforeAnythingIsSent) {
    openExisting();
    odbc.answer("SELECT version FROM kovmodel", scripted::rows({Row{1LL}}));
    odbc.answer("select distinct 1 from Car_kovn", scripted::rows({Row{1LL}}));
    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"), typed("Make", "varchar", 255)});
    kovtest::DrivenModel<FleetBeside> upgraded(FleetVersions{.model = 2, .car = 2});
    try {
        upgraded.openOn(driver.release());
        upgraded.upgrade();
        ADD_FAILURE() << "opened and upgraded";
    } catch (const Kov::Exception& refusal) {
        EXPECT_STREQ(refusal.getCode(), "DEFERR");
        EXPECT_NE(std::string(refusal.getMessage())
                      .find("The copy an upgrade makes of the table of the class \"Car\" and the "
                            "table of the class \"Car_kovn\" would both be named Car_kovn"),
                  std::string::npos)
            << refusal.getMessage();
    }
    EXPECT_TRUE(sentWith("DROP TABLE Car_kovn").empty());
    EXPECT_TRUE(odbc.statements().empty()) << lines(odbc.statements());
    EXPECT_FALSE(upgraded.isOpen());
}

// The whole upgrade is one transaction: no operation commits, so a version
// that cannot be recorded rolls the new tables and procedures back with it,
// and the store holds the old ones under the old version.  Opened again
// with the old declaration it is as it was; with the new one the upgrade
// runs again from the start.
TEST_F(MsqlSchemaTextsTest, AnUpgradeWhoseVersionCannotBeRecordedIsRolledBackWhole) {
    openExisting();
    storedVersions(odbc, 1);
    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"), typed("Make", "varchar", 255)});
    catalogue("Parking", {numeric("Garages_Vehicle"), numeric("Vehicles_Garage")});
    odbc.answer("UPDATE kovmodel SET version = 2 WHERE name = 'Fleet'",
                scripted::failure("40001", "Transaction was deadlocked"));
    kovtest::DrivenModel<Fleet> upgraded(FleetVersions{.model = 2, .car = 2});
    upgraded.openOn(driver.release());
    try {
        upgraded.upgrade();
        ADD_FAILURE() << "the upgrade went through";
    } catch (const Kov::Exception& failure) {
        EXPECT_STREQ(failure.getCode(), "VERSFAIL");
    }
    const std::vector<std::string> transcript = odbc.transcript(1);
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "COMMIT"), 0) << lines(transcript);
    EXPECT_EQ(transcript.back(), "ROLLBACK");
    for (const char* done : {"DROP PROCEDURE Car_insert", "EXEC sp_rename 'Car_kovn', 'Car'",
                             "CREATE PROCEDURE Car_insert(", "CREATE VIEW Vehicle_C",
                             "UPDATE kovmodel SET version = 2 WHERE name = 'Car'"}) {
        EXPECT_EQ(sentWith(done).size(), 1u) << done;
    }
    upgraded.close();
}

// The upgrade is one transaction wherever it stops: a statement refused at
// any point (the server's error for each in turn) ends it with nothing
// committed and everything rolled back, so the old declaration finds its
// store as it was and the new one runs the upgrade again from the start.
// A class's failure names the class and the step.
TEST_F(MsqlSchemaTextsTest, AnUpgradeStoppedAtAnyStatementCommitsNothingAndNamesItsStep) {
    const auto script = [](scripted::ScriptedOdbc& anOdbc) {
        noLeftOvers(anOdbc);
        storedVersions(anOdbc, 1);
        anOdbc.answer("INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Car'",
                      scripted::rows({numeric("KovObjectID"), numeric("KovVersion"),
                                      typed("Make", "varchar", 255)}));
    };
    // The upgrade's failure, and the main connection's transcript before the
    // model closes (its close commits what is left: nothing).
    const auto upgrade = [&](scripted::ScriptedOdbc& anOdbc, long aFailing,
                             std::vector<std::string>& aTranscript) {
        script(anOdbc);
        auto* upgrading = new Kov::MsqlDriver(anOdbc);
        EXPECT_TRUE(upgrading->open("fleet", "s3cret", "fleetdb", "dbhost"));
        anOdbc.clearEvents();
        if (aFailing >= 0) {
            anOdbc.failStatementAfter(aFailing, "08S01", "Communication link failure");
        }
        kovtest::DrivenModel<Fleet> upgraded(FleetVersions{.model = 2, .car = 2});
        upgraded.openOn(upgrading);
        std::optional<Kov::Exception> failure;
        try {
            upgraded.upgrade();
        } catch (const Kov::Exception& raised) {
            failure.emplace(raised);
        }
        aTranscript = anOdbc.transcript(1);
        upgraded.close();
        return failure;
    };
    scripted::ScriptedOdbc whole;
    std::vector<std::string> done;
    ASSERT_FALSE(upgrade(whole, -1, done));
    const long statements = static_cast<long>(whole.statements(1).size());
    ASSERT_GT(statements, 20);
    EXPECT_TRUE(
        sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, whole.statementTexts(), true));
    // The upgrade is recorded as under way before its first change, the
    // rows of a table as aside before the table is put aside, and both
    // records go with the upgrade.
    std::vector<std::string> changes;
    for (const std::string& statement : done) {
        if (Kov::String(statement.c_str()).toUpper().indexOf("SELECT") != 0) {
            changes.push_back(statement);
        }
    }
    const std::vector<std::string> recordsOfCar = {
        "INSERT INTO kovmodel(name,object,version) VALUES('Car','ROWSASIDE',2)",
        "EXEC sp_rename 'Car', 'Car_kovo'",
        "DELETE FROM kovmodel WHERE name = 'Car' AND object = 'ROWSASIDE'",
        "DELETE FROM kovmodel WHERE name = 'Fleet' AND object = 'UPGRADE'"};
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(),
              "INSERT INTO kovmodel(name,object,version) VALUES('Fleet','UPGRADE',2)");
    auto at = changes.begin();
    for (const std::string& record : recordsOfCar) {
        at = std::find(at, changes.end(), record);
        EXPECT_NE(at, changes.end()) << record << "\n" << lines(changes);
    }
    for (long failing = 0; failing < statements; ++failing) {
        SCOPED_TRACE("statement " + std::to_string(failing) + ": " + whole.statements(1)[failing]);
        scripted::ScriptedOdbc stopped;
        std::vector<std::string> transcript;
        const std::optional<Kov::Exception> failure = upgrade(stopped, failing, transcript);
        const long commits = std::count(transcript.begin(), transcript.end(), "COMMIT");
        if (!failure) {
            // A drop or a probe whose failure is no failure of the upgrade.
            EXPECT_EQ(commits, 1);
            continue;
        }
        EXPECT_EQ(commits, 0) << lines(transcript);
        EXPECT_EQ(transcript.back(), "ROLLBACK");
        const std::string message = failure->getMessage();
        EXPECT_NE(message.find("Communication link failure"), std::string::npos) << message;
        if (std::string(failure->getCode()) == "CRECLS" ||
            std::string(failure->getCode()) == "DELCLS") {
            EXPECT_EQ(message.rfind("MSSQLSERVER DRIVER: the class Car can not be upgraded to "
                                    "version 2: ",
                                    0),
                      0u)
                << message;
            EXPECT_NE(message.find(" failed: Communication link failure"), std::string::npos)
                << message;
        }
    }
}

// What an interrupted upgrade left is settled first, from the store's
// records alone: where the store records the rows of Car as aside, the old
// table put aside comes back (whatever stands in its place goes, and so
// does a copy that never got in), or, without it, the record of a step
// that had ended goes; without such a record the table holds the rows and
// a copy beside it goes.  A copy without the table, which no upgrade of
// this library leaves, is refused with nothing changed.  The replacement
// then runs as ever.
TEST_F(MsqlSchemaTextsTest, TablesAnInterruptedUpgradeLeftAreSettledByTheRecords) {
    const char* const cleared = "DELETE FROM kovmodel WHERE name = 'Car' AND object = 'ROWSASIDE'";
    const std::vector<std::string> replaced = {"SELECT COLUMN_NAME", "SELECT COUNT(*) FROM Car",
                                               "CREATE TABLE Car_kovn("};
    const struct {
        const char* state;
        bool table;
        bool old;
        bool fresh;
        bool recorded;  // the rows of Car recorded as aside
        std::vector<std::string> first;  // empty: refused with the refusal below
    } cases[] = {
        {"a copy beside the table", true, false, true, false, {"DROP TABLE Car_kovn"}},
        {"the old table aside, the new one in its place", true, true, false, true,
         {"DROP TABLE Car", "EXEC sp_rename 'Car_kovo', 'Car'", cleared}},
        {"the old table aside and the copy", false, true, true, true,
         {"DROP TABLE Car_kovn", "EXEC sp_rename 'Car_kovo', 'Car'", cleared}},
        {"all three", true, true, true, true,
         {"DROP TABLE Car", "DROP TABLE Car_kovn", "EXEC sp_rename 'Car_kovo', 'Car'", cleared}},
        {"the old table aside and the new one in its place, unrecorded", true, true, false, false,
         {"DROP TABLE Car_kovo"}},
        {"all three, unrecorded", true, true, true, false,
         {"DROP TABLE Car_kovo", "DROP TABLE Car_kovn"}},
        {"the table, its step recorded but ended", true, false, false, true, {cleared}},
        {"the old table aside and the copy, unrecorded", false, true, true, false, {}},
        {"the copy alone", false, false, true, false, {}},
        {"the copy alone, recorded", false, false, true, true, {}},
        {"nothing, recorded", false, false, false, true, {}},
    };
    openExisting();
    std::vector<std::string> texts;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.state);
        odbc.clearAnswers();
        odbc.clearEvents();
        if (each.recorded) {
            odbc.answer("name = 'Car' AND object = 'ROWSASIDE'", scripted::rows({Row{2LL}}));
        }
        const std::pair<const char*, bool> tables[] = {
            {"Car", each.table}, {"Car_kovo", each.old}, {"Car_kovn", each.fresh}};
        for (const auto& table : tables) {
            if (!table.second) {
                odbc.answer("=select distinct 1 from " + std::string(table.first),
                            scripted::failure("42S02", "Invalid object name"));
            }
        }
        catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion"), typed("Doors", "float")});
        const bool done = driver->createClass(model.myCarClass);
        std::vector<std::string> sent;
        for (const std::string& statement : odbc.statements(1)) {
            if (statement.rfind("select distinct 1 from", 0) != 0 &&
                statement.rfind("SELECT version FROM kovmodel", 0) != 0 &&
                statement.find("'UPGRADE'") == std::string::npos) {
                sent.push_back(statement);
            }
        }
        if (each.first.empty()) {
            const std::string head =
                "MSSQLSERVER DRIVER: the class Car can not be upgraded to version 1: ";
            EXPECT_FALSE(done);
            const std::string lone = each.old ? "Car_kovo" : "Car_kovn";
            EXPECT_EQ(std::string(driver->getErrorMessage()),
                      head + (each.recorded
                                  ? "the store records the rows of Car as held by Car_kovo, "
                                    "but neither table is there; nothing is made in their "
                                    "place: restore Car from a backup taken before the "
                                    "upgrade, or, to go on without its rows, make it anew "
                                    "empty (" +
                                        theCarTable +
                                        "); then open the store again with this program, "
                                        "which upgrades it"
                                  : lone + " is there without Car, and the store records no "
                                           "upgrade that left it; it is left as it is: if it "
                                           "holds the rows of Car, make it Car (EXEC sp_rename '" +
                                        lone + "', 'Car'); if not, drop it (DROP TABLE " + lone +
                                        "); then open the store again with this program, which "
                                        "upgrades Car"));
            EXPECT_TRUE(sent.empty()) << lines(sent);
            ASSERT_TRUE(driver->rollback());
            continue;
        }
        ASSERT_TRUE(done) << driver->getErrorMessage();
        std::vector<std::string> expected = each.first;
        expected.insert(expected.end(), replaced.begin(), replaced.end());
        ASSERT_GE(sent.size(), expected.size()) << lines(sent);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(sent[i].rfind(expected[i], 0), 0u) << i << "\n" << lines(sent);
        }
        ASSERT_TRUE(driver->rollback());
        for (const std::string& text : odbc.statementTexts()) texts.push_back(text);
    }
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, texts, true));
}

// A probe that fails for another reason than the table's absence tells
// nothing of the table: it fails the class's step, naming the table and
// the server's error, and nothing is sent after it (the engine rolls the
// upgrade back).  Each probe of a class's table, in each state an
// interrupted upgrade can leave, fails so in turn.
TEST_F(MsqlSchemaTextsTest, AProbeThatFailsOtherwiseFailsTheStepAndSendsNothingMore) {
    openExisting();
    for (const bool table : {true, false}) {
        for (const bool old : {true, false}) {
            for (const bool fresh : {true, false}) {
                // The probe aFailing (none when empty) fails.
                const auto script = [&](const std::string& aFailing) {
                    odbc.clearAnswers();
                    odbc.clearEvents();
                    if (!aFailing.empty()) {
                        odbc.answer("=" + aFailing,
                                    scripted::failure("08S01", "Communication link failure"));
                    }
                    const std::pair<const char*, bool> tables[] = {
                        {"Car", table}, {"Car_kovo", old}, {"Car_kovn", fresh}};
                    for (const auto& each : tables) {
                        if (!each.second) {
                            odbc.answer("=select distinct 1 from " + std::string(each.first),
                                        scripted::failure("42S02", "Invalid object name"));
                        }
                    }
                    catalogue("Car", {numeric("KovObjectID"), numeric("KovVersion")});
                };
                SCOPED_TRACE(std::string("Car ") + (table ? "there" : "missing") + ", Car_kovo " +
                             (old ? "there" : "missing") + ", Car_kovn " +
                             (fresh ? "there" : "missing"));
                // A copy without the table is refused after the probes.
                script("");
                driver->createClass(model.myCarClass);
                ASSERT_TRUE(driver->rollback());
                std::vector<std::string> probes;
                for (const std::string& statement : odbc.statements(1)) {
                    if (statement.rfind("select distinct 1 from ", 0) == 0) {
                        probes.push_back(statement);
                    }
                }
                ASSERT_GE(probes.size(), 2u);
                for (const std::string& probe : probes) {
                    SCOPED_TRACE(probe);
                    script(probe);
                    EXPECT_FALSE(driver->createClass(model.myCarClass));
                    EXPECT_EQ(std::string(driver->getErrorMessage()),
                              "MSSQLSERVER DRIVER: the class Car can not be upgraded to version "
                              "1: finding out whether " +
                                  probe.substr(std::string("select distinct 1 from ").size()) +
                                  " is there failed: Communication link failure");
                    const std::vector<std::string> sent = odbc.statements(1);
                    ASSERT_FALSE(sent.empty());
                    EXPECT_EQ(sent.back(), probe) << lines(sent);
                    ASSERT_TRUE(driver->rollback());
                }
            }
        }
    }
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
    ASSERT_EQ(sent.size(), 4u) << lines(sent);
    EXPECT_EQ(sent[0], "SELECT version FROM kovmodel WHERE name = 'Fleet' AND object = 'UPGRADE'");
    EXPECT_EQ(sent[1], "INSERT INTO kovmodel(name,object,version) VALUES('Fleet','UPGRADE',1)");
    EXPECT_EQ(sent[2], "IF OBJECT_ID('Vehicle_C', 'V') IS NOT NULL DROP VIEW Vehicle_C");
    EXPECT_EQ(sent[3].rfind("CREATE VIEW Vehicle_C AS SELECT ", 0), 0u) << sent[3];
}

// A procedure is dropped only where it is there: a class stored for the
// first time has none, and that is no failure.  A drop the server refuses
// (the procedure is there: a right it lacks, a lost connection) stops the
// upgrade naming that procedure, before the next one is touched, instead
// of the CREATE PROCEDURE that would fail after it.  A view the server will
// not drop is left to the CREATE VIEW after it, which speaks for itself.
TEST_F(MsqlSchemaTextsTest, AProcedureIsDroppedWhereItIsAndARefusedDropStopsTheUpgrade) {
    openExisting();
    EXPECT_TRUE(driver->dropClassProcedures(model.myCarClass)) << driver->getErrorMessage();
    EXPECT_EQ(sentWith("DROP PROCEDURE Car_"),
              (std::vector<std::string>{
                  "IF OBJECT_ID('Car_insert', 'P') IS NOT NULL DROP PROCEDURE Car_insert",
                  "IF OBJECT_ID('Car_update', 'P') IS NOT NULL DROP PROCEDURE Car_update",
                  "IF OBJECT_ID('Car_delete', 'P') IS NOT NULL DROP PROCEDURE Car_delete",
                  "IF OBJECT_ID('Car_refresh', 'P') IS NOT NULL DROP PROCEDURE Car_refresh",
                  "IF OBJECT_ID('Car_lock', 'P') IS NOT NULL DROP PROCEDURE Car_lock",
                  "IF OBJECT_ID('Car_check', 'P') IS NOT NULL DROP PROCEDURE Car_check"}));
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, sentWith("DROP PROCEDURE"),
                                            true));
    ASSERT_TRUE(driver->rollback());
    const struct {
        const char* state;
        const char* message;
    } refusals[] = {
        {"42000", "Cannot drop the procedure 'Car_update', because it does not exist or you do "
                  "not have permission."},
        {"08S01", "Communication link failure"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        odbc.clearEvents();
        odbc.answer("DROP PROCEDURE Car_update", scripted::failure(refusal.state, refusal.message),
                    true);
        EXPECT_FALSE(driver->dropClassProcedures(model.myCarClass));
        EXPECT_EQ(std::string(driver->getErrorMessage()),
                  "MSSQLSERVER DRIVER: the class Car can not be upgraded to version 1: dropping "
                  "the procedure Car_update failed: " +
                      std::string(refusal.message));
        EXPECT_EQ(sentWith("DROP PROCEDURE Car_delete").size(), 0u);
        ASSERT_TRUE(driver->rollback());
    }
    odbc.answer("DROP VIEW", scripted::failure("42000", "Cannot drop the view"));
    EXPECT_TRUE(driver->createView(model.myVehicleClass)) << driver->getErrorMessage();
    EXPECT_EQ(sentWith("CREATE VIEW Vehicle_C AS ").size(), 1u);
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
// The model's new version ends the upgrade under way: its record goes.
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
                  "DELETE FROM kovmodel WHERE name = 'O''Neil' AND object = 'UPGRADE'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "SELECT version FROM kovmodel WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "UPDATE kovmodel SET version = 3 WHERE name = 'O''Neil' AND object = 'MODEL'",
                  "DELETE FROM kovmodel WHERE name = 'O''Neil' AND object = 'UPGRADE'"}));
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

// Names that are reserved words of SQL Server (a class "Order", a Blob
// attribute "Plan" broke 13 texts at the server) are written between
// brackets in every text that names them: tables, columns, views,
// indices, the procedures' texts (their parameters are "@" + the name,
// which needs no quotes), link tables and their rows, the calls and the
// selections; a name composed of two that is one ("Current" + "_" + "User")
// is quoted too, and every other name stays as it is.  An association
// "User" beside a class "User" makes no table of its own.  The texts are read
// by hand in the golden file and parse as T-SQL.
TEST_F(MsqlSchemaTextsTest, ReservedWordsAreQuotedInEveryText) {
    noTablesYet();
    ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost"));
    useModelNames({"reserved words of SQL Server",
                   {{&ModelNames::depot, "Order"}, {&ModelNames::weight, "Date"},
                    {&ModelNames::label, "Percent"}, {&ModelNames::outlet, "Option"},
                    {&ModelNames::crate, "User"}, {&ModelNames::storage, "User"},
                    {&ModelNames::stock, "Current"}, {&ModelNames::shipping, "Table"},
                    {&ModelNames::senders, "Key"}, {&ModelNames::receivers, "Select"}}});
    Named named;
    named.defineModel();
    odbc.clearEvents();
    Kov::Class* concrete[] = {named.myDepotClass, named.myOutletClass, named.myCrateClass};
    for (Kov::Class* c : concrete) ASSERT_TRUE(driver->dropClassProcedures(c));
    for (Kov::Class* c : concrete) {
        ASSERT_TRUE(driver->createClass(c)) << driver->getErrorMessage();
    }
    for (Kov::Class* c : concrete) {
        ASSERT_TRUE(driver->createClassProcedures(c)) << driver->getErrorMessage();
    }
    ASSERT_TRUE(driver->createView(named.myDepotClass)) << driver->getErrorMessage();
    Kov::Association* table = named.getAssociation("Table");
    ASSERT_TRUE(driver->createAssociation(table)) << driver->getErrorMessage();

    odbc.answer("_check(", scripted::rows({Row{1LL}}));
    odbc.answer("_update(", scripted::rowCount(1));
    odbc.answer("SELECT Key_Order FROM [Table]", scripted::rows({}));
    odbc.answer("DELETE FROM [Table]", scripted::rowCount(1));
    std::vector<std::unique_ptr<Kov::Instance>> made;
    const auto object = [&](Kov::Class* aClass, unsigned long anID) {
        made.emplace_back(aClass->getDummy());
        made.back()->setObjectID(anID);
        made.back()->nextVersion();
        return static_cast<Kov::Instance*>(made.back().get());
    };
    auto* order = static_cast<Depot*>(object(named.myDepotClass, 11));
    Kov::Instance* user = object(named.myCrateClass, 12);
    order->myWeight = 7;
    order->myLabel = "seven";
    order->myStock.setObjectID(12);
    ASSERT_TRUE(driver->add(order)) << driver->getErrorMessage();
    ASSERT_TRUE(driver->add(user)) << driver->getErrorMessage();
    order->nextVersion();
    ASSERT_TRUE(driver->update(order)) << driver->getErrorMessage();
    ASSERT_TRUE(driver->add(order, "Key", user, "Select", table, false))
        << driver->getErrorMessage();
    ASSERT_TRUE(driver->remove(order, "Key", user, "Select", table, false))
        << driver->getErrorMessage();

    Kov::Selection orders(named.myDepotClass);
    orders.where(orders["Date"] > 5 && orders("User", "Current") == user &&
                 orders("Table", "Key") == user);
    orders.orderBy(orders["Percent"], false);
    Kov::AssociatedClass snapshot(orders);
    std::unique_ptr<Kov::SelectionDefinition> definition(driver->defineSelection(&snapshot));
    std::unique_ptr<Kov::DBDriverSelection>(driver->fetch(named.myOutletClass, definition.get()))
        .reset();
    EXPECT_TRUE(matchesGolden("reserved-names.sql", odbc.transcript(1)));
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
    theModelNames = ModelNames();
}

}  // namespace
}  // namespace msqltest
