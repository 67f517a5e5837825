// Tests of the three handlers that move an object's fields to and from an
// ODBC statement (parameter markers, queued values, row reads), on the
// scripted ODBC driver, with the SQL Server driver's test model (a Car
// reports every attribute type, a one-link and a many-link member).
#include "tests/drivers/sqlserver/FleetModel.h"
#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLEnvironment.h>
#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using scripted::Null;
using scripted::Row;

class SqlHandlersTest : public ::testing::Test {
protected:
    // The members are built in their declaration order, not the order written here, so odbc
    // already exists when the environment takes it, and the environment exists when the connection
    // takes its address.
    SqlHandlersTest() : environment(SQLDialect::sqlServer(), odbc), connection(&environment) {
        model.defineModel();
        connection.connect("host", "db", "user", "secret", false);
    }

    std::unique_ptr<Car> newCar() {
        // The test takes ownership of the dummy. The cast holds because every object of myCarClass
        // is a Car.
        return std::unique_ptr<Car>(static_cast<Car*>(model.myCarClass->getDummy()));
    }

    // A car with a value in every field.
    std::unique_ptr<Car> filledCar() {
        std::unique_ptr<Car> car = newCar();
        car->setObjectID(41);
        // Starting from a fresh dummy, one step gives version 1, the second value the insert
        // queues.
        car->nextVersion();
        // Each value sits at an edge: a quote inside a text, a leap day, a negative int, the
        // largest 32-bit unsigned in both an unsigned and an unsigned long, and INT_MIN.
        car->myMake = "O'Brien";
        car->myBuilt = Kov::Timestamp(2024, 2, 29, 13, 5, 9);
        car->myOwner.setObjectID(7);
        car->myDoors = -3;
        car->mySeats = 4294967295u;
        car->myMileage = 4294967295ul;
        car->myOffset = INT_MIN;
        car->myElectric = true;
        car->myConsumption = 1.5f;
        // 0.1 has no exact binary form, so the queued value shows whether the double is written so
        // that it reads back.
        car->myPrice = 0.1;
        // The photo holds a zero byte, so its length is given explicitly rather than taken from a
        // terminator.
        const unsigned char photo[] = {0x0a, 0x00, 0xff};
        car->myPhoto.setData(photo, 3);
        // An empty text is queued as NULL, as the expected statement shows.
        car->myNotes = "";
        // A question mark inside a value stays in the value and is not taken as a parameter
        // marker.
        car->myPlate = "ab?c";
        return car;
    }

    // A marker carries its column type between question marks. The statement recorded by the
    // scripted driver shows each marker as a plain ?.
    std::string markersOf(Kov::Instance* anInstance) {
        Kov::SqlParameterHandler markers;
        anInstance->handle(&markers);
        return std::string(markers.getParameters());
    }

    scripted::ScriptedOdbc odbc;
    SQLEnvironment environment;
    SQLConnection connection;
    Fleet model;
};

// There are fifteen markers: object id, version, then one per field in report order. The one-link
// Owner is an unsigned, the unsigned long Mileage is also an unsigned, and the long Offset is an
// int.
TEST_F(SqlHandlersTest, MarkersFollowTheReportOrder) {
    EXPECT_EQ(markersOf(newCar().get()),
              "?unsigned?, ?unsigned?, ?char[255]?, ?timestamp?, ?unsigned?, ?int?, ?unsigned?, "
              "?unsigned?, ?int?, ?bool?, ?float?, ?double?, ?void?, ?char[0]?, ?char[8000]?");
    // A many-link member adds nothing: a Person's markers run on from its
    // name to its one-links.
    std::unique_ptr<Kov::Instance> person(model.myPersonClass->getDummy());
    // A Person has id, version and name, then three unsigned one-links.
    EXPECT_EQ(markersOf(person.get()),
              "?unsigned?, ?unsigned?, ?char[255]?, ?unsigned?, ?unsigned?, ?unsigned?");
}

TEST_F(SqlHandlersTest, ValuesAreQueuedInMarkerOrder) {
    std::unique_ptr<Car> car = filledCar();
    const std::string sql = "INSERT INTO Car VALUES(" + markersOf(car.get()) + ")";
    // Executing alone records nothing: the values are queued by the handler, and the statement
    // appears in odbc.statements() only with its queued values after sendParameters.
    SQLStatement statement = connection.execute(sql.c_str());
    Kov::SqlSetHandler values(statement);
    car->handle(&values);
    statement.sendParameters();
    EXPECT_EQ(odbc.statements(),
              std::vector<std::string>{
                  "INSERT INTO Car VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) <- 41, 1, "
                  "'O'Brien', 2024-02-29 13:05:09, 7, -3, 4294967295, 4294967295, -2147483648, 1, "
                  "1.5, 0.1, x'0a00ff', NULL, 'ab?c'"});
}

