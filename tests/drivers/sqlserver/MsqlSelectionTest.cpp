// The SQL Server driver's selections on the scripted ODBC driver: the
// SELECT texts for conditions of every kind (each parsed by the T-SQL
// grammar), and the cursors: rows made into objects, several cursors at
// once on connections of their own, and failures that give everything
// back.
#include "MsqlTestSupport.h"

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/sqlgrammar/SqlGrammar.h"

#include <db/AssociatedClass.h>
#include <db/DBDriverSelection.h>
#include <db/Listener.h>
#include <db/Pointer.h>
#include <db/SelectionDefinition.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace msqltest {
namespace {

using Kov::Selection;
using Kov::Timestamp;

const char* const kCarColumns =
    "SELECT t.KovObjectID, t.KovVersion, t.Make, t.Built, t.Owner_Ownership, t.Doors, t.Seats, "
    "t.Mileage, t.Offset, t.Electric, t.Consumption, t.Price, t.Photo, t.Notes, t.Plate  FROM "
    "Car t";

// A Car row as the select list reads it.
Row carRow(long long anID, long long aVersion, const std::string& aMake) {
    return Row{anID, aVersion, aMake, std::string("2020-01-01 00:00:00"), 0LL, 4LL, 5LL, 6LL,
               7LL, 1LL, 1.5, 2.5, Null{}, Null{}, std::string("P")};
}

class MsqlSelectionTest : public MsqlTest {
protected:
    void SetUp() override { openExisting(); }

    // The definition and one cursor per concrete class, as the engine
    // makes them for a selection.
    struct Opened {
        std::unique_ptr<Kov::AssociatedClass> snapshot;
        std::unique_ptr<Kov::SelectionDefinition> definition;
    };

    Opened define(Selection& aSelection) {
        Opened opened;
        opened.snapshot = std::make_unique<Kov::AssociatedClass>(aSelection);
        opened.definition.reset(driver->defineSelection(opened.snapshot.get()));
        return opened;
    }

    std::unique_ptr<Kov::DBDriverSelection> cursor(Kov::Class* aClass, Opened& anOpened) {
        return std::unique_ptr<Kov::DBDriverSelection>(
            driver->fetch(aClass, anOpened.definition.get()));
    }

