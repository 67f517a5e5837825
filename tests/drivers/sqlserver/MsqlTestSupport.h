// MsqlTestSupport.h: the SQL Server driver on the scripted ODBC driver,
// with the fleet model declared (never opened) and objects of it.
//
// No SQL Server runs here: the driver talks to a ScriptedOdbc, which
// records every statement with its bound values and answers from the
// test's script.  A table probe ("select distinct 1 from X") succeeds
// unless the test scripts it to fail, as it does for a new store, and as
// the fixture does for the tables an interrupted upgrade leaves
// (<table>_kovn, <table>_kovo): none is there.  Names longer than SQL
// Server takes are refused as SQL Server refuses them (sqlServerNames).
#ifndef KOV_TESTS_DRIVERS_SQLSERVER_MSQL_TEST_SUPPORT_H
#define KOV_TESTS_DRIVERS_SQLSERVER_MSQL_TEST_SUPPORT_H

#include "tests/drivers/sqlserver/FleetModel.h"
#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include <drivers/sqlserver/MsqlDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace msqltest {

using scripted::Null;
using scripted::Row;

// SQL Server's names: up to 128 characters (sp_rename takes the names it
// renames as texts), and up to 30 in kovmodel's column name.
inline scripted::NameLimits sqlServerNames() {
    scripted::NameLimits limits;
    limits.longest = 128;
    limits.procedures = {"sp_rename"};
    limits.refusal = {"42000",
                      "[Microsoft][ODBC SQL Server Driver][SQL Server]The identifier that starts "
                      "with '{name}' is too long. Maximum length is 128."};
    limits.longestRecorded = 30;
    limits.recordedRefusal = {"22001",
                              "[Microsoft][ODBC SQL Server Driver][SQL Server]String or binary "
                              "data would be truncated."};
    return limits;
}

// The statements a text list holds, one per line, for readable failures.
inline std::string lines(const std::vector<std::string>& someTexts) {
    std::string all;
    for (const std::string& text : someTexts) all += text + "\n";
    return all;
}

// Golden texts live in files under golden/, one statement after another,
// each ended by a line that reads "GO" (as a T-SQL script would have it).
// With KOV_WRITE_GOLDEN set in the environment a comparison writes the
// actual statements into the file instead, to be read by hand before they
// are committed.
inline std::string goldenPath(const std::string& aName) {
    return std::string(KOV_SQLSERVER_GOLDEN_DIR) + "/" + aName;
}

inline std::vector<std::string> readGolden(const std::string& aName) {
    std::ifstream in(goldenPath(aName));
    std::vector<std::string> statements;
    std::string line;
    std::string statement;
    while (std::getline(in, line)) {
        if (line == "GO") {
            statements.push_back(statement);
            statement.clear();
        } else {
            statement += (statement.empty() ? "" : "\n") + line;
        }
    }
    return statements;
}

inline ::testing::AssertionResult matchesGolden(const std::string& aName,
                                                const std::vector<std::string>& anActual) {
    if (std::getenv("KOV_WRITE_GOLDEN") != nullptr) {
        std::ofstream out(goldenPath(aName));
        for (const std::string& statement : anActual) out << statement << "\nGO\n";
        return ::testing::AssertionSuccess() << "written";
    }
    const std::vector<std::string> expected = readGolden(aName);
    for (size_t i = 0; i < expected.size() && i < anActual.size(); ++i) {
        if (expected[i] != anActual[i]) {
            return ::testing::AssertionFailure()
                   << aName << ": statement " << i << " differs\n--- expected:\n"
                   << expected[i] << "\n--- actual:\n" << anActual[i];
        }
    }
    if (expected.size() != anActual.size()) {
        return ::testing::AssertionFailure()
               << aName << ": " << expected.size() << " statements expected, " << anActual.size()
               << " sent; the rest:\n"
               << lines(std::vector<std::string>(
                      (expected.size() < anActual.size() ? anActual : expected).begin() +
                          static_cast<long>(std::min(expected.size(), anActual.size())),
                      (expected.size() < anActual.size() ? anActual : expected).end()));
    }
    return ::testing::AssertionSuccess();
}

