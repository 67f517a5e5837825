// The SQL Server driver's object and link operations, object ids and
// transactions on the scripted ODBC driver: the calls with their bound
// values (a golden file, each text parsed by the T-SQL grammar), and what
// each answer of the procedures makes of the operation.
#include "MsqlTestSupport.h"

#include "tests/sqlgrammar/SqlGrammar.h"
#include "tests/support/DrivenModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace msqltest {
namespace {

const char* const kChanged =
    "MSSQLSERVER DRIVER: Someone else has changed or removed this object since you have read "
    "it. The transaction will be aborted";
const char* const kRestricted =
    "MSSQLSERVER DRIVER: There are still associated objects stored, that restrict the removal "
    "of this object. The transaction will be aborted";
const char* const kNoData = "MSSQLSERVER DRIVER: Fatal Error: Stored procedure does not return data??";

class MsqlObjectsTest : public MsqlTest {
protected:
    void SetUp() override { openExisting(); }

    std::string lastError() { return std::string(driver->getErrorMessage()); }
};

// A transaction's worth of work, as the engine replays it at commit.
TEST_F(MsqlObjectsTest, CallsCarryEveryValueInReportOrder) {
    odbc.answer("_update(", scripted::rowCount(1));
    odbc.answer("_delete(", scripted::rows({Row{1LL}}));
    odbc.answer("_lock(", scripted::rows({Row{40LL}}));
    odbc.answer("_check(", scripted::rows({Row{50LL}}));
    odbc.answer("DELETE FROM Parking", scripted::rowCount(1));
    odbc.answer("UPDATE Car SET", scripted::rowCount(1));
    Car* car = filledCar(41);
    Car* second = newCar(42);
    Garage* garage = newGarage(50);
    Person* owner = newPerson(7, 3);
    ASSERT_TRUE(driver->add(car));
    ASSERT_TRUE(driver->add(second));
    car->nextVersion();
    car->myPlate = "new";
    ASSERT_TRUE(driver->update(car));
    ASSERT_TRUE(driver->lock(newTruck(40)));
    // Many to many: the car was inserted in this transaction, the garage
    // is checked first.
    ASSERT_TRUE(driver->add(garage, "Vehicles", car, "Garages", model.getAssociation("Parking"),
                            false));
    ASSERT_TRUE(driver->remove(car, "Garages", garage, "Vehicles",
                               model.getAssociation("Parking"), false));
    // A one-link: the partner is checked once; the holder is updated with
    // its new partner unless a later action of the transaction writes it.
    second->myOwner.setObjectID(7);
    ASSERT_TRUE(driver->add(second, "Owner", owner, "Vehicles", model.getAssociation("Ownership"),
                            true));
    second->nextVersion();
    ASSERT_TRUE(driver->add(second, "Owner", owner, "Vehicles", model.getAssociation("Ownership"),
                            false));
    car->nextVersion();
    ASSERT_TRUE(driver->remove(car));
    ASSERT_TRUE(driver->commit());
    EXPECT_TRUE(matchesGolden("object-calls.sql", odbc.transcript(1)));
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));
    EXPECT_EQ(odbc.liveStatements(), 0);
}

