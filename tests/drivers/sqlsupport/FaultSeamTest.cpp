// Behaviour that no real driver here produces on demand, reached through
// the seam in front of the ODBC calls: warnings, failing commits and
// frees, drivers that cannot tell a total length; and an exception handler
// that returns instead of throwing.  Everything else still goes to the
// real SQLite driver.
#include "BackendTest.h"

#include <drivers/sqlsupport/SQLDialect.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace odbctest {
namespace {

// The driver manager, with faults switched on by the test.
class FaultyApi : public OdbcApi {
public:
    // Fault switches that the tests turn on and off; all start off, so unchanged calls behave like
    // the real driver manager.
    bool warnOnConnect = false;
    bool failCommits = false;
    bool failDrops = false;
    bool failEnvironmentFree = false;
    bool warnOnFetch = false;
    bool hideTotals = false;
    // Counters of disconnect and free calls, which FaultSeam's SetUp resets after it prepares the
    // table.
    int disconnects = 0;
    int connectionFrees = 0;

    SQLRETURN driverConnect(SQLHDBC aConnection, SQLCHAR* aText, SQLSMALLINT aTextLength,
                            SQLCHAR* aCompleted, SQLSMALLINT aCompletedSize,
                            SQLSMALLINT* aCompletedLength) override {
        // The real connect runs first, and the warning is added only to a real success, so a
        // failed connect still fails.
        const SQLRETURN code = OdbcApi::driverConnect(aConnection, aText, aTextLength, aCompleted,
                                                      aCompletedSize, aCompletedLength);
        if (code == SQL_SUCCESS && warnOnConnect) {
            return withDiagnostic(SQL_SUCCESS_WITH_INFO, "01S00", "Invalid connection attribute");
        }
        return code;
    }
    SQLRETURN transact(SQLHENV anEnvironment, SQLHDBC aConnection, SQLUSMALLINT aType) override {
        // A failing commit never reaches the driver, so the transaction stays open and a later
        // commit can still keep its rows.
        if (aType == SQL_COMMIT && failCommits) {
            return withDiagnostic(SQL_ERROR, "40001", "Serialization failure");
        }
        return OdbcApi::transact(anEnvironment, aConnection, aType);
    }
    SQLRETURN disconnect(SQLHDBC aConnection) override {
        ++disconnects;
        return OdbcApi::disconnect(aConnection);
    }
    SQLRETURN freeConnect(SQLHDBC aConnection) override {
        ++connectionFrees;
        return OdbcApi::freeConnect(aConnection);
    }
    SQLRETURN freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) override {
        // The statement is really freed before the failure is reported, so the report concerns a
        // handle that no longer exists.
        const SQLRETURN code = OdbcApi::freeStmt(aStatement, anOption);
        if (anOption == SQL_DROP && failDrops) {
            return withDiagnostic(SQL_ERROR, "S1000", "Statement could not be freed");
        }
        return code;
    }
    SQLRETURN freeEnv(SQLHENV anEnvironment) override {
        // As with statements, the environment is really freed and only the return code and
        // diagnostic are faked.
        const SQLRETURN code = OdbcApi::freeEnv(anEnvironment);
        if (failEnvironmentFree) {
            return withDiagnostic(SQL_ERROR, "S1010", "Environment still in use");
        }
        return code;
    }
    SQLRETURN fetch(SQLHSTMT aStatement) override {
        const SQLRETURN code = OdbcApi::fetch(aStatement);
        // Only a successful fetch gets the warning; SQL_NO_DATA at the end of the rows passes
        // through unchanged.
        if (code == SQL_SUCCESS && warnOnFetch) {
            return withDiagnostic(SQL_SUCCESS_WITH_INFO, "01S01", "Error in row");
        }
        return code;
    }
    // A driver that cannot tell how much is left says SQL_NO_TOTAL for
    // every piece but the last.
    SQLRETURN getData(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLSMALLINT aCType,
                      SQLPOINTER aTarget, SQLLEN aTargetSize, SQLLEN* aLength) override {
        const SQLRETURN code =
            OdbcApi::getData(aStatement, aColumn, aCType, aTarget, aTargetSize, aLength);
        // Only a truncated piece, which returns SQL_SUCCESS_WITH_INFO, has its length replaced;
        // the last piece returns SQL_SUCCESS and keeps its true length.
        if (code == SQL_SUCCESS_WITH_INFO && hideTotals) {
            *aLength = SQL_NO_TOTAL;
        }
        return code;
    }
    // The diagnostics of a faked result come first, then the real ones.
    SQLRETURN error(SQLHENV anEnvironment, SQLHDBC aConnection, SQLHSTMT aStatement,
                    SQLCHAR* aState, SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                    SQLSMALLINT aMessageSize, SQLSMALLINT* aMessageLength) override {
        // Faked records are handed out first-in first-out, one per call; once the queue is empty
        // the real driver's diagnostics follow.
        if (myRecords.empty()) {
            return OdbcApi::error(anEnvironment, aConnection, aStatement, aState, aNativeError,
                                  aMessage, aMessageSize, aMessageLength);
        }
        const auto [state, message] = myRecords.front();
        myRecords.pop_front();
        std::strcpy(reinterpret_cast<char*>(aState), state.c_str());
        // snprintf cuts the message to the caller's buffer, while the length reported is the full
        // message size.
        std::snprintf(reinterpret_cast<char*>(aMessage), aMessageSize, "%s", message.c_str());
        *aNativeError = 0;
        *aMessageLength = static_cast<SQLSMALLINT>(message.size());
        return SQL_SUCCESS;
    }

private:
    // Queues the diagnostic that the next error call will return and passes the given code back as
    // the result of the faked call.
    SQLRETURN withDiagnostic(SQLRETURN aCode, const char* aState, const char* aMessage) {
        myRecords.emplace_back(aState, aMessage);
        return aCode;
    }

