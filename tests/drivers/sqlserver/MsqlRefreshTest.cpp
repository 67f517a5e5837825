// The SQL Server driver under a model, on the scripted ODBC driver: an
// object read again whose row names another partner than its member holds
// takes the stored partner, the partner's end follows, and a link then
// made takes the partner from its stored holder.
#include "MsqlTestSupport.h"

#include "tests/support/DrivenModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace msqltest {
namespace {

// A Person row as the refresh procedure and the selections read it.
Row personRow(long long anID, long long aVersion, const char* aName, long long aHusband,
              long long aWife) {
    return Row{anID, aVersion, std::string(aName), 0LL, aHusband, aWife};
}

// A Car row with its owner's id.
Row carRow(long long anID, long long aVersion, long long anOwner) {
    return Row{anID,  aVersion, std::string("Make"), std::string("2020-01-01 00:00:00"),
               anOwner, 4LL, 5LL, 6LL, 7LL, 1LL, 1.5, 2.5, Null{}, Null{}, std::string("P")};
}

class MsqlRefreshTest : public MsqlTest {
protected:
    void SetUp() override {
        odbc.answer("SELECT version FROM kovmodel", scripted::rows({Row{1LL}}));
        openExisting();
        fleet.openOn(driver.release());
    }
    void TearDown() override { fleet.close(); }

    // The object whose id is aRow's first cell, read by a selection that
    // aRow answers.
    template <class T>
    T* read(Kov::Class* aClass, const char* aTable, Row aRow) {
        odbc.answer(std::string("FROM ") + aTable + " t WHERE", scripted::rows({aRow}), true);
        const unsigned long id = static_cast<unsigned long>(std::get<long long>(aRow[0]));
        return static_cast<T*>(fleet.getInstance(id, aClass));
    }

