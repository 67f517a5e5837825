// Tests of connections on real drivers: connecting, autocommit,
// transactions, the driver's errors, and the quoting of connection values.
#include "BackendTest.h"

#include <drivers/sqlsupport/SQLDialect.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace odbctest {
namespace {

// Fixture for the connection tests: on top of BackendTest it creates, for each test, a committed
// table t with an id column and one column c1 of the backend's int type.
class Connection : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // When the base SetUp fails an ASSERT, it returns before the database object exists, so
        // createTable would dereference a null pointer; the check skips it.
        if (!HasFatalFailure()) {
            createTable("t", {"int"});
        }
    }
};

// Walks one connection through its whole life: not connected at first, a non-null handle and the
// requested autocommit setting once connected, and a null handle after disconnect; a second
// disconnect must leave that state as it is.
TEST_P(Connection, ConnectsAndDisconnects) {
    SQLConnection connection(&environment());
    EXPECT_FALSE(connection.isConnected());
    database().connect(connection, false);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_NE(connection.getHandle(), nullptr);
    EXPECT_FALSE(connection.getAutoCommit());
    connection.disconnect();
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getHandle(), nullptr);
    connection.disconnect();  // not connected: nothing to do
    EXPECT_EQ(connection.getHandle(), nullptr);
}

// The writer has autocommit off, so its insert is still open when disconnect is called; a fresh
// autocommit reader counting 1 row shows that disconnect committed rather than dropped it.
TEST_P(Connection, DisconnectCommitsTheOpenTransaction) {
    auto writer = connect(false);
    run(*writer, "INSERT INTO t (id) VALUES (1)");
    writer->disconnect();
    auto reader = connect(true);
    EXPECT_EQ(queryInt(*reader, "SELECT COUNT(*) FROM t"), 1);
}

TEST_P(Connection, ConnectingAgainCommitsFirst) {
    auto writer = connect(false);
    run(*writer, "INSERT INTO t (id) VALUES (1)");
    // Connecting an already connected object again must commit its open insert first, so the
    // rollback below has nothing left to undo and the count stays 1.
    database().connect(*writer, false);
    writer->rollback();
    EXPECT_EQ(queryInt(*writer, "SELECT COUNT(*) FROM t"), 1);
}

TEST_P(Connection, DestroyingCommitsTheOpenTransaction) {
    {
        // The writer lives only in this block, so the insert is still open when its destructor
        // runs; the reader's count of 1 shows that the destructor committed.
        auto writer = connect(false);
        run(*writer, "INSERT INTO t (id) VALUES (1)");
    }
    auto reader = connect(true);
    EXPECT_EQ(queryInt(*reader, "SELECT COUNT(*) FROM t"), 1);
}

// Trace: insert 1 then rollback gives 0 rows; insert 2, commit, then rollback keeps that row,
// because a rollback after a commit finds nothing open, so the count is 1.
TEST_P(Connection, RollbackDiscardsAndCommitKeeps) {
    auto connection = connect(false);
    run(*connection, "INSERT INTO t (id) VALUES (1)");
    connection->rollback();
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 0);
    run(*connection, "INSERT INTO t (id) VALUES (2)");
    connection->commit();
    connection->rollback();
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 1);
}

// With autocommit on, each statement is kept as soon as it runs, so rollback undoes nothing; once
// autocommit is off, insert 2 is rolled back and the count stays at 1.
TEST_P(Connection, AutocommitKeepsEveryStatementUntilSwitchedOff) {
    auto connection = connect(true);
    EXPECT_TRUE(connection->getAutoCommit());
    run(*connection, "INSERT INTO t (id) VALUES (1)");
    connection->rollback();
    connection->commit();  // passed on to the driver manager, which accepts it
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 1);

    connection->setAutoCommit(false);
    EXPECT_FALSE(connection->getAutoCommit());
    run(*connection, "INSERT INTO t (id) VALUES (2)");
    connection->rollback();
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 1);
}

// SQLTransact with a null connection handle would end the transactions of
// every connection of the environment.
TEST_P(Connection, TransactionCallWithoutHandleLeavesOtherConnectionsAlone) {
    // busy holds an uncommitted insert while a connection that never connected tries to commit and
    // roll back; both calls must fail with the invalid-handle report.
    auto busy = connect(false);
    run(*busy, "INSERT INTO t (id) VALUES (1)");
    SQLConnection neverConnected(&environment());
    EXPECT_EQ(errorTextOf([&] { neverConnected.commit(); }),
              "ERROR IN INVHNDL [ODBCLib] A used odbc handle is invalid");
    EXPECT_EQ(errorTextOf([&] { neverConnected.rollback(); }),
              "ERROR IN INVHNDL [ODBCLib] A used odbc handle is invalid");
    // busy's own rollback removing its row (count 0) shows that neither failed call committed
    // busy's transaction.
    busy->rollback();
    EXPECT_EQ(queryInt(*busy, "SELECT COUNT(*) FROM t"), 0);
}

