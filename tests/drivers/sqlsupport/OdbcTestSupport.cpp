// OdbcTestSupport.cpp: backends, databases and the report recorder of the
// ODBC layer's tests.
#include "OdbcTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace odbctest {

namespace {

// Names and odbcinst.ini folders, in the order of the enumeration.
struct BackendNames {
    const char* name;
    const char* folder;
};
// Indexed by the value of Backend, so the rows must stay in the order SQLite, PostgreSQL, FreeTDS
// of the enumeration; folderOf and nameOf both read it this way.
constexpr BackendNames theBackendNames[] = {
    {"SQLite", "sqlite"}, {"PostgreSQL", "postgresql"}, {"FreeTDS", "freetds"}};

const char* folderOf(Backend aBackend) {
    return theBackendNames[static_cast<int>(aBackend)].folder;
}

// Wraps the text in single quotes so that a path holding blanks reaches the script as one word of
// the shell that std::system runs.
std::string quotedForShell(const std::string& aText) {
    return "'" + aText + "'";
}

// This process's private PostgreSQL server, stopped when the process ends.
class PostgresServer {
public:
    // The state file carries the process id, so test processes that ctest runs side by side each
    // start and stop a server of their own; the script writes the socket directory as the file's
    // first line.
    PostgresServer() : myStateFile("/tmp/kov-pg-state." + std::to_string(getpid())) {
        const std::string command = quotedForShell(KOV_TEST_POSTGRES_SCRIPT) + " start " +
                                    quotedForShell(myStateFile);
        // On failure mySocketDirectory stays empty, which is what postgresSocketDirectory then
        // hands out.
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "could not start the private PostgreSQL server";
            return;
        }
        std::ifstream state(myStateFile);
        std::getline(state, mySocketDirectory);
    }
    // Runs at process exit, because the only instance is the function-local static in
    // postgresSocketDirectory.
    ~PostgresServer() {
        const std::string command = quotedForShell(KOV_TEST_POSTGRES_SCRIPT) + " stop " +
                                    quotedForShell(myStateFile);
        if (std::system(command.c_str()) != 0) {
            // Nothing to report to at process exit; the script said why.
        }
    }

    const std::string& socketDirectory() const { return mySocketDirectory; }

private:
    std::string myStateFile;
    std::string mySocketDirectory;
};

// Runs an administrative text on the server's "postgres" database.
void runOnPostgres(const std::string& aSql) {
    // Connects to the "postgres" database with autocommit on, since CREATE DATABASE and DROP
    // DATABASE cannot run inside a transaction or on the database they name.
    SQLEnvironment environment;
    SQLConnection connection(&environment);
    connection.connect(postgresSocketDirectory().c_str(), "postgres", "kov", "kov", true);
    run(connection, aSql.c_str());
    connection.disconnect();
}

// State shared by ReportRecorder and recordReport: the handler is a plain function, so the reports
// and the mode live here, one set per process.
std::vector<Report> theReports;
ReportRecorder::Mode theMode = ReportRecorder::ThrowErrors;

void recordReport(Kov::Exception& anException) {
    theReports.push_back({anException.getSeverity(), anException.getCode(),
                          anException.getContext(), anException.getMessage(),
                          anException.asString()});
    // In ThrowErrors mode warnings return to the caller and every other severity is thrown again
    // after it has been recorded.
    if (theMode == ReportRecorder::ThrowErrors &&
        anException.getSeverity() != Kov::Exception::Warning) {
        throw anException;
    }
}

}  // namespace

const char* nameOf(Backend aBackend) {
    return theBackendNames[static_cast<int>(aBackend)].name;
}

void PrintTo(Backend aBackend, std::ostream* aStream) {
    *aStream << nameOf(aBackend);
}

::testing::AssertionResult useDriverOf(Backend aBackend) {
    // The first call fixes the backend for the whole process: ODBCSYSINI must be set before the
    // driver manager first reads it, and later calls cannot move it.
    static bool served = false;
    static Backend servedBackend = Backend::SQLite;
    if (!served) {
        const std::string folder = std::string(KOV_TEST_ODBCINST_ROOT) + "/" + folderOf(aBackend);
        setenv("ODBCSYSINI", folder.c_str(), 1);
        // Removes ODBCINSTINI so that a value inherited from the environment cannot point the
        // driver manager at another file.
        unsetenv("ODBCINSTINI");
        served = true;
        servedBackend = aBackend;
    }
    if (servedBackend != aBackend) {
        return ::testing::AssertionFailure()
               << "this process already serves " << nameOf(servedBackend) << "; run the "
               << nameOf(aBackend) << " tests in a process of their own (ctest does, or "
               << "--gtest_filter)";
    }
    return ::testing::AssertionSuccess();
}

