// BackendTest.h: the fixture of the tests that run on every real backend.
//
// Each test gets its own empty database on the backend it is instantiated
// for (SQLite and PostgreSQL), an environment, and the default exception
// handler.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_BACKEND_TEST_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_BACKEND_TEST_H

#include "OdbcTestSupport.h"

#include <memory>
#include <string>

namespace odbctest {

class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        ASSERT_TRUE(useDriverOf(GetParam()));
        myDatabase = std::make_unique<TestDatabase>(GetParam());
        myEnvironment = std::make_unique<SQLEnvironment>();
    }

    TestDatabase& database() { return *myDatabase; }
    SQLEnvironment& environment() { return *myEnvironment; }
    bool onPostgres() const { return GetParam() == Backend::PostgreSQL; }

    // A new connection to the test database.
    std::unique_ptr<SQLConnection> connect(bool anAutoCommit) {
        auto connection = std::make_unique<SQLConnection>(myEnvironment.get());
        myDatabase->connect(*connection, anAutoCommit);
        return connection;
    }

    // Creates a table with an id column and one column per marker word,
    // named c1, c2, ..., committed.
    void createTable(const std::string& aName, std::initializer_list<const char*> aMarkerWords) {
        std::string sql = "CREATE TABLE " + aName + " (id INTEGER";
        int column = 0;
        for (const char* word : aMarkerWords) {
            sql += ", c" + std::to_string(++column) + " " + myDatabase->columnTypeFor(word);
        }
        sql += ")";
        auto connection = connect(true);
        run(*connection, sql.c_str());
    }

private:
    std::unique_ptr<TestDatabase> myDatabase;
    std::unique_ptr<SQLEnvironment> myEnvironment;
};

inline std::string backendName(const ::testing::TestParamInfo<Backend>& anInfo) {
    return nameOf(anInfo.param);
}

}  // namespace odbctest

// Runs a BackendTest suite on SQLite and on PostgreSQL.
#define KOV_ON_REAL_BACKENDS(Suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(RealDrivers, Suite,                                        \
                             ::testing::Values(odbctest::Backend::SQLite,               \
                                               odbctest::Backend::PostgreSQL),          \
                             odbctest::backendName)

#endif