// A value the store's 32-bit columns cannot hold is refused, not cut:
// nothing reaches the database.
TEST_F(SqlHandlersTest, ValuesBeyond32BitsAreRefused) {
    // Each case spoils one field of an otherwise valid car and names the column the refusal must
    // mention.
    struct Case {
        const char* label;
        void (*spoil)(Car&);
        const char* name;
    };
    // 4294967296 is one past the largest 32-bit unsigned, and 2147483648 and -2147483649 lie one
    // beyond each end of the 32-bit int range. A one-link's id is checked like an unsigned long.
    const Case cases[] = {
        {"unsigned long", [](Car& c) { c.myMileage = 4294967296ul; }, "Mileage"},
        {"long above", [](Car& c) { c.myOffset = 2147483648L; }, "Offset"},
        {"long below", [](Car& c) { c.myOffset = -2147483649L; }, "Offset"},
        {"one-link", [](Car& c) { c.myOwner.setObjectID(4294967296ul); }, "Owner_Ownership"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // A fresh car for each case, so only the spoiled field is out of range.
        std::unique_ptr<Car> car = filledCar();
        each.spoil(*car);
        const std::string sql = "INSERT INTO Car VALUES(" + markersOf(car.get()) + ")";
        SQLStatement statement = connection.execute(sql.c_str());
        Kov::SqlSetHandler values(statement);
        try {
            car->handle(&values);
            // This is reached only when the handler queued every value without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Kov::Exception& refusal) {
            EXPECT_STREQ(refusal.getCode(), "VALRANGE");
            EXPECT_NE(std::string(refusal.getMessage()).find(each.name), std::string::npos)
                << refusal.getMessage();
        }
    }
    // The insert was executed four times but never sent, so nothing was recorded.
    EXPECT_TRUE(odbc.statements().empty());
}

// The id column is the caller's; every other column lands in its field.
TEST_F(SqlHandlersTest, ARowIsReadIntoTheObjectInReportOrder) {
    // The row has sixteen columns: the id the caller reads, fourteen field columns, and one extra
    // column that shows where the handler stopped. The NULL falls on Notes, and the 6000-character
    // text on Plate.
    odbc.answer("SELECT", scripted::rows({Row{
                              41LL, 3LL, std::string("O'Brien"), std::string("2024-02-29 13:05:09"),
                              7LL, -3LL, 4294967295LL, 4294967295LL, -2147483648LL, 1LL, 1.5, 0.1,
                              std::string("\x0a\x00\xff", 3), Null{}, std::string(6000, 'p'),
                              std::string("after")}}));
    SQLStatement statement = connection.execute("SELECT * FROM Car");
    ASSERT_TRUE(statement.fetch());
    unsigned int id = 0;
    // The caller reads the id first, so the handler starts at the version column.
    statement.get(id);
    std::unique_ptr<Car> car = newCar();
    // Notes is preset so the test shows that the NULL column overwrites it rather than leaving it
    // untouched.
    car->myNotes = "was here";
    Kov::SqlGetHandler values(statement);
    car->handle(&values);
    EXPECT_EQ(id, 41u);
    // The handler never writes the object id, so it keeps the dummy's 0.
    EXPECT_EQ(car->getObjectID(), 0ul) << "the id column is the caller's";
    EXPECT_EQ(car->getVersion(), 3ul);
    EXPECT_EQ(std::string(car->myMake), "O'Brien");
    EXPECT_EQ(std::string(car->myBuilt.asString("%Y-%m-%d %H:%M:%S")), "2024-02-29 13:05:09");
    EXPECT_EQ(car->myOwner.getObjectID(), 7ul);
    EXPECT_EQ(car->myDoors, -3);
    EXPECT_EQ(car->mySeats, 4294967295u);
    EXPECT_EQ(car->myMileage, 4294967295ul);
    EXPECT_EQ(car->myOffset, INT_MIN);
    EXPECT_TRUE(car->myElectric);
    EXPECT_FLOAT_EQ(car->myConsumption, 1.5f);
    EXPECT_DOUBLE_EQ(car->myPrice, 0.1);
    ASSERT_EQ(car->myPhoto.size(), 3);
    // The last byte comes after the embedded zero, so checking it shows the whole value was read.
    EXPECT_EQ(static_cast<const unsigned char*>(car->myPhoto.getData())[2], 0xff);
    EXPECT_EQ(std::string(car->myNotes), "") << "a NULL text reads as empty";
    EXPECT_EQ(std::string(car->myPlate), std::string(6000, 'p'));
    Kov::String after;
    statement.get(after);
    EXPECT_EQ(std::string(after), "after") << "the handler read exactly its own columns";
}

// An object of the running transaction keeps its values: the columns are
// read and dropped, so whatever follows them is read correctly.
TEST_F(SqlHandlersTest, WithoutStoreTheObjectKeepsItsValuesAndTheColumnsAreConsumed) {
    // Every value differs from filledCar's, so any field that was overwritten would show.
    odbc.answer("SELECT",
                scripted::rows({Row{41LL, 9LL, std::string("Other"),
                                    std::string("2001-01-01 00:00:00"), 8LL, 5LL, 6LL, 7LL, 8LL,
                                    0LL, 2.5, 3.5, Null{}, std::string("n"), Null{},
                                    std::string("after")}}));
    SQLStatement statement = connection.execute("SELECT * FROM Car");
    ASSERT_TRUE(statement.fetch());
    unsigned int id = 0;
    statement.get(id);
    std::unique_ptr<Car> car = filledCar();
    Kov::SqlGetHandler values(statement);
    // With store off, the handler still reads each column but assigns nothing to the car.
    values.setStore(false);
    car->handle(&values);
    EXPECT_FALSE(values.isStore());
    // The version stays 1 from filledCar, not the row's 9.
    EXPECT_EQ(car->getVersion(), 1ul);
    EXPECT_EQ(std::string(car->myMake), "O'Brien");
    EXPECT_EQ(car->myOwner.getObjectID(), 7ul);
    EXPECT_EQ(car->myDoors, -3);
    EXPECT_EQ(car->myPhoto.size(), 3);
    EXPECT_EQ(std::string(car->myPlate), "ab?c");
    Kov::String after;
    statement.get(after);
    // The extra column is still the next one, so exactly fourteen columns were consumed.
    EXPECT_EQ(std::string(after), "after");
}

}  // namespace