const std::string& postgresSocketDirectory() {
    static PostgresServer theServer;
    return theServer.socketDirectory();
}

TestDatabase::TestDatabase(Backend aBackend) : myBackend(aBackend) {
    if (aBackend == Backend::PostgreSQL) {
        // Counts databases within the process, so names come out as kov_<pid>_1, kov_<pid>_2, and
        // never clash across processes or tests; only digits and underscores, so the name needs no
        // quoting in SQL.
        static int theCount = 0;
        myServer = postgresSocketDirectory();
        myDatabase = "kov_" + std::to_string(getpid()) + "_" + std::to_string(++theCount);
        myUser = "kov";
        myPassword = "kov";
        runOnPostgres("CREATE DATABASE " + myDatabase);
    } else {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array; server,
        // user and password stay empty for file backends.
        char folder[] = "/tmp/kov-odbc.XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            ADD_FAILURE() << "could not make a temporary folder";
            return;
        }
        myDirectory = folder;
        myDatabase = myDirectory + "/test.db";
    }
}

TestDatabase::~TestDatabase() {
    // The drop is caught because an exception leaving a destructor would end the process; FORCE
    // drops the database even while connections to it remain.
    try {
        if (myBackend == Backend::PostgreSQL) {
            runOnPostgres("DROP DATABASE IF EXISTS " + myDatabase + " WITH (FORCE)");
        }
    } catch (...) {
        ADD_FAILURE() << "could not drop the test database " << myDatabase;
    }
    // Empty for PostgreSQL and when mkdtemp failed, so nothing is removed then.
    if (!myDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(myDirectory, ignored);
    }
}

void TestDatabase::connect(SQLConnection& aConnection, bool anAutoCommit) const {
    aConnection.connect(myServer.c_str(), myDatabase.c_str(), myUser.c_str(), myPassword.c_str(),
                        anAutoCommit);
}

const char* TestDatabase::columnTypeFor(const char* aMarkerWord) const {
    const bool postgres = myBackend == Backend::PostgreSQL;
    const std::string word = aMarkerWord;
    // Chooses by the first character alone: "unsigned" gives NUMERIC(10), wide enough for
    // 4294967295, and any word starting with c other than exactly "char[80]" gives TEXT; an empty
    // word matches no case.
    switch (word.empty() ? ' ' : word[0]) {
    case 'i':
        return "INTEGER";
    case 'u':
        return "NUMERIC(10)";
    case 'b':
        return postgres ? "BOOLEAN" : "BIT";
    case 'f':
        return "REAL";
    case 'd':
        return "DOUBLE PRECISION";
    case 't':
        return "TIMESTAMP";
    case 'v':
        return postgres ? "BYTEA" : "BLOB";
    case 'c':
        if (word == "char[80]") {
            return "VARCHAR(80)";
        }
        return "TEXT";
    }
    ADD_FAILURE() << "no column type for the marker word " << word;
    return "";
}

void run(SQLConnection& aConnection, const char* aSql) {
    aConnection.execute(aSql);
}

int queryInt(SQLConnection& aConnection, const char* aSql) {
    SQLStatement statement = aConnection.execute(aSql);
    // Stays -1 when no row comes back, besides the recorded failure.
    int value = -1;
    EXPECT_TRUE(statement.fetch()) << aSql;
    statement.get(value);
    return value;
}

ReportRecorder::ReportRecorder(Mode aMode) {
    // Clears the reports of any earlier recorder, since all recorders share one list.
    theReports.clear();
    theMode = aMode;
    Kov::Exception::setExceptionHandler(recordReport);
}

ReportRecorder::~ReportRecorder() {
    Kov::Exception::setExceptionHandler(nullptr);
}

const std::vector<Report>& ReportRecorder::reports() const {
    return theReports;
}

std::optional<Kov::Exception> raisedBy(const std::function<void()>& aCall) {
    // Only Kov::Exception is caught; any other exception passes on to the test.
    try {
        aCall();
    } catch (const Kov::Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no Kov::Exception was raised";
    return std::nullopt;
}

std::string errorTextOf(const std::function<void()>& aCall) {
    const std::optional<Kov::Exception> raised = raisedBy(aCall);
    return raised ? raised->asString() : "";
}

}  // namespace odbctest