// A new object whose id a stored one holds (a store whose id counter went
// back) is refused, naming the object kept, with the text every store
// gives, and its insert is not sent.  A class of the model that has no
// table (its upgrade never made one) holds no object: the query is asked
// again without it.
TEST_F(MsqlObjectsTest, ANewObjectWhoseIDAStoredObjectHoldsIsRefused) {
    const auto sent = [&](const std::string& aPart) {
        std::vector<std::string> found;
        for (const std::string& statement : odbc.statements(1)) {
            if (statement.find(aPart) != std::string::npos) found.push_back(statement);
        }
        return found;
    };
    odbc.answer("SELECT 'Car' FROM Car WHERE KovObjectID", scripted::rows({Row{std::string("Truck")}}),
                true);
    EXPECT_FALSE(driver->add(newCar(41)));
    EXPECT_EQ(lastError(),
              "MSSQLSERVER DRIVER: the object id 41 of a new Car is taken: the store holds a Truck "
              "41 already, which is kept; the transaction will be aborted");
    EXPECT_TRUE(sent("Car_insert").empty());

    odbc.clearEvents();
    odbc.answer("UNION ALL SELECT 'Garage' FROM Garage",
                scripted::failure("42S02", "Invalid object name 'Garage'"));
    odbc.answer("=select distinct 1 from Garage", scripted::failure("42S02", "Invalid object name"));
    EXPECT_TRUE(driver->add(newCar(42))) << lastError();
    const std::vector<std::string> queries = sent("SELECT 'Car' FROM Car");
    ASSERT_EQ(queries.size(), 2u) << lines(odbc.statements(1));
    EXPECT_EQ(queries[1],
              "SELECT 'Car' FROM Car WHERE KovObjectID = ? UNION ALL SELECT 'Person' FROM Person "
              "WHERE KovObjectID = ? UNION ALL SELECT 'Truck' FROM Truck WHERE KovObjectID = ? <- "
              "42, 42, 42");
    EXPECT_EQ(sent("Car_insert").size(), 1u);

    // A table the query found missing is there when asked, and missing again
    // when queried: the tables changed meanwhile, and nothing tells whether
    // the id is held.
    odbc.clearEvents();
    odbc.clearAnswers();
    odbc.answer("UNION ALL SELECT 'Garage' FROM Garage",
                scripted::failure("42S02", "Invalid object name 'Garage'"));
    EXPECT_FALSE(driver->add(newCar(43)));
    EXPECT_EQ(lastError(),
              "MSSQLSERVER DRIVER: the store's tables changed while the holder of the object id "
              "43 of a new Car was looked for; the transaction will be aborted");
    EXPECT_EQ(sent("SELECT 'Car' FROM Car").size(), 2u) << lines(odbc.statements(1));
    EXPECT_TRUE(sent("Car_insert").empty());
    EXPECT_EQ(odbc.liveStatements(), 0);
}

TEST_F(MsqlObjectsTest, UpdateAndLockAnswerTheVersionCheck) {
    odbc.answer("_update(", scripted::rowCount(0));
    Car* car = newCar(41, 2);
    EXPECT_FALSE(driver->update(car));
    EXPECT_EQ(lastError(), kChanged);
    odbc.answer("_lock(", scripted::rows({}));
    EXPECT_FALSE(driver->lock(car));
    EXPECT_EQ(lastError(), kChanged);
    EXPECT_EQ(driver->getStatus(), 0);
}