    // The SELECT a selection over aClass sends for its concrete class.
    std::string selectFor(Kov::Class* aClass, const std::function<void(Selection&)>& aShape,
                          Kov::Class* aConcrete) {
        Selection selection(aClass);
        aShape(selection);
        Opened opened = define(selection);
        odbc.clearEvents();
        cursor(aConcrete, opened).reset();
        const std::vector<std::string> sent = odbc.statementTexts();
        return sent.empty() ? "" : sent.front();
    }
};

TEST_F(MsqlSelectionTest, SelectTextsForEveryKindOfCondition) {
    Garage* garage = newGarage(50);
    Person* person = newPerson(7);
    const std::string car = kCarColumns;
    struct Case {
        const char* label;
        std::function<void(Selection&)> shape;
        std::string sql;
    };
    const std::vector<Case> cases = {
        {"no condition", [](Selection&) {}, car + " "},
        {"a text", [](Selection& s) { s.where(s["Make"] == "O'Brien"); },
         car + " WHERE t.Make = 'O''Brien' "},
        {"the empty text", [](Selection& s) { s.where(s["Make"] == ""); },
         car + " WHERE t.Make IS NULL "},
        {"not the empty text", [](Selection& s) { s.where(s["Make"] != ""); },
         car + " WHERE t.Make IS NOT NULL "},
        {"below a text: the empty ones too", [](Selection& s) { s.where(s["Make"] < "B"); },
         car + " WHERE (t.Make IS NULL OR t.Make < 'B') "},
        {"above a text", [](Selection& s) { s.where(s["Make"] > "B"); },
         car + " WHERE t.Make > 'B' "},
        {"a question mark in a text is no parameter marker",
         [](Selection& s) { s.where(s["Make"] == "Why? Because?"); },
         car + " WHERE t.Make = 'Why? Because?' "},
        {"like anything", [](Selection& s) { s.where(s["Make"].like(Kov::String("%"))); },
         car + " WHERE (t.Make IS NULL OR t.Make LIKE '%') "},
        {"like a prefix", [](Selection& s) { s.where(s["Make"].like(Kov::String("B%"))); },
         car + " WHERE t.Make LIKE 'B%' "},
        {"a bool", [](Selection& s) { s.where(s["Electric"] == true); },
         car + " WHERE t.Electric = 1 "},
        {"a timestamp, in the form every language setting reads alike",
         [](Selection& s) { s.where(s["Built"] < Timestamp(2024, 2, 29, 13, 5, 9)); },
         car + " WHERE t.Built < '20240229 13:05:09' "},
        {"numbers", [](Selection& s) { s.where(s["Doors"] >= 3 && s["Price"] < 2.5); },
         car + " WHERE (t.Doors >= 3 AND t.Price < 2.5) "},
        {"tiny and huge doubles, exactly",
         [](Selection& s) { s.where(s["Price"] > 1e-07 && s["Price"] < 1e300); },
         car + " WHERE (t.Price > 1e-07 AND t.Price < 1e+300) "},
        {"a float, as the double it is",
         [](Selection& s) { s.where(s["Consumption"] == 0.1f); },
         car + " WHERE t.Consumption = 0.10000000149011612 "},
        {"a backslash before a line break is no line continuation",
         [](Selection& s) { s.where(s["Make"] == "C:\\\r\nD"); },
         car + " WHERE t.Make = ('C:\\' + CHAR(13) + CHAR(10) + 'D') "},
        {"a backslash elsewhere",
         [](Selection& s) { s.where(s["Make"].like(Kov::String("C:\\%"))); },
         car + " WHERE t.Make LIKE 'C:\\%' "},
        {"a one-link", [person](Selection& s) { s.where(s("Ownership", "Owner") == person); },
         car + " WHERE t.Owner_Ownership = 7 "},
        {"a many-to-many partner under OR",
         [garage](Selection& s) { s.where(s["Doors"] > 3 || s("Parking", "Garages") == garage); },
         car + " WHERE (t.Doors > 3 OR EXISTS (SELECT * FROM Parking a0 WHERE a0.Garages_Vehicle "
               "= t.KovObjectID AND a0.Vehicles_Garage = 50)) "},
        {"no partner in an inner selection",
         [this](Selection& s) {
             Selection people(model.myPersonClass);
             people.where(people["Name"] == "Ann");
             s.where(s("Ownership", "Owner") != people);
         },
         car + " WHERE NOT EXISTS (SELECT * FROM Person a0 WHERE a0.KovObjectID = "
               "t.Owner_Ownership AND a0.Name = 'Ann') "},
        {"sort orders",
         [](Selection& s) {
             s.orderBy(s["Make"], true);
             s.orderBy(s["Doors"], false);
         },
         car + " ORDER BY t.Make, t.Doors DESC "},
    };
    std::vector<std::string> sent;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        sent.push_back(selectFor(model.myCarClass, each.shape, model.myCarClass));
        EXPECT_EQ(sent.back(), each.sql);
    }
    // Over an abstract class each concrete class has its own SELECT.
    sent.push_back(selectFor(model.myVehicleClass,
                             [](Selection& s) { s.where(s["Make"] == "MAN"); },
                             model.myTruckClass));
    EXPECT_EQ(sent.back(),
              "SELECT t.KovObjectID, t.KovVersion, t.Make, t.Built, t.Owner_Ownership, t.Code, "
              "t.Remarks, t.Payload  FROM Truck t WHERE t.Make = 'MAN' ");
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, sent, true));
}