    std::deque<std::pair<std::string, std::string>> myRecords;
};

// Fixture that runs on the real SQLite test database, but through a FaultyApi under the SQL Server
// dialect, with table t holding id, text c1 and blob c2.
class FaultSeam : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(useDriverOf(Backend::SQLite));
        database = std::make_unique<TestDatabase>(Backend::SQLite);
        environment = std::make_unique<SQLEnvironment>(SQLDialect::sqlServer(), api);
        SQLConnection setup(environment.get());
        database->connect(setup, true);
        run(setup, "CREATE TABLE t (id INTEGER, c1 TEXT, c2 BLOB)");
        setup.disconnect();
        // The setup connection's own disconnect and free would be counted; resetting keeps the
        // counters to each test's own calls.
        api.disconnects = 0;
        api.connectionFrees = 0;
    }

    std::unique_ptr<SQLConnection> connect(bool anAutoCommit) {
        auto connection = std::make_unique<SQLConnection>(environment.get());
        database->connect(*connection, anAutoCommit);
        return connection;
    }

    FaultyApi api;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<SQLEnvironment> environment;
};

// SQL_SUCCESS_WITH_INFO from the driver connect counts as connected, and no report reaches the
// handler.
TEST_F(FaultSeam, ConnectionWithAWarningIsConnectedWithoutAReport) {
    ReportRecorder recorder;
    api.warnOnConnect = true;
    auto connection = connect(false);
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(recorder.reports().empty());
}

TEST_F(FaultSeam, FailedCommitInsideDisconnectLeavesTheConnectionOpen) {
    auto connection = connect(false);
    run(*connection, "INSERT INTO t (id) VALUES (1)");
    api.failCommits = true;
    // Disconnect commits before it disconnects; a failed commit throws out of it before the driver
    // disconnect is reached (0 calls), leaving the connection open with its insert pending.
    EXPECT_EQ(errorTextOf([&] { connection->disconnect(); }),
              "ERROR IN 40001 [ODBCLib] Serialization failure\n");
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(api.disconnects, 0);

    // With commits working again the same disconnect succeeds, and the reader's count of 1 shows
    // that the pending insert was kept.
    api.failCommits = false;
    connection->disconnect();
    EXPECT_FALSE(connection->isConnected());
    auto reader = connect(true);
    EXPECT_EQ(queryInt(*reader, "SELECT COUNT(*) FROM t"), 1);
}

// A destructor that throws ends the process.  The destructor shows the
// failure to the handler, rolls back and closes the connection anyway.
TEST_F(FaultSeam, DestructorDropsAFailedCommitAndClosesTheConnection) {
    ReportRecorder recorder;
    {
        auto connection = connect(false);
        run(*connection, "INSERT INTO t (id) VALUES (1)");
        // The counters are reset inside the block, after connecting, so that they count only what
        // the destructor does.
        api.failCommits = true;
        api.disconnects = 0;
        api.connectionFrees = 0;
    }
    // Trace: one report for the failed commit, one disconnect and one free, and a count of 0,
    // because the open insert was rolled back.
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].text, "ERROR IN 40001 [ODBCLib] Serialization failure\n");
    EXPECT_EQ(api.disconnects, 1);
    EXPECT_EQ(api.connectionFrees, 1);
    api.failCommits = false;
    auto reader = connect(true);
    EXPECT_EQ(queryInt(*reader, "SELECT COUNT(*) FROM t"), 0);
}

TEST_F(FaultSeam, ReleaseAndEnvironmentDestructorDropFailedFrees) {
    ReportRecorder recorder;
    {
        auto connection = connect(true);
        SQLStatement statement = connection->execute("SELECT 1");
        api.failDrops = true;
        // This report comes first; the second comes when another is destroyed at the end of the
        // block, and the third when the environment is deleted.
        statement = SQLStatement();  // the last copy goes in an assignment
        SQLStatement another = connection->execute("SELECT 2");
        api.failDrops = true;
    }
    // release takes the environment out of the fixture's unique_ptr, so deleting it here leaves
    // the fixture nothing to free a second time.
    SQLEnvironment* lastEnvironment = environment.release();
    api.failEnvironmentFree = true;
    delete lastEnvironment;
    ASSERT_EQ(recorder.reports().size(), 3u);
    EXPECT_EQ(recorder.reports()[0].text, "ERROR IN S1000 [ODBCLib] Statement could not be freed\n");
    EXPECT_EQ(recorder.reports()[1].text, "ERROR IN S1000 [ODBCLib] Statement could not be freed\n");
    EXPECT_EQ(recorder.reports()[2].text, "ERROR IN S1010 [ODBCLib] Environment still in use\n");
}