TEST_F(MsqlObjectsTest, RemoveReadsTheProceduresAnswer) {
    struct Case {
        const char* label;
        scripted::Answer answer;
        bool result;
        const char* error;
        int status;
    };
    const Case cases[] = {
        {"deleted", scripted::rows({Row{1LL}}), true, "", 0},
        {"still pointed to", scripted::rows({Row{3LL}}), false, kRestricted, 3},
        {"changed or gone", scripted::rows({Row{0LL}}), false, kChanged, 0},
        {"no answer", scripted::rows({}), false, kNoData, 0},
        {"an answer it never gives: no success",
         scripted::rows({Row{2LL}}), false,
         "MSSQLSERVER DRIVER: Fatal Error: Stored procedure returned an unknown result", 0},
        {"refused by the server", scripted::failure("40001", "Deadlock victim"), false,
         "Deadlock victim\n", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        odbc.clearAnswers();
        odbc.answer("_delete(", each.answer);
        driver->getStatus() = 0;
        odbc.clearEvents();
        Car* car = newCar(41, 2);
        EXPECT_EQ(driver->remove(car), each.result);
        if (!each.result) {
            EXPECT_EQ(lastError(), each.error);
        }
        EXPECT_EQ(driver->getStatus(), each.status);
        std::vector<std::string> sent{"{ CALL Car_delete(?,?) } <- 41, 2"};
        // A deletion looks for links left of the car: none here.
        if (each.result) sent.push_back("SELECT Vehicles_Garage FROM Parking WHERE Garages_Vehicle = 41");
        EXPECT_EQ(odbc.statements(), sent);
    }
    EXPECT_EQ(odbc.liveStatements(), 0);
}

// The row is read in every case; a newer one (another program changed the
// object) and none (it is gone) answer false, so that the engine tells the
// listeners.
TEST_F(MsqlObjectsTest, RefreshReadsTheRowAndTellsWhatItFound) {
    const Row newer{41LL, 3LL, std::string("Newer"), std::string("2020-01-02 03:04:05"), 9LL, 3LL,
                    2LL, 10LL, 0LL, 0LL, 2.5, 3.5, Null{}, Null{}, std::string("P")};
    Row same = newer;
    same[1] = 2LL;
    same[2] = std::string("Same");
    Row older = newer;
    older[1] = 1LL;
    older[2] = std::string("Older");
    struct Case {
        const char* label;
        scripted::Answer answer;
        bool unchanged;
        int status;
        const char* make;
        bool removed;
    };
    const Case cases[] = {
        {"a newer row: changed", scripted::rows({newer}), false, 1, "Newer", false},
        {"the same version", scripted::rows({same}), true, 1, "Same", false},
        {"an older row: read all the same", scripted::rows({older}), true, 0, "Older", false},
        {"no row: gone", scripted::rows({}), false, 2, "O'Brien", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        odbc.clearAnswers();
        odbc.answer("_refresh(", each.answer);
        Car* car = filledCar(41);
        car->nextVersion();
        EXPECT_EQ(driver->refresh(car), each.unchanged);
        EXPECT_EQ(driver->getStatus(), each.status);
        EXPECT_EQ(std::string(car->myMake), each.make);
        EXPECT_EQ(car->getObjectID(), 41ul);
        EXPECT_EQ(car->isRemoved(), each.removed);
    }
}

// A link to an object someone else removed fails before any row is
// written; an object the transaction already wrote is not checked again,
// until the transaction ends.
TEST_F(MsqlObjectsTest, NewLinksCheckTheirPartnersOncePerTransaction) {
    Kov::Association* parking = model.getAssociation("Parking");
    Car* car = newCar(41);
    Garage* garage = newGarage(50);
    odbc.answer("_check(", scripted::rows({}), true);
    EXPECT_FALSE(driver->add(garage, "Vehicles", car, "Garages", parking, false));
    EXPECT_EQ(lastError(), "MSSQLSERVER DRIVER: Someone else has removed Garage 50 since you "
                           "have read it, so the link Parking of Garage 50 (Vehicles) and Car 41 "
                           "(Garages) can not be made. The transaction will be aborted");
    EXPECT_EQ(driver->getStatus(), 1);
    EXPECT_EQ(odbc.statements(), (std::vector<std::string>{"{ CALL Garage_check(?) } <- 50"}));

    odbc.clearEvents();
    odbc.answer("_check(", scripted::rows({Row{1LL}}));
    ASSERT_TRUE(driver->add(car));
    ASSERT_TRUE(driver->add(garage, "Vehicles", car, "Garages", parking, false));
    ASSERT_TRUE(driver->add(garage, "Vehicles", newCar(42), "Garages", parking, false));
    std::vector<std::string> checks;
    for (const std::string& s : odbc.statements()) {
        if (s.find("_check") != std::string::npos) checks.push_back(s);
    }
    EXPECT_EQ(checks, (std::vector<std::string>{"{ CALL Garage_check(?) } <- 50",
                                                "{ CALL Car_check(?) } <- 42"}));
    ASSERT_TRUE(driver->commit());
    odbc.clearEvents();
    ASSERT_TRUE(driver->add(garage, "Vehicles", newCar(43), "Garages", parking, false));
    EXPECT_EQ(odbc.statements().size(), 4u) << "two checks, the row looked for and inserted\n"
                                             << lines(odbc.statements());
}

// A one-to-one link writes both rows in the transaction, each column with
// a statement of its own that compares it with what the transaction read
// (no partner to link, the other object to unlink): the holder's, which
// checks and steps the holder's version too, unless the holder's own action
// in the commit writes its row (and its version), and the partner's, which
// steps the partner's version.  The engine steps the versions in memory,
// the driver never.
TEST_F(MsqlObjectsTest, AOneToOneLinkWritesBothRows) {
    Kov::Association* marriage = model.getAssociation("Marriage");
    odbc.answer("_check(", scripted::rows({Row{1LL}}));
    odbc.answer("UPDATE Person SET", scripted::rowCount(1));
    Person* husband = newPerson(60, 2);
    Person* wife = newPerson(61, 3);
    auto write = [](const char* aColumn, const char* aValue, const char* anID,
                    const char* anExpected, const char* aVersion) {
        std::string text = std::string("UPDATE Person SET ") + aColumn + " = " + aValue +
                           ", KovVersion = KovVersion + 1 WHERE KovObjectID = " + anID + " AND " +
                           aColumn + " = " + anExpected;
        return *aVersion ? text + " AND KovVersion = " + aVersion : text;
    };
    auto column = [](const char* aValue, const char* anExpected) {
        return std::string("UPDATE Person SET Husband_Marriage = ") + aValue +
               " WHERE KovObjectID = 60 AND Husband_Marriage = " + anExpected;
    };
    // The engine steps the version of each record the link changes first.
    auto asTheEngine = [&](bool aLink, bool aWritten) {
        if (!aWritten) husband->nextVersion();
        wife->nextVersion();
        return aLink ? driver->add(husband, "Husband", wife, "Wife", marriage, aWritten)
                     : driver->remove(husband, "Husband", wife, "Wife", marriage, aWritten);
    };
    ASSERT_TRUE(asTheEngine(true, false)) << lastError();
    ASSERT_TRUE(asTheEngine(false, false)) << lastError();
    ASSERT_TRUE(driver->commit());
    ASSERT_TRUE(asTheEngine(true, true)) << lastError();
    ASSERT_TRUE(asTheEngine(false, true)) << lastError();
    EXPECT_EQ(odbc.statementTexts(),
              (std::vector<std::string>{"{ CALL Person_check(?) }",
                                        write("Husband_Marriage", "61", "60", "0", "2"),
                                        write("Wife_Marriage", "60", "61", "0", ""),
                                        write("Husband_Marriage", "0", "60", "61", "3"),
                                        write("Wife_Marriage", "0", "61", "60", ""),
                                        "{ CALL Person_check(?) }", column("61", "0"),
                                        write("Wife_Marriage", "60", "61", "0", ""),
                                        column("0", "61"),
                                        write("Wife_Marriage", "0", "61", "60", "")}));
    EXPECT_EQ(wife->getVersion(), 7u) << "the engine's four steps, none of the driver's";
    EXPECT_EQ(husband->getVersion(), 4u);
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, odbc.statementTexts(), true));

    // A one-to-many link keeps its column in the holder's row alone.
    odbc.clearEvents();
    odbc.answer("UPDATE Car SET", scripted::rowCount(1));
    Car* car = newCar(62, 2);
    car->nextVersion();
    ASSERT_TRUE(driver->add(car, "Owner", newPerson(63), "Vehicles",
                            model.getAssociation("Ownership"), false));
    EXPECT_EQ(odbc.statementTexts(),
              (std::vector<std::string>{
                  "{ CALL Person_check(?) }",
                  "UPDATE Car SET Owner_Ownership = 63, KovVersion = KovVersion + 1 WHERE "
                  "KovObjectID = 62 AND Owner_Ownership = 0 AND KovVersion = 2"}));
}

