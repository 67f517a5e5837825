// OdbcTestSupport.h: real ODBC drivers and databases for the ODBC layer's
// tests, and a recorder of the reports the layer raises.
//
// The driver manager reads the location of odbcinst.ini once per process,
// and every backend's driver is registered there as "SQL Server"; so one
// process serves one backend.  ctest runs every test in a process of its
// own; a run of the whole executable serves the first backend it meets and
// fails the tests of the others with a note to run them by themselves
// (--gtest_filter).
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_ODBC_TEST_SUPPORT_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_ODBC_TEST_SUPPORT_H

#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLEnvironment.h>

#include <db/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace odbctest {

enum class Backend { SQLite, PostgreSQL, FreeTDS };

const char* nameOf(Backend aBackend);
void PrintTo(Backend aBackend, std::ostream* aStream);

// Points this process's driver manager at aBackend's odbcinst.ini.  Fails
// when the process already serves another backend.
::testing::AssertionResult useDriverOf(Backend aBackend);

// A fresh, empty database of its own on a real backend (SQLite or
// PostgreSQL), with the arguments SQLConnection::connect takes; removed
// again when the object goes.
class TestDatabase {
public:
    // Creates the database.  ADD_FAILURE and a database that does not
    // connect when the backend cannot be reached.
    explicit TestDatabase(Backend aBackend);
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    Backend backend() const { return myBackend; }
    const std::string& server() const { return myServer; }
    const std::string& database() const { return myDatabase; }
    const std::string& user() const { return myUser; }
    const std::string& password() const { return myPassword; }

    // Connects aConnection to this database.
    void connect(SQLConnection& aConnection, bool anAutoCommit) const;

    // The column type that holds values of a marker word here.
    const char* columnTypeFor(const char* aMarkerWord) const;

private:
    Backend myBackend;
    std::string myServer;
    std::string myDatabase;
    std::string myUser;
    std::string myPassword;
    std::string myDirectory;
};

// The socket directory of this process's private PostgreSQL server,
// started on first use and stopped when the process ends; empty when it
// could not be started (the failure has been reported).
const std::string& postgresSocketDirectory();

// Runs one SQL text without markers on a connection.
void run(SQLConnection& aConnection, const char* aSql);
// The first column of the first row of a query, read as an int.
int queryInt(SQLConnection& aConnection, const char* aSql);

// One report that reached the exception handler.
struct Report {
    Kov::Exception::Severity severity;
    std::string code;
    std::string context;
    std::string message;
    std::string text;  // asString()
};

// Installs an exception handler that records every report and then
// either behaves as the default one (warnings return, the rest is thrown)
// or always returns.  The default handler is back when the recorder goes.
class ReportRecorder {
public:
    enum Mode { ThrowErrors, AlwaysReturn };
    explicit ReportRecorder(Mode aMode = ThrowErrors);
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;
    ~ReportRecorder();

    const std::vector<Report>& reports() const;
};

// The Kov::Exception that aCall throws, or nothing (and a test failure)
// when it throws none.
std::optional<Kov::Exception> raisedBy(const std::function<void()>& aCall);

// The full text of the report that aCall throws ("" when none).
std::string errorTextOf(const std::function<void()>& aCall);

}  // namespace odbctest

#endif