// Rows become objects: new ones are made and cached, cached ones are read
// again; the SELECT reaches the trace after it ran.
TEST_F(MsqlSelectionTest, RowsBecomeCachedObjects) {
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 1, "Audi"), carRow(42, 2, "BMW")}));
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    std::unique_ptr<Kov::DBDriverSelection> cars = cursor(model.myCarClass, opened);
    EXPECT_EQ(cars->value(), nullptr);
    ASSERT_TRUE(cars->next());
    auto* first = static_cast<Car*>(cars->value());
    EXPECT_EQ(first->getObjectID(), 41ul);
    EXPECT_EQ(std::string(first->myMake), "Audi");
    EXPECT_EQ(model.get(41), first);
    ASSERT_TRUE(cars->next());
    EXPECT_EQ(cars->value()->getVersion(), 2ul);
    EXPECT_FALSE(cars->next());
    EXPECT_EQ(cars->value(), nullptr);
    EXPECT_NE(trace.str().find(std::string(kCarColumns)), std::string::npos);

    // A second selection finds the cached object and reads its row again;
    // the class's listeners hear that its version moved.
    struct Recorder : Kov::Listener {
        void instanceChanged(const Kov::InstanceEvent& anEvent) override {
            changed.push_back(anEvent.getInstance());
        }
        std::vector<Kov::Instance*> changed;
    } listener;
    model.myCarClass->addListener(&listener);
    odbc.clearAnswers();
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 5, "Audi A4")}), true);
    std::unique_ptr<Kov::DBDriverSelection> again = cursor(model.myCarClass, opened);
    ASSERT_TRUE(again->next());
    EXPECT_EQ(again->value(), first);
    EXPECT_EQ(std::string(first->myMake), "Audi A4");
    EXPECT_EQ(first->getVersion(), 5ul);
    EXPECT_EQ(listener.changed, (std::vector<Kov::Instance*>{first}));

    // An object of the running transaction keeps its own values, its
    // one-link included; its row is read past, so the next row is in step.
    first->setInTransaction(true);
    Row theirs = carRow(41, 9, "Theirs");
    theirs[4] = 99LL;
    odbc.answer("FROM Car t", scripted::rows({theirs, carRow(44, 1, "Next")}), true);
    std::unique_ptr<Kov::DBDriverSelection> inTransaction = cursor(model.myCarClass, opened);
    ASSERT_TRUE(inTransaction->next());
    EXPECT_EQ(std::string(first->myMake), "Audi A4");
    EXPECT_EQ(first->getVersion(), 5ul);
    EXPECT_EQ(first->myOwner.getObjectID(), 0ul);
    ASSERT_TRUE(inTransaction->next());
    EXPECT_EQ(inTransaction->value()->getObjectID(), 44ul);
    EXPECT_EQ(std::string(static_cast<Car*>(inTransaction->value())->myMake), "Next");
    EXPECT_EQ(listener.changed.size(), 1u);
    first->setInTransaction(false);
    model.myCarClass->removeListener(&listener);
}

// The main connection carries one cursor; each further cursor gets a
// connection of its own, in autocommit mode, given back (closed) when its
// last row is read.
TEST_F(MsqlSelectionTest, CursorsBeyondTheFirstHaveConnectionsOfTheirOwn) {
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 1, "A"), carRow(42, 1, "B")}));
    odbc.answer("FROM Truck t", scripted::rows({Row{43LL, 1LL, std::string("MAN"),
                                                    std::string("2020-01-01 00:00:00"), 0LL,
                                                    Null{}, Null{}, 7.5}}));
    Selection vehicles(model.myVehicleClass);
    Opened opened = define(vehicles);
    std::unique_ptr<Kov::DBDriverSelection> cars = cursor(model.myCarClass, opened);
    std::unique_ptr<Kov::DBDriverSelection> trucks = cursor(model.myTruckClass, opened);
    EXPECT_EQ(odbc.liveConnections(), 3);
    EXPECT_TRUE(odbc.autoCommitOf(3));
    EXPECT_EQ(odbc.statementTexts(1).size(), 1u);
    EXPECT_EQ(odbc.statementTexts(3).size(), 1u);
    ASSERT_TRUE(trucks->next());
    EXPECT_EQ(odbc.liveConnections(), 2) << "its last row read, the connection is closed";
    ASSERT_TRUE(cars->next());
    ASSERT_TRUE(cars->next());
    // The main connection is free again: the next cursor runs on it.
    std::unique_ptr<Kov::DBDriverSelection> more = cursor(model.myCarClass, opened);
    EXPECT_EQ(odbc.liveConnections(), 2);
    EXPECT_EQ(odbc.statementTexts(1).size(), 2u);
    more.reset();
    cars.reset();
    trucks.reset();
    EXPECT_EQ(odbc.liveStatements(), 0);
}

// An empty cursor keeps its connection until it is deleted.
TEST_F(MsqlSelectionTest, AnEmptyCursorGivesItsConnectionBackWhenDeleted) {
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 1, "A")}), true);
    odbc.answer("FROM Car t", scripted::rows({}));
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    std::unique_ptr<Kov::DBDriverSelection> busy = cursor(model.myCarClass, opened);
    std::unique_ptr<Kov::DBDriverSelection> empty = cursor(model.myCarClass, opened);
    EXPECT_FALSE(empty->next());
    EXPECT_EQ(odbc.liveConnections(), 3);
    empty.reset();
    EXPECT_EQ(odbc.liveConnections(), 2);
}