// The store referees each link and removal at commit against its rows as
// they are then, not as the program read them: another program has linked,
// unlinked or removed the objects since.  A link, made or taken back
// alike, first holds the objects whose rows its own statements do not
// compare (a one-link's partner, both ends of a link table row); the
// statements carry the other checks in their conditions (the row count, or
// the row found, tells), and the first that fails refuses the operation
// naming the objects and the link, so that the engine rolls the whole
// commit back.  The rows' answers stand for what the other program
// committed.
TEST_F(MsqlObjectsTest, EachLinkAndRemovalIsRefereedAgainstTheRowsAtCommit) {
    Kov::Association* ownership = model.getAssociation("Ownership");
    Kov::Association* marriage = model.getAssociation("Marriage");
    Kov::Association* parking = model.getAssociation("Parking");
    struct Scene {
        Car* car;
        Person* owner;
        Person* husband;
        Person* wife;
        Garage* garage;
    };
    const std::string made = " can not be made. The transaction will be aborted";
    const std::string takenBack = " can not be taken back. The transaction will be aborted";
    const std::string ownedCar = "the link Ownership of Car 41 (Owner) and Person 7 (Vehicles)";
    const std::string marriedPair = "the link Marriage of Person 60 (Husband) and Person 61 (Wife)";
    const std::string parkedCar = "the link Parking of Garage 50 (Vehicles) and Car 41 (Garages)";
    const std::string linkedSince =
        " since you have read it, so it can not be removed; refresh it and try again. The "
        "transaction will be aborted";
    const std::string pairWrite =
        ", KovVersion = KovVersion + 1 WHERE KovObjectID = 61 AND Wife_Marriage = ";
    // The holders' columns, at the versions the program read (the engine
    // stepped one past them).
    auto carWrite = [](const std::string& aSet, const std::string& anExpected) {
        return "UPDATE Car SET Owner_Ownership = " + aSet +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 41 AND Owner_Ownership = " +
               anExpected + " AND KovVersion = 2";
    };
    auto husbandWrite = [](const std::string& aSet, const std::string& anExpected) {
        return "UPDATE Person SET Husband_Marriage = " + aSet +
               ", KovVersion = KovVersion + 1 WHERE KovObjectID = 60 AND Husband_Marriage = " +
               anExpected + " AND KovVersion = 2";
    };
    // Before an insert: which stored object holds the id, if any.
    const std::string idProbe =
        "SELECT 'Car' FROM Car WHERE KovObjectID = ? UNION ALL SELECT 'Garage' FROM Garage WHERE "
        "KovObjectID = ? UNION ALL SELECT 'Person' FROM Person WHERE KovObjectID = ? UNION ALL "
        "SELECT 'Truck' FROM Truck WHERE KovObjectID = ?";
    const std::vector<std::string> searchesOfAPerson = {
        "SELECT KovObjectID FROM Car WHERE Owner_Ownership = 7",
        "SELECT KovObjectID FROM Truck WHERE Owner_Ownership = 7",
        "SELECT KovObjectID FROM Person WHERE Mentor_Mentoring = 7"};
    auto plus = [](std::vector<std::string> aFirst, const std::vector<std::string>& aRest) {
        aFirst.insert(aFirst.end(), aRest.begin(), aRest.end());
        return aFirst;
    };
    const struct {
        const char* what;
        std::vector<std::pair<std::string, scripted::Answer>> rows;
        std::function<bool(Scene&)> commit;
        int status;
        std::string refusal;
        std::vector<std::string> sent;
    } cases[] = {
        {"a link to a partner another program removed",
         {{"_check(", scripted::rows({})}},
         [&](Scene& s) {
             s.car->nextVersion();
             return driver->add(s.car, "Owner", s.owner, "Vehicles", ownership, false);
         },
         1, "Someone else has removed Person 7 since you have read it, so " + ownedCar + made,
         {"Person_check"}},
        {"a link of a holder another program linked elsewhere",
         {{"UPDATE Car SET", scripted::rowCount(0)}},
         [&](Scene& s) {
             s.car->nextVersion();
             return driver->add(s.car, "Owner", s.owner, "Vehicles", ownership, false);
         },
         1,
         "Someone else has changed or removed Car 41 since you have read it, so " + ownedCar +
             made,
         {"Person_check", carWrite("7", "0")}},
        {"a one-to-one link to a partner another program linked elsewhere",
         {{"UPDATE Person SET Wife_Marriage", scripted::rowCount(0)}},
         [&](Scene& s) {
             s.husband->nextVersion();
             s.wife->nextVersion();
             return driver->add(s.husband, "Husband", s.wife, "Wife", marriage, false);
         },
         1,
         "Someone else has changed or removed Person 61 since you have read it, so " +
             marriedPair + made,
         {"Person_check", husbandWrite("61", "0"),
          "UPDATE Person SET Wife_Marriage = 60" + pairWrite + "0"}},
        {"a one-to-one unlink of a partner another program linked elsewhere",
         {{"UPDATE Person SET Wife_Marriage", scripted::rowCount(0)}},
         [&](Scene& s) {
             s.husband->nextVersion();
             s.wife->nextVersion();
             return driver->remove(s.husband, "Husband", s.wife, "Wife", marriage, false);
         },
         1,
         "Someone else has changed or removed Person 61 since you have read it, so " +
             marriedPair + takenBack,
         {"Person_check", husbandWrite("0", "61"),
          "UPDATE Person SET Wife_Marriage = 0" + pairWrite + "60"}},
        {"a one-link taken back from a partner another program removed",
         {{"Person_check(", scripted::rows({})}},
         [&](Scene& s) {
             s.car->nextVersion();
             return driver->remove(s.car, "Owner", s.owner, "Vehicles", ownership, false);
         },
         1, "Someone else has removed Person 7 since you have read it, so " + ownedCar + takenBack,
         {"Person_check"}},
        {"a link table row taken back from a holder another program removed",
         {{"Garage_check(", scripted::rows({})}},
         [&](Scene& s) {
             return driver->remove(s.garage, "Vehicles", s.car, "Garages", parking, false);
         },
         1, "Someone else has removed Garage 50 since you have read it, so " + parkedCar + takenBack,
         {"Garage_check"}},
        {"a link table row taken back from a partner another program removed",
         {{"Car_check(", scripted::rows({})}},
         [&](Scene& s) {
             return driver->remove(s.garage, "Vehicles", s.car, "Garages", parking, false);
         },
         1, "Someone else has removed Car 41 since you have read it, so " + parkedCar + takenBack,
         {"Garage_check", "Car_check"}},
        {"a link table row another program made since",
         {{"SELECT Vehicles_Garage FROM Parking", scripted::rows({Row{50LL}})}},
         [&](Scene& s) {
             return driver->add(s.garage, "Vehicles", s.car, "Garages", parking, false);
         },
         1, "Someone else has made " + parkedCar + " since you have read its objects. The "
            "transaction will be aborted",
         {"Garage_check", "Car_check",
          "SELECT Vehicles_Garage FROM Parking WHERE Vehicles_Garage = 50 AND Garages_Vehicle = 41"}},
        {"a link table row another program took back since",
         {{"DELETE FROM Parking", scripted::rowCount(0)}},
         [&](Scene& s) {
             return driver->remove(s.garage, "Vehicles", s.car, "Garages", parking, false);
         },
         1, "Someone else has taken back " + parkedCar + " since you have read its objects. The "
            "transaction will be aborted",
         {"Garage_check", "Car_check",
          "DELETE FROM Parking WHERE Vehicles_Garage = 50 AND Garages_Vehicle = 41"}},
        {"a removal of a person another program gave a pupil since",
         {{"FROM Person WHERE Mentor_Mentoring", scripted::rows({Row{62LL}})}},
         [&](Scene& s) {
             s.owner->nextVersion();
             return driver->remove(s.owner);
         },
         1, "Someone else has linked Person 7 to Person 62 (Mentoring, its Pupils)" + linkedSince,
         plus({"Person_delete"}, searchesOfAPerson)},
        {"a removal of a person another program lent a truck since (restricting)",
         {{"FROM Truck WHERE Owner_Ownership", scripted::rows({Row{43LL}})}},
         [&](Scene& s) {
             s.owner->nextVersion();
             return driver->remove(s.owner);
         },
         3, std::string(kRestricted).substr(std::string("MSSQLSERVER DRIVER: ").size()),
         {"Person_delete", searchesOfAPerson[0], searchesOfAPerson[1]}},
        {"a removal of a car another program parked since",
         {{"SELECT Vehicles_Garage FROM Parking", scripted::rows({Row{50LL}})}},
         [&](Scene& s) {
             s.car->nextVersion();
             return driver->remove(s.car);
         },
         1, "Someone else has linked Car 41 to Garage 50 (Parking, its Garages)" + linkedSince,
         {"Car_delete", "SELECT Vehicles_Garage FROM Parking WHERE Garages_Vehicle = 41"}},
        {"a one-to-one link to a partner this commit inserted steps only its version", {},
         [&](Scene& s) {
             if (!driver->add(s.wife)) return false;
             s.husband->nextVersion();
             s.wife->nextVersion();
             return driver->add(s.husband, "Husband", s.wife, "Wife", marriage, false);
         },
         0, "",
         {idProbe, "Person_insert", husbandWrite("61", "0"),
          "UPDATE Person SET KovVersion = KovVersion + 1 WHERE KovObjectID = 61"}},
        {"an unlink writes the holder's column as the link says, whatever its member holds",
         {},
         [&](Scene& s) {
             s.car->myOwner.setObjectID(7);
             s.car->nextVersion();
             return driver->remove(s.car, "Owner", s.owner, "Vehicles", ownership, false);
         },
         0, "", {"Person_check", carWrite("0", "7")}},
        {"a link whose holder's own change writes its values sets the column, the version "
         "left to the change",
         {},
         [&](Scene& s) {
             s.car->nextVersion();
             return driver->add(s.car, "Owner", s.owner, "Vehicles", ownership, true) &&
                    driver->update(s.car);
         },
         0, "",
         {"Person_check",
          "UPDATE Car SET Owner_Ownership = 7 WHERE KovObjectID = 41 AND Owner_Ownership = 0",
          "Car_update"}},
        {"an inserted row whose member names another partner than the links left is set as "
         "they say before the commit",
         {},
         [&](Scene& s) {
             return driver->add(s.car) &&
                    driver->add(s.car, "Owner", s.owner, "Vehicles", ownership, true) &&
                    driver->commit();
         },
         0, "",
         {idProbe, "Car_insert", "Person_check",
          "UPDATE Car SET Owner_Ownership = 7 WHERE KovObjectID = 41"}},
        {"a link table row made twice in one commit is inserted once", {},
         [&](Scene& s) {
             return driver->add(s.garage, "Vehicles", s.car, "Garages", parking, false) &&
                    driver->add(s.garage, "Vehicles", s.car, "Garages", parking, false);
         },
         0, "",
         {"Garage_check", "Car_check",
          "SELECT Vehicles_Garage FROM Parking WHERE Vehicles_Garage = 50 AND Garages_Vehicle = 41",
          "INSERT INTO Parking(Vehicles_Garage, Garages_Vehicle) VALUES(50,41)"}},
    };
    // A procedure call by its name, any other statement whole.
    auto sent = [&] {
        std::vector<std::string> texts;
        for (const std::string& text : odbc.statementTexts()) {
            const bool call = text.rfind("{ CALL ", 0) == 0;
            texts.push_back(call ? text.substr(7, text.find('(') - 7) : text);
        }
        return texts;
    };
    std::vector<std::string> texts;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(driver->rollback());
        odbc.clearAnswers();
        odbc.clearEvents();
        for (const auto& [text, answer] : each.rows) odbc.answer(text, answer);
        // Otherwise the objects are there as the program read them, and no
        // link is left of an object removed.
        odbc.answer("_check(", scripted::rows({Row{1LL}}));
        odbc.answer("_update(", scripted::rowCount(1));
        odbc.answer("_delete(", scripted::rows({Row{1LL}}));
        odbc.answer("UPDATE Person SET", scripted::rowCount(1));
        odbc.answer("UPDATE Car SET", scripted::rowCount(1));
        odbc.answer("DELETE FROM Parking", scripted::rowCount(1));
        driver->getStatus() = 0;
        Scene scene{newCar(41, 2), newPerson(7, 3), newPerson(60, 2), newPerson(61, 3),
                    newGarage(50)};
        const bool refused = !each.refusal.empty();
        EXPECT_EQ(each.commit(scene), !refused) << lastError();
        if (refused) {
            EXPECT_EQ(lastError(), "MSSQLSERVER DRIVER: " + each.refusal);
            EXPECT_EQ(driver->getStatus(), each.status);
        }
        EXPECT_EQ(sent(), each.sent) << lines(odbc.statements());
        for (const std::string& text : odbc.statementTexts()) texts.push_back(text);
    }
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, texts, true));
}