class MsqlTest : public ::testing::Test {
protected:
    MsqlTest() : driver(std::make_unique<Kov::MsqlDriver>(odbc)) {
        odbc.limitNames(sqlServerNames());
        model.defineModel();
        driver->traceSQLTo(trace);
        noLeftOvers(odbc);
    }

    // The tables an interrupted upgrade of the fleet model would leave are
    // not there.
    static void noLeftOvers(scripted::ScriptedOdbc& anOdbc) {
        for (const char* table : {"Car", "Truck", "Person", "Garage", "Parking", "Lorry"}) {
            for (const char* suffix : {"_kovn", "_kovo"}) {
                anOdbc.answer(std::string("select distinct 1 from ") + table + suffix,
                              scripted::failure("42S02", "Invalid object name"));
            }
        }
    }

    // The store records aVersion for the model and every class, and no
    // upgrade under way and no rows aside.
    static void storedVersions(scripted::ScriptedOdbc& anOdbc, long long aVersion) {
        for (const char* kind : {"UPGRADE", "ROWSASIDE"}) {
            anOdbc.answer(std::string("AND object = '") + kind + "'", scripted::rows({}));
        }
        anOdbc.answer("SELECT version FROM kovmodel", scripted::rows({Row{aVersion}}));
    }

    // Opens the driver on a store whose bookkeeping tables exist, then
    // forgets what the opening did.
    void openExisting() {
        ASSERT_TRUE(driver->open("fleet", "s3cret", "fleetdb", "dbhost"))
            << driver->getErrorMessage();
        odbc.clearEvents();
    }

    // Every table probe fails: a new store.
    void noTablesYet() {
        odbc.answer("select distinct 1 from", scripted::failure("42S02", "Invalid object name"));
    }

    // Built at a fixed time: a new object's timestamp is the current time.
    Car* newCar(unsigned long anID, unsigned long aVersion = 1) {
        Car* car = static_cast<Car*>(make(model.myCarClass, anID, aVersion));
        car->myBuilt = Kov::Timestamp(2020, 1, 1, 0, 0, 0);
        return car;
    }
    Person* newPerson(unsigned long anID, unsigned long aVersion = 1) {
        return static_cast<Person*>(make(model.myPersonClass, anID, aVersion));
    }
    Garage* newGarage(unsigned long anID, unsigned long aVersion = 1) {
        return static_cast<Garage*>(make(model.myGarageClass, anID, aVersion));
    }
    Truck* newTruck(unsigned long anID, unsigned long aVersion = 1) {
        Truck* truck = static_cast<Truck*>(make(model.myTruckClass, anID, aVersion));
        truck->myBuilt = Kov::Timestamp(2020, 1, 1, 0, 0, 0);
        return truck;
    }

    // An object with the given id and version, owned by the fixture.
    Kov::Instance* make(Kov::Class* aClass, unsigned long anID, unsigned long aVersion) {
        objects.emplace_back(aClass->getDummy());
        Kov::Instance* object = objects.back().get();
        object->setObjectID(anID);
        for (unsigned long v = 0; v < aVersion; ++v) object->nextVersion();
        return object;
    }

    // A car with a value in every field.
    Car* filledCar(unsigned long anID) {
        Car* car = newCar(anID);
        car->myMake = "O'Brien";
        car->myBuilt = Kov::Timestamp(2024, 2, 29, 13, 5, 9);
        car->myOwner.setObjectID(7);
        car->myDoors = 5;
        car->mySeats = 4;
        car->myMileage = 120000;
        car->myOffset = -2;
        car->myElectric = true;
        car->myConsumption = 1.5f;
        car->myPrice = 19999.5;
        car->myNotes = "";
        car->myPlate = "K-OV 13";
        return car;
    }

    scripted::ScriptedOdbc odbc;
    std::ostringstream trace;
    Fleet model;
    std::unique_ptr<Kov::MsqlDriver> driver;
    // Declared after the model: destroyed before it.
    std::vector<std::unique_ptr<Kov::Instance>> objects;
};

}  // namespace msqltest

#endif