// Each backend gets a connect that must fail: a wrong password for user kov on PostgreSQL, and a
// database file in a folder that does not exist on SQLite; afterwards the same object must still
// connect normally.
TEST_P(Connection, FailedConnectReportsTheDriverAndCanBeRepeated) {
    SQLConnection connection(&environment());
    std::string expected;
    if (onPostgres()) {
        // The expected PostgreSQL text contains the socket path, so it is built from the test
        // database's server value.
        expected = "ERROR IN 08001 [ODBCLib] connection to server on socket \"" +
                   database().server() +
                   "/.s.PGSQL.5432\" failed: FATAL:  password authentication failed for user "
                   "\"kov\"\n\n";
        EXPECT_EQ(errorTextOf([&] {
                      connection.connect(database().server().c_str(),
                                         database().database().c_str(), "kov", "wrong", false);
                  }),
                  expected);
    } else {
        EXPECT_EQ(errorTextOf([&] {
                      connection.connect("", "/nonexistent-kov-folder/test.db", "", "", false);
                  }),
                  "ERROR IN S1000 [ODBCLib] [SQLite]connect failed\n");
    }
    // A failed connect must leave no handle behind; otherwise the retry below would start from a
    // half-open state.
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(connection.getHandle(), nullptr);

    database().connect(connection, false);
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(queryInt(connection, "SELECT COUNT(*) FROM t"), 0);
}

// The report text has the form "ERROR IN <state> [ODBCLib] <message>", with the SQLSTATE and
// message taken from the driver: 42P01 on PostgreSQL, S1000 on SQLite.
TEST_P(Connection, FailedStatementReportsStateAndLastMessage) {
    auto connection = connect(true);
    const std::string text =
        errorTextOf([&] { run(*connection, "SELECT id FROM no_such_table"); });
    if (onPostgres()) {
        EXPECT_EQ(text,
                  "ERROR IN 42P01 [ODBCLib] ERROR: relation \"no_such_table\" does not exist;\n"
                  "Error while executing the query\n");
    } else {
        EXPECT_EQ(text, "ERROR IN S1000 [ODBCLib] [SQLite]no such table: no_such_table (1)\n");
    }
}

// Instantiates the Connection suite once per real backend, with test names taken from backendName.
KOV_ON_REAL_BACKENDS(Connection);

// The connection texts of the SQL Server dialect, with and without quoting.
TEST(ConnectionText, SqlServerTexts) {
    // One row of the table: the four values passed to connectionText and the exact text it must
    // return.
    struct Case {
        const char* server;
        const char* database;
        const char* user;
        const char* password;
        const char* text;
    };
    // Rules the rows show: a null value becomes empty, a null server puts the database text in as
    // it stands with no SERVER= or DATABASE= key, and a value with ';', a '{' or '}', or a leading
    // or trailing space is wrapped in braces, with a '}' inside written twice, so "u}" becomes
    // "{u}}}"; '=' and inner spaces alone cause no braces, as in "a=b c".
    const Case cases[] = {
        {"host", "db", "user", "pw", "Driver={SQL Server};SERVER=host;DATABASE=db;UID=user;PWD=pw;"},
        {"", "db", "", "", "Driver={SQL Server};SERVER=;DATABASE=db;UID=;PWD=;"},
        {nullptr, "DSN=kov", "user", "pw", "Driver={SQL Server};DSN=kov;UID=user;PWD=pw;"},
        {"host", nullptr, nullptr, nullptr, "Driver={SQL Server};SERVER=host;DATABASE=;UID=;PWD=;"},
        {"host", "db", "user", "a;b",
         "Driver={SQL Server};SERVER=host;DATABASE=db;UID=user;PWD={a;b};"},
        {"host", "db", "user", "x;PWD=y",
         "Driver={SQL Server};SERVER=host;DATABASE=db;UID=user;PWD={x;PWD=y};"},
        {"host", "db;UID=sa", "user", "pw",
         "Driver={SQL Server};SERVER=host;DATABASE={db;UID=sa};UID=user;PWD=pw;"},
        {"h;x=1", "db", "u}", "p{",
         "Driver={SQL Server};SERVER={h;x=1};DATABASE=db;UID={u}}};PWD={p{};"},
        {"host", "db", " user", "pw ",
         "Driver={SQL Server};SERVER=host;DATABASE=db;UID={ user};PWD={pw };"},
        {"host", "db", "user", "a=b c", "Driver={SQL Server};SERVER=host;DATABASE=db;UID=user;PWD=a=b c;"},
    };
    // connectionText is turned into a std::string so that EXPECT_EQ compares contents, not
    // pointers.
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(SQLDialect::sqlServer().connectionText(c.server, c.database, c.user,
                                                                      c.password)),
                  c.text);
    }
}