// A commit that fails after the partner's write of a one-to-one link (its
// last step here) is rolled back whole, the partner's version step with it:
// the engine takes that step, as every step of a link.  A partner the
// rollback cannot read again keeps the version it was read at, so that its
// next write is checked against what was stored then; left stepped, it
// could pass the check against a version another program committed
// meanwhile and write over that program's change.
TEST_F(MsqlObjectsTest, AFailedCommitTakesBackThePartnersVersionStepOfALink) {
    odbc.answer("SELECT version FROM kovmodel", scripted::rows({Row{1LL}}));
    odbc.answer("kov_getobjectid", scripted::rows({Row{60LL}}), true);
    odbc.answer("kov_getobjectid", scripted::rows({Row{61LL}}), true);
    kovtest::DrivenModel<Fleet> fleet;
    fleet.openOn(driver.release());
    fleet.startTransaction();
    Pointer<Person> husband = static_cast<Person*>(fleet.myPersonClass->newInstance());
    Pointer<Person> wife = static_cast<Person*>(fleet.myPersonClass->newInstance());
    fleet.commit();
    const unsigned long husbandRead = husband->getVersion();
    const unsigned long wifeRead = wife->getVersion();

    odbc.answer("_check(", scripted::rows({Row{61LL}}));
    odbc.answer("UPDATE Person SET Husband_Marriage = 61", scripted::rowCount(1));
    odbc.answer("UPDATE Person SET Wife_Marriage = 60", scripted::rowCount(1));
    odbc.answer("_refresh(", scripted::failure("08S01", "Communication link failure"));
    odbc.setCommitsFail(true);
    fleet.startTransaction();
    husband->set(husband->myHusband, wife);
    try {
        fleet.commit();
        ADD_FAILURE() << "the commit went through";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
    }
    odbc.setCommitsFail(false);
    auto sent = [&](const std::string& aText) {
        const std::vector<std::string> texts = odbc.statementTexts();
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& aSent) {
            return aSent.find(aText) != std::string::npos;
        });
    };
    EXPECT_EQ(sent("UPDATE Person SET Wife_Marriage = 60"), 1) << lines(odbc.statements());
    EXPECT_EQ(sent("_refresh("), 2) << lines(odbc.statements());
    EXPECT_EQ(wife->getVersion(), wifeRead);
    EXPECT_EQ(husband->getVersion(), husbandRead);
    husband = nullptr;
    wife = nullptr;
    fleet.close();
}