    kovtest::DrivenModel<Fleet> fleet;
};

// One to one, kept in both rows: Ann's row names Bob as her husband now,
// which another program stored.  Ann's member takes Bob; Bob, whose member
// still held no wife, is not read over: his member asks the store which
// person names him when it is next asked.  Cy then marries Ann: the link
// is taken from Bob first, in his row and in Ann's, each write conditional
// on what this program read (Bob's row on the version read before): Ann's
// column names Bob, then nobody.
TEST_F(MsqlRefreshTest, AOneToOneLinkReadAgainIsTakenFromItsStoredHolder) {
    Kov::Pointer<Person> ann = read<Person>(fleet.myPersonClass, "Person",
                                            personRow(61, 1, "Ann", 0, 0));
    Kov::Pointer<Person> bob = read<Person>(fleet.myPersonClass, "Person",
                                            personRow(60, 1, "Bob", 0, 0));
    Kov::Pointer<Person> cy = read<Person>(fleet.myPersonClass, "Person",
                                           personRow(62, 1, "Cy", 0, 0));
    for (Person* each : {(Person*)ann, (Person*)bob, (Person*)cy}) {
        each->get(each->myHusband);
        each->get(each->myWife);
    }
    odbc.clearEvents();
    odbc.answer("Person_refresh(", scripted::rows({personRow(61, 2, "Ann", 60, 0)}), true);
    ann->refresh();
    EXPECT_EQ(odbc.statements(),
              (std::vector<std::string>{"{ CALL Person_refresh(?) } <- 61"}));
    ann->get(ann->myHusband);
    odbc.answer("FROM Person t WHERE", scripted::rows({personRow(61, 2, "Ann", 60, 0)}), true);
    bob->get(bob->myWife);
    for (const std::string& statement : odbc.statements()) {
        EXPECT_EQ(statement.find("Person_refresh(?) } <- 60"), std::string::npos) << statement;
    }
    EXPECT_EQ(ann->myHusband.getInstance(), bob.getInstance());
    EXPECT_EQ(bob->myWife.getInstance(), ann.getInstance());

    odbc.clearEvents();
    odbc.answer("_check(", scripted::rows({Row{1LL}}));
    odbc.answer("UPDATE Person SET", scripted::rowCount(1));
    fleet.startTransaction();
    cy->set(cy->myWife, ann);
    fleet.commit();
    std::vector<std::string> writes;
    for (const std::string& statement : odbc.statements()) {
        if (statement.rfind("UPDATE Person SET", 0) == 0) writes.push_back(statement);
    }
    // Bob's and Cy's columns at the versions this program read; Ann's
    // names Bob, then nobody.
    const std::string step = ", KovVersion = KovVersion + 1 WHERE KovObjectID = ";
    EXPECT_EQ(writes,
              (std::vector<std::string>{
                  "UPDATE Person SET Wife_Marriage = 0" + step +
                      "60 AND Wife_Marriage = 61 AND KovVersion = 1",
                  "UPDATE Person SET Husband_Marriage = 0" + step + "61 AND Husband_Marriage = 60",
                  "UPDATE Person SET Wife_Marriage = 61" + step +
                      "62 AND Wife_Marriage = 0 AND KovVersion = 1",
                  "UPDATE Person SET Husband_Marriage = 62" + step + "61 AND Husband_Marriage = 0"}))
        << lines(odbc.statements());
    EXPECT_EQ(ann->myHusband.getInstance(), cy.getInstance());
    EXPECT_EQ(bob->myWife.getInstance(), nullptr);
}

// One to many, kept in the car's row: the car read again names Ann as its
// owner, and Ann's vehicles, read before, are read again when next asked.
// Then the car moves on to Bob: Ann's vehicles, read again, drop it, and
// the car, which still named Ann, is not read over: its owner asks the
// store which person's vehicles hold it when it is next asked.
TEST_F(MsqlRefreshTest, AOneToManyLinkReadAgainShowsAtBothEnds) {
    Kov::Pointer<Car> car = read<Car>(fleet.myCarClass, "Car", carRow(41, 1, 0));
    Kov::Pointer<Person> ann = read<Person>(fleet.myPersonClass, "Person",
                                            personRow(61, 1, "Ann", 0, 0));
    car->get(car->myOwner);
    ann->get(ann->myVehicles);
    ASSERT_EQ(ann->myVehicles.size(), 0);

    odbc.answer("Car_refresh(", scripted::rows({carRow(41, 2, 61)}), true);
    car->refresh();
    car->get(car->myOwner);
    EXPECT_EQ(car->myOwner.getInstance(), ann.getInstance());
    odbc.clearEvents();
    odbc.answer("FROM Car t WHERE", scripted::rows({carRow(41, 2, 61)}), true);
    ann->get(ann->myVehicles);
    ASSERT_EQ(ann->myVehicles.size(), 1);
    EXPECT_EQ(ann->myVehicles.at(0), car.getInstance());
    EXPECT_EQ(odbc.statements().size(), 2u)
        << "the cars and the trucks: " << lines(odbc.statements());

    odbc.answer("Person_refresh(", scripted::rows({personRow(61, 1, "Ann", 0, 0)}), true);
    ann->refresh();
    odbc.clearEvents();
    ann->get(ann->myVehicles);
    EXPECT_EQ(ann->myVehicles.size(), 0);
    EXPECT_EQ(odbc.statements().size(), 2u)
        << "the cars and the trucks, no car read over: " << lines(odbc.statements());
    odbc.answer("FROM Person t WHERE", scripted::rows({personRow(60, 1, "Bob", 0, 0)}), true);
    car->get(car->myOwner);
    ASSERT_NE(car->myOwner.getInstance(), nullptr);
    EXPECT_EQ(car->myOwner.getInstance()->getObjectID(), 60u);
}

// A listener that the reading of a cached car tells of its change makes a
// new person while the selection moves: the car was still read into the
// cached object, not made for the selection, and takes the owner its row
// names.
TEST_F(MsqlRefreshTest, AnObjectAListenerMakesDuringASelectionLeavesTheCachedOneToTakeItsLinks) {
    Kov::Pointer<Car> car = read<Car>(fleet.myCarClass, "Car", carRow(41, 1, 0));
    Kov::Pointer<Person> ann = read<Person>(fleet.myPersonClass, "Person",
                                            personRow(61, 1, "Ann", 0, 0));
    car->get(car->myOwner);
    ASSERT_EQ(car->myOwner.getInstance(), nullptr);

    struct MakesAPerson : Kov::Listener {
        void instanceChanged(const Kov::InstanceEvent&) override {
            made = fleet->myPersonClass->newInstance();
        }
        Fleet* fleet = nullptr;
        Kov::Pointer<Kov::Instance> made;
    } listener;
    listener.fleet = &fleet;
    fleet.myCarClass->addListener(&listener);
    odbc.answer("kov_getobjectid", scripted::rows({Row{70LL}}), true);
    odbc.answer("FROM Car t", scripted::rows({carRow(41, 2, 61)}), true);
    fleet.startTransaction();
    {
        Kov::Selection cars(fleet.myCarClass);
        ASSERT_TRUE(cars.next());
        EXPECT_EQ(cars.value(), car.getInstance());
    }
    fleet.myCarClass->removeListener(&listener);
    ASSERT_NE(listener.made, nullptr);
    car->get(car->myOwner);
    EXPECT_EQ(car->myOwner.getInstance(), ann.getInstance());
    listener.made = nullptr;
    fleet.rollback();
}

}  // namespace
}  // namespace msqltest