// A password that needs quoting logs in, and one that tries to add an
// attribute of its own stays a (wrong) password.
class PostgresConnectionText : public ::testing::Test {
protected:
    // Both tests need the PostgreSQL driver and a server socket directory; the ASSERTs stop the
    // test at once when either is missing.
    void SetUp() override {
        ASSERT_TRUE(useDriverOf(Backend::PostgreSQL));
        ASSERT_FALSE(postgresSocketDirectory().empty());
    }
    // Always connects to the database named postgres through the socket directory, with autocommit
    // on.
    void connectAs(SQLConnection& aConnection, const char* aUser, const char* aPassword) {
        aConnection.connect(postgresSocketDirectory().c_str(), "postgres", aUser, aPassword, true);
    }
};

TEST_F(PostgresConnectionText, QuotedPasswordLogsIn) {
    SQLEnvironment environment;
    SQLConnection connection(&environment);
    // The password holds ';', '}', '{', '=' and a trailing space, each of which needs the braces,
    // so the login only succeeds if the quoting reaches the driver unchanged.
    connectAs(connection, "kov_odd", "p;w}d{=x ");
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(queryInt(connection, "SELECT 7"), 7);
}

TEST_F(PostgresConnectionText, PasswordCannotAddAnAttribute) {
    SQLEnvironment environment;
    SQLConnection connection(&environment);
    // Unquoted, the driver would read a second PWD and log in with it.
    const std::optional<Kov::Exception> raised =
        raisedBy([&] { connectAs(connection, "kov", "wrong;PWD=kov"); });
    ASSERT_TRUE(raised);
    // 08001 is the connection-failure state, so the password was refused rather than read as an
    // extra PWD attribute.
    EXPECT_STREQ(raised->getContext(), "08001");
    EXPECT_NE(std::string(raised->getMessage()).find("password authentication failed"),
              std::string::npos);
    EXPECT_FALSE(connection.isConnected());
}

// A text that does not fit the 2048-byte buffer is refused before the
// driver manager sees anything of it; one that fits goes through.
class CountingApi : public OdbcApi {
public:
    // Counts requests for a new connection handle; the refusal test below uses it to see whether
    // the driver manager was reached at all.
    int connectionCalls = 0;
    SQLRETURN allocConnect(SQLHENV anEnvironment, SQLHDBC* aConnection) override {
        ++connectionCalls;
        return OdbcApi::allocConnect(anEnvironment, aConnection);
    }
};

TEST(ConnectionTextLength, LongestTextFitsAndOneMoreIsRefused) {
    ASSERT_TRUE(useDriverOf(Backend::SQLite));
    TestDatabase database(Backend::SQLite);
    CountingApi api;
    SQLEnvironment environment(SQLDialect::sqlServer(), api);
    SQLConnection connection(&environment);
    // Trace: fixed is the whole text with an empty password, so a password of 2047 - fixed.size()
    // letters 'p', which need no quoting, makes the full text exactly 2047 characters, and
    // tooLong, one 'p' more, makes 2048.
    const std::string fixed = std::string(SQLDialect::sqlServer().connectionText(
        "", database.database().c_str(), "", ""));
    const std::string password(2047 - fixed.size(), 'p');

    const std::string tooLong = password + "p";
    EXPECT_EQ(errorTextOf([&] {
                  connection.connect("", database.database().c_str(), "", tooLong.c_str(), true);
              }),
              "ERROR IN SQLConnection::connect [CONNTEXT] The connection text is longer than "
              "2047 characters");
    // A count of 0 shows that the length check runs before any connection handle is allocated.
    EXPECT_EQ(api.connectionCalls, 0);
    EXPECT_FALSE(connection.isConnected());

    // The same object, after the refusal, connects with the longest text that fits, and exactly
    // one handle is allocated.
    connection.connect("", database.database().c_str(), "", password.c_str(), true);
    EXPECT_EQ(api.connectionCalls, 1);
    EXPECT_TRUE(connection.isConnected());
}

// The FreeTDS driver, refused by a closed port, reports three records:
// "Unable to connect to data source" (S1000) first, then the cause.  The
// report takes its state from the first record and its text from the last.
TEST(FreeTDS, ClosedPortGivesTheFirstStateAndTheLastText) {
    // Binding to port 0 lets the system choose a free port, and getsockname reads back which one;
    // because listen is never called, connecting to that port is refused.
    ASSERT_TRUE(useDriverOf(Backend::FreeTDS));
    // A bound socket that never listens: connecting to it is refused.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(closed, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(getsockname(closed, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // The server value uses the "host,port" form for the port that was read back.
    const std::string server = "127.0.0.1," + std::to_string(ntohs(address.sin_port));

    SQLEnvironment environment;
    SQLConnection connection(&environment);
    EXPECT_EQ(errorTextOf([&] { connection.connect(server.c_str(), "kov", "u", "p", false); }),
              "ERROR IN S1000 [ODBCLib] [FreeTDS][SQL Server]Unable to connect: Adaptive Server "
              "is unavailable or does not exist\n");
    EXPECT_FALSE(connection.isConnected());
    // The socket is closed only after the connect attempt, so the port stays bound and no other
    // socket can listen on it during the test.
    close(closed);
}

}  // namespace
}  // namespace odbctest