// Link rows name the association's classes, whichever way round the
// objects come and whatever their subclasses.
TEST_F(MsqlObjectsTest, LinkRowsNameTheAssociationsClasses) {
    Kov::Association* parking = model.getAssociation("Parking");
    Truck* truck = newTruck(43);
    Garage* garage = newGarage(50);
    ASSERT_TRUE(driver->add(truck));
    ASSERT_TRUE(driver->add(garage));
    odbc.clearEvents();
    odbc.answer("DELETE FROM Parking", scripted::rowCount(1));
    ASSERT_TRUE(driver->add(truck, "Garages", garage, "Vehicles", parking, false));
    ASSERT_TRUE(driver->remove(garage, "Vehicles", truck, "Garages", parking, false));
    EXPECT_EQ(odbc.statements(),
              (std::vector<std::string>{
                  "SELECT Garages_Vehicle FROM Parking WHERE Garages_Vehicle = 43 AND "
                  "Vehicles_Garage = 50",
                  "INSERT INTO Parking(Garages_Vehicle, Vehicles_Garage) VALUES(43,50)",
                  "DELETE FROM Parking WHERE Vehicles_Garage = 50 AND Garages_Vehicle = 43"}));
}

// Ids come from their own autocommit connection: a rollback of the model's
// transaction gives none back.
TEST_F(MsqlObjectsTest, ObjectIDsComeFromTheirOwnConnection) {
    odbc.answer("kov_getobjectid", scripted::rows({Row{1LL}}), true);
    odbc.answer("kov_getobjectid", scripted::rows({Row{2LL}}), true);
    odbc.answer("kov_getobjectid", scripted::rows({}), true);
    EXPECT_EQ(driver->newObjectID(), 1ul);
    ASSERT_TRUE(driver->rollback());
    EXPECT_EQ(driver->newObjectID(), 2ul);
    EXPECT_EQ(driver->newObjectID(), 0ul) << "no row, no id";
    EXPECT_EQ(odbc.transcript(2), (std::vector<std::string>{"{ CALL kov_getobjectid }",
                                                            "{ CALL kov_getobjectid }",
                                                            "{ CALL kov_getobjectid }"}));
    EXPECT_EQ(odbc.transcript(1), (std::vector<std::string>{"ROLLBACK"}));
    // The id call is not the model's work: the trace does not show it.
    EXPECT_EQ(trace.str().find("kov_getobjectid }"), std::string::npos);
    odbc.answer("kov_getobjectid", scripted::failure("08S01", "Communication link failure"));
    EXPECT_THROW(driver->newObjectID(), Kov::Exception);
}

TEST_F(MsqlObjectsTest, FailuresOfTheConnectionKeepTheirMessage) {
    odbc.setCommitsFail(true);
    EXPECT_FALSE(driver->commit());
    EXPECT_EQ(lastError(), "Communication link failure\n");
    odbc.setCommitsFail(false);
    odbc.answer("_insert(", scripted::failure("23000", "Violation of PRIMARY KEY constraint"));
    EXPECT_FALSE(driver->add(newCar(41)));
    EXPECT_EQ(lastError(), "Violation of PRIMARY KEY constraint\n");
    EXPECT_TRUE(driver->close());
    EXPECT_TRUE(driver->close()) << "a second close finds nothing connected";
    EXPECT_EQ(odbc.liveConnections(), 0);
}

// Every statement of the main connection reaches the trace before it runs.
TEST_F(MsqlObjectsTest, StatementsAreTracedBeforeTheyRun) {
    odbc.answer("_insert(", scripted::failure("23000", "Duplicate"));
    EXPECT_FALSE(driver->add(newCar(41)));
    EXPECT_NE(trace.str().find("{ CALL Car_insert(?unsigned?, ?unsigned?, ?char[255]?"),
              std::string::npos)
        << trace.str();
}

}  // namespace
}  // namespace msqltest