// A cursor whose opening or reading fails raises SELFAIL and gives back
// its statement and its connection: nothing is left allocated, and the
// main connection is free for the next cursor.
TEST_F(MsqlSelectionTest, AFailingCursorGivesBackWhatItHeld) {
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 1, "A")}), true);
    std::unique_ptr<Kov::DBDriverSelection> holder = cursor(model.myCarClass, opened);

    struct Case {
        const char* label;
        std::function<void()> script;
        bool failsOnOpen;
    };
    const std::vector<Case> cases = {
        {"the SELECT is refused",
         [this] { odbc.answer("FROM Car t", scripted::failure("42S22", "Invalid column"), true); },
         true},
        {"the connection is refused",
         [this] { odbc.failNextConnect("08001", "Unable to connect"); }, true},
        {"a row cannot be read",
         [this] { odbc.answer("FROM Car t", scripted::rows({Row{41LL, 1LL}}), true); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        each.script();
        std::string text;
        std::unique_ptr<Kov::DBDriverSelection> failing;
        try {
            failing = cursor(model.myCarClass, opened);
            EXPECT_FALSE(each.failsOnOpen);
            failing->next();
            ADD_FAILURE() << "no failure";
        } catch (const Kov::Exception& failure) {
            text = failure.asString();
        }
        EXPECT_EQ(text.rfind("ERROR IN Selection::next [SELFAIL] ", 0), 0u) << text;
        EXPECT_EQ(odbc.liveConnections(), 2) << "the cursor's own connection is closed";
        failing.reset();
        EXPECT_EQ(odbc.liveStatements(), 1) << "only the holding cursor's statement is open";
    }
    // The refused SELECT and its error reached the trace.
    EXPECT_NE(trace.str().find("[SELFAIL]"), std::string::npos);

    // On the main connection: a failure leaves it free.
    holder.reset();
    odbc.answer("FROM Car t", scripted::failure("42S22", "Invalid column"), true);
    EXPECT_THROW(cursor(model.myCarClass, opened), Kov::Exception);
    odbc.answer("FROM Car t", scripted::rows({}), true);
    odbc.clearEvents();
    std::unique_ptr<Kov::DBDriverSelection> next = cursor(model.myCarClass, opened);
    EXPECT_EQ(odbc.statementTexts(1).size(), 1u) << "runs on the main connection again";
    next.reset();
    EXPECT_EQ(odbc.liveStatements(), 0);
}

// Should an installed handler return from the SELFAIL of a row that cannot
// be read (one cut short) or that is refused as damage (its id cached for a
// Person), the cursor is at its end: it hands out no object for the row
// (neither the one before nor a half-read one) and no later row, and has
// given back its statement and its connection.
TEST_F(MsqlSelectionTest, AFailedCursorIsAtItsEndAlsoWhenTheHandlerReturns) {
    Kov::Pointer<Kov::Instance> person(model.myPersonClass->getDummy());
    person->setObjectID(61);
    model.set(person.getInstance());
    struct Case {
        const char* label;
        Row failing;
        std::vector<std::string> codes;
    };
    const std::vector<Case> cases = {
        {"a row cut short", Row{42LL, 1LL}, {"ODBCLib", "SELFAIL"}},
        {"a row under a Person's id", carRow(61, 1, "Forged"), {"SELFAIL"}},
    };
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 1, "A")}), true);
    std::unique_ptr<Kov::DBDriverSelection> holder = cursor(model.myCarClass, opened);
    const int connections = odbc.liveConnections();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        odbc.answer("FROM Car t",
                    scripted::rows({carRow(40, 1, "Before"), each.failing, carRow(43, 1, "After")}),
                    true);
        kovtest::RaisedLog log(true);
        std::unique_ptr<Kov::DBDriverSelection> cars = cursor(model.myCarClass, opened);
        ASSERT_TRUE(cars->next());
        EXPECT_EQ(cars->value()->getObjectID(), 40ul);
        EXPECT_FALSE(cars->next());
        EXPECT_EQ(cars->value(), nullptr);
        EXPECT_FALSE(cars->next()) << "the cursor is at its end";
        EXPECT_EQ(model.get(43), nullptr);
        EXPECT_EQ(log.codes(), each.codes);
        EXPECT_EQ(odbc.liveConnections(), connections) << "its own connection is closed";
        EXPECT_EQ(odbc.liveStatements(), 1) << "only the holding cursor's statement is open";
    }
}