TEST_F(FaultSeam, FetchWithInformationIsAWarningAndMovesToTheRow) {
    ReportRecorder recorder;
    auto connection = connect(true);
    run(*connection, "INSERT INTO t (id) VALUES (5)");
    api.warnOnFetch = true;
    SQLStatement select = connection->execute("SELECT id FROM t");
    // The warning is reported through the handler but fetch still returns true and the row's value
    // can be read; the closing fetch returns false without a further report, because only
    // SQL_SUCCESS gets the fault.
    ASSERT_TRUE(select.fetch());
    int id = 0;
    select.get(id);
    EXPECT_EQ(id, 5);
    ASSERT_EQ(recorder.reports().size(), 1u);
    EXPECT_EQ(recorder.reports()[0].severity, Kov::Exception::Warning);
    EXPECT_EQ(recorder.reports()[0].text, "WARNING IN 01S01 [ODBCLib] Error in row\n");
    EXPECT_FALSE(select.fetch());
}

// SQL_NO_TOTAL is no length: the piece was full and more is to come.
TEST_F(FaultSeam, UnknownTotalsStillGiveTheWholeValue) {
    // A 12345-letter text and 25001 bytes that cycle through 0 to 250, so the blob includes zero
    // bytes.
    std::string text, bytes;
    for (int i = 0; i < 12345; ++i) {
        text += char('a' + i % 26);
    }
    for (int i = 0; i < 25001; ++i) {
        bytes += char(i % 251);
    }
    auto connection = connect(true);
    // The two parameters are set in marker order, text for ?char? and blob for ?void?, and
    // sendParameters runs the insert.
    SQLStatement insert = connection->execute("INSERT INTO t (id, c1, c2) VALUES (1, ?char?, ?void?)");
    insert.set(text.c_str());
    insert.set(Kov::Blob(bytes.data(), static_cast<int>(bytes.size())));
    insert.sendParameters();

    // Switched on after the insert, so only the select's reads get SQL_NO_TOTAL.
    api.hideTotals = true;
    SQLStatement select = connection->execute("SELECT c1, c2 FROM t");
    ASSERT_TRUE(select.fetch());
    Kov::String readText;
    Kov::Blob readBytes;
    select.get(readText).get(readBytes);
    EXPECT_EQ(std::string(readText), text);
    ASSERT_EQ(readBytes.size(), static_cast<int>(bytes.size()));
    EXPECT_EQ(std::memcmp(readBytes.getData(), bytes.data(), bytes.size()), 0);
}

// An installed handler that returns from an error does not make the
// failed call a success: the operation still ends, with the report thrown.
TEST_F(FaultSeam, ErrorEndsTheOperationWhenTheHandlerReturns) {
    // This recorder returns from every report instead of throwing; each case below must still end
    // with the report thrown.
    ReportRecorder recorder(ReportRecorder::AlwaysReturn);
    auto connection = connect(true);

    EXPECT_EQ(errorTextOf([&] { run(*connection, "SELECT id FROM nowhere"); }),
              "ERROR IN S1000 [ODBCLib] [SQLite]no such table: nowhere (1)\n");
    EXPECT_EQ(errorTextOf([&] { connection->execute("SELECT ?int"); }),
              "ERROR IN checkParams [CHKSQL] Illegal parameter syntax in sql statementSELECT ?int");
    EXPECT_EQ(errorTextOf([&] { connection->execute("SELECT ?long?"); }),
              "ERROR IN SQLConnection::bindParameters [UNKNTYPE] Unknown type: long is SQL command");

    SQLConnection failing(environment.get());
    EXPECT_EQ(errorTextOf([&] { failing.connect("", "/nonexistent-kov/x.db", "", "", false); }),
              "ERROR IN S1000 [ODBCLib] [SQLite]connect failed\n");
    EXPECT_FALSE(failing.isConnected());

    api.failCommits = true;
    run(*connection, "INSERT INTO t (id) VALUES (1)");
    // Autocommit goes off only after the insert, so the disconnect below has to commit, and that
    // commit fails.
    connection->setAutoCommit(false);
    EXPECT_EQ(errorTextOf([&] { connection->disconnect(); }),
              "ERROR IN 40001 [ODBCLib] Serialization failure\n");
    EXPECT_TRUE(connection->isConnected());
    EXPECT_EQ(api.disconnects, 0);
    // Five reports in all: the missing table, the two parameter-syntax errors, the failed connect
    // and the failed commit.
    EXPECT_EQ(recorder.reports().size(), 5u);
    api.failCommits = false;
}

}  // namespace
}  // namespace odbctest