// A row that cannot be read whole (cut short after its version, make,
// build date and owner) leaves the cached object exactly as it was,
// whether a cursor or a refresh read it: holding the row's version with
// some of its own older values, its next commit would pass the version
// check and write those values over what another program stored.
TEST_F(MsqlSelectionTest, ARowReadOnlyInPartLeavesTheCachedObjectAsItWas) {
    const Row cutShort{42LL, 5LL, std::string("Theirs"), std::string("2021-06-01 00:00:00"), 9LL};
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    struct Case {
        const char* label;
        std::function<void(Car*)> read;
    };
    const std::vector<Case> cases = {
        {"a cursor",
         [&](Car*) {
             odbc.answer("FROM Car t", scripted::rows({cutShort}), true);
             std::unique_ptr<Kov::DBDriverSelection> cars = cursor(model.myCarClass, opened);
             EXPECT_THROW(cars->next(), Kov::Exception);
             EXPECT_EQ(cars->value(), nullptr);
         }},
        {"a refresh",
         [&](Car* aCar) {
             odbc.answer("_refresh(", scripted::rows({cutShort}), true);
             EXPECT_FALSE(driver->refresh(aCar));
             EXPECT_EQ(driver->getStatus(), 0) << "neither changed nor gone";
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Held before it enters the cache: the insertion may collect.
        Kov::Pointer<Car> car(static_cast<Car*>(model.myCarClass->getDummy()));
        car->setObjectID(42);
        car->nextVersion();
        car->myMake = "Mine";
        car->myBuilt = Timestamp(2020, 1, 1, 0, 0, 0);
        car->myOwner.setObjectID(7);
        car->myDoors = 3;
        model.set(car.getInstance());
        each.read(static_cast<Car*>(car.getInstance()));
        EXPECT_EQ(car->getVersion(), 1ul);
        EXPECT_EQ(std::string(car->myMake), "Mine");
        EXPECT_TRUE(car->myBuilt == Timestamp(2020, 1, 1, 0, 0, 0));
        EXPECT_EQ(car->myOwner.getObjectID(), 7ul);
        EXPECT_EQ(car->myDoors, 3);
        EXPECT_EQ(model.get(42), car.getInstance());
        car = nullptr;
        model.garbageCollect();
    }
}

// Ids are unique in a store: a row whose id the cache holds for an object
// of another class (an unrelated class, or a sibling under the same base)
// is damage.  The cursor refuses it naming the id and both classes, hands
// out nothing and leaves the cached object as it was, and gives its
// statement and connection back.
TEST_F(MsqlSelectionTest, ARowWhoseIdAnotherClassHoldsIsRefusedAsDamage) {
    struct Case {
        const char* label;
        Kov::Class* holderClass;
        unsigned long id;
        const char* holderName;
    };
    const std::vector<Case> cases = {
        {"an unrelated class", model.myPersonClass, 61, "Person"},
        {"a sibling class", model.myTruckClass, 62, "Truck"},
    };
    Selection selection(model.myCarClass);
    Opened opened = define(selection);
    const int connections = odbc.liveConnections();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Held before it enters the cache: the insertion may collect.
        Kov::Pointer<Kov::Instance> holder(each.holderClass->getDummy());
        holder->setObjectID(each.id);
        model.set(holder.getInstance());
        const unsigned long version = holder->getVersion();
        odbc.clearAnswers();
        odbc.answer("FROM Car t", scripted::rows({carRow(static_cast<long long>(each.id), 7,
                                                         "Forged"),
                                                  carRow(70, 1, "Next")}),
                    true);
        std::unique_ptr<Kov::DBDriverSelection> cars = cursor(model.myCarClass, opened);
        std::string text;
        try {
            cars->next();
            ADD_FAILURE() << "no refusal";
        } catch (const Kov::Exception& refusal) {
            text = refusal.asString();
        }
        EXPECT_EQ(text, "ERROR IN Selection::next [SELFAIL] MSSQLSERVER DRIVER: The store is "
                        "damaged: the object id " +
                            std::to_string(each.id) + " is held by the classes Car and " +
                            each.holderName + "; the selection of Car is refused");
        EXPECT_EQ(cars->value(), nullptr);
        EXPECT_EQ(model.get(each.id), holder.getInstance());
        EXPECT_EQ(holder->getVersion(), version) << "the row was not read into it";
        EXPECT_EQ(model.get(70), nullptr) << "the cursor is at its end";
        cars.reset();
        EXPECT_EQ(odbc.liveStatements(), 0);
        EXPECT_EQ(odbc.liveConnections(), connections);
    }
}

}  // namespace
}  // namespace msqltest
