// Tests of statements: the marker scan, the binding of each marker word,
// direct and prepared execution, the value queue, row counts and sharing.
#include "BackendTest.h"

#include <drivers/sqlsupport/SQLDialect.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace odbctest {
namespace {

// The marker scan: the text the driver gets and the number of markers.
TEST(CheckParams, ReplacesEachMarkerWithAPlainQuestionMark) {
    // Each case pairs the text given to checkParams with the text it must return and the marker
    // count it must leave on the statement.
    struct Case {
        const char* sql;
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"", "", 0},
        {"INSERT INTO t VALUES (?unsigned?, ?char[80]?)", "INSERT INTO t VALUES (?, ?)", 2},
        {"UPDATE t SET a = ?unsigned? WHERE b = ?char[80]?", "UPDATE t SET a = ? WHERE b = ?", 2},
        {"??", "?", 1},
        {"?int??int?", "??", 2},
        // A "?" inside a quoted literal belongs to the literal.
        {"SELECT 'why?' FROM t WHERE a = ?int?", "SELECT 'why?' FROM t WHERE a = ?", 1},
        {"SELECT 'it''s ?' WHERE a = ?int? AND b = '?'", "SELECT 'it''s ?' WHERE a = ? AND b = '?'", 1},
        {"SELECT '''?''' , ?int?", "SELECT '''?''' , ?", 1},
        {"SELECT '?', '?'", "SELECT '?', '?'", 0},
        // Quotes inside a marker word have no meaning.
        {"SELECT ?char[']? , 'a?'", "SELECT ? , 'a?'", 1},
    };
    // Each case uses a fresh statement so that no parameter count carries over from the case
    // before. The SQL is streamed into each failure message, so a failing case names itself.
    for (const Case& c : cases) {
        SQLStatement statement;
        EXPECT_EQ(std::string(statement.checkParams(c.sql)), c.text) << c.sql;
        EXPECT_EQ(statement.getParameterCount(), c.count) << c.sql;
    }
}

// Each text has an odd number of question marks outside literals, so the last marker never closes.
// The expected message has the SQL appended straight after "statement", with no separator.
TEST(CheckParams, OddNumberOfDelimitersIsRefusedWithTheText) {
    for (const char* sql : {"SELECT ?", "SELECT ?int? + ?", "'a?' ?int? ?", "'?' ?"}) {
        SQLStatement statement;
        EXPECT_EQ(errorTextOf([&] { statement.checkParams(sql); }),
                  std::string("ERROR IN checkParams [CHKSQL] Illegal parameter syntax in sql "
                              "statement") +
                      sql);
    }
}

// As the cases show, getCharLength reads the digits after "[". No bracket, empty brackets or a
// non-digit give 0, a leading space is skipped, and a missing "]" still reads the digits ("char[7"
// gives 7). The word before the bracket is not checked, so "c[8001]" gives 8001.
TEST(CheckParams, CharLengthOfMarkerWords) {
    struct Case {
        const char* word;
        int length;
    };
    const Case cases[] = {{"char[80]", 80}, {"char[0]", 0},   {"char[]", 0},   {"char", 0},
                          {"char[x]", 0},   {"char[ 12]", 12}, {"char[7", 7},  {"c[8001]", 8001}};
    for (const Case& c : cases) {
        EXPECT_EQ(SQLDialect::getCharLength(c.word), c.length) << c.word;
    }
}

// Records the bindings and the texts that reach the driver.
class RecordingApi : public OdbcApi {
public:
    // One recorded bindParameter call: the marker's number and the C type, SQL type and column
    // size chosen from its marker word.
    struct Binding {
        SQLUSMALLINT number;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
    };
    // These are appended in call order and never cleared by this class, so each test clears them
    // before the step it checks.
    std::vector<Binding> bindings;
    std::vector<std::string> executedTexts;
    // Only SQL_DROP frees are counted, so closing a cursor with SQL_CLOSE does not count as
    // freeing the handle.
    int drops = 0;

    SQLRETURN bindParameter(SQLHSTMT aStatement, SQLUSMALLINT aNumber, SQLSMALLINT aDirection,
                            SQLSMALLINT aCType, SQLSMALLINT anSqlType, SQLULEN aColumnSize,
                            SQLSMALLINT aDecimalDigits, SQLPOINTER aValue, SQLLEN aBufferLength,
                            SQLLEN* anIndicator) override {
        // The call is recorded first and then forwarded to the base OdbcApi, so the driver still
        // receives the binding and the statement goes on working.
        bindings.push_back({aNumber, aCType, anSqlType, aColumnSize});
        return OdbcApi::bindParameter(aStatement, aNumber, aDirection, aCType, anSqlType,
                                      aColumnSize, aDecimalDigits, aValue, aBufferLength,
                                      anIndicator);
    }
    SQLRETURN execDirect(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aLength) override {
        // The text is copied up to its terminating NUL. Only direct execution passes here, so
        // prepared executions never appear in executedTexts.
        executedTexts.emplace_back(reinterpret_cast<const char*>(aText));
        return OdbcApi::execDirect(aStatement, aText, aLength);
    }
    SQLRETURN freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) override {
        if (anOption == SQL_DROP) {
            ++drops;
        }
        return OdbcApi::freeStmt(aStatement, anOption);
    }
};

// Statements on SQLite whose ODBC calls are recorded.
class RecordedStatement : public ::testing::Test {
protected:
    // The ASSERT stops the test early when no SQLite driver can be used. The environment is built
    // from the sqlServer dialect and the recording api, and it must exist before the connection,
    // which keeps a pointer to it.
    void SetUp() override {
        ASSERT_TRUE(useDriverOf(Backend::SQLite));
        myDatabase = std::make_unique<TestDatabase>(Backend::SQLite);
        myEnvironment = std::make_unique<SQLEnvironment>(SQLDialect::sqlServer(), api);
        connection = std::make_unique<SQLConnection>(myEnvironment.get());
        myDatabase->connect(*connection, true);
    }
    // Members are destroyed in reverse order of declaration, so myEnvironment would go before
    // connection. Resetting the connection here frees it, and its statements, while the
    // environment and api still exist.
    void TearDown() override { connection.reset(); }

    // The first member, so it is built before SetUp and destroyed after everything that calls
    // through it.
    RecordingApi api;
    std::unique_ptr<SQLConnection> connection;

private:
    std::unique_ptr<TestDatabase> myDatabase;
    std::unique_ptr<SQLEnvironment> myEnvironment;
};

// Each word is placed second, behind an ?int? marker, so the binding checked is number 2. As the
// cases show, char lengths from 1 to 8000 bind SQL_VARCHAR with that size. A length above 8000, a
// zero length or a missing length switches to SQL_LONGVARCHAR with size 1000000000, the same size
// void uses for binary.
TEST_F(RecordedStatement, EachMarkerWordBindsItsTypes) {
    struct Case {
        const char* word;
        SQLSMALLINT cType;
        SQLSMALLINT sqlType;
        SQLULEN columnSize;
    };
    const Case cases[] = {
        {"bool", SQL_C_BIT, SQL_BIT, 1},
        {"char[1]", SQL_C_CHAR, SQL_VARCHAR, 1},
        {"char[80]", SQL_C_CHAR, SQL_VARCHAR, 80},
        {"char[8000]", SQL_C_CHAR, SQL_VARCHAR, 8000},
        {"char[8001]", SQL_C_CHAR, SQL_LONGVARCHAR, 1000000000},
        {"char[0]", SQL_C_CHAR, SQL_LONGVARCHAR, 1000000000},
        {"char[]", SQL_C_CHAR, SQL_LONGVARCHAR, 1000000000},
        {"char", SQL_C_CHAR, SQL_LONGVARCHAR, 1000000000},
        {"double", SQL_C_DOUBLE, SQL_DOUBLE, 15},
        {"float", SQL_C_FLOAT, SQL_REAL, 7},
        {"int", SQL_C_SLONG, SQL_INTEGER, 10},
        {"timestamp", SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19},
        {"unsigned", SQL_C_ULONG, SQL_NUMERIC, 10},
        {"void", SQL_C_BINARY, SQL_LONGVARBINARY, 1000000000},
    };
    for (const Case& c : cases) {
        // Cleared each round so that bindings[1] is the second marker of this execute and not one
        // left from an earlier case.
        api.bindings.clear();
        SQLStatement statement = connection->execute(
            (std::string("SELECT ?int?, ?") + c.word + "?").c_str());
        ASSERT_EQ(api.bindings.size(), 2u) << c.word;
        EXPECT_EQ(api.bindings[1].number, 2) << c.word;
        EXPECT_EQ(api.bindings[1].cType, c.cType) << c.word;
        EXPECT_EQ(api.bindings[1].sqlType, c.sqlType) << c.word;
        EXPECT_EQ(api.bindings[1].columnSize, c.columnSize) << c.word;
    }
}

TEST_F(RecordedStatement, UnknownMarkerWordIsRefused) {
    for (const char* word : {"long", "Int", "", "x[80]"}) {
        const std::string sql = std::string("SELECT ?") + word + "?";
        EXPECT_EQ(errorTextOf([&] { connection->execute(sql.c_str()); }),
                  std::string("ERROR IN SQLConnection::bindParameters [UNKNTYPE] Unknown type: ") +
                      word + " is SQL command");
    }
}

// With markers present, execute only binds. The text reaches execDirect once sendParameters runs
// after every marker has a value, and it arrives with the marker words stripped.
TEST_F(RecordedStatement, TextWithMarkersRunsWhenItsValuesAreSent) {
    run(*connection, "CREATE TABLE t (a NUMERIC(10), b VARCHAR(80))");
    api.executedTexts.clear();
    SQLStatement statement = connection->execute("INSERT INTO t (a, b) VALUES (?unsigned?, ?char[80]?)");
    EXPECT_EQ(statement.getParameterCount(), 2);
    EXPECT_TRUE(api.executedTexts.empty());
    statement.set(7u);
    statement.set("seven");
    statement.sendParameters();
    EXPECT_EQ(api.executedTexts, std::vector<std::string>{"INSERT INTO t (a, b) VALUES (?, ?)"});
}

// Without markers, execute runs the text at once. sendParameters then has nothing to send and does
// not run it again, so exactly one text is recorded.
TEST_F(RecordedStatement, TextWithoutMarkersRunsAtOnce) {
    api.executedTexts.clear();
    SQLStatement statement = connection->execute("CREATE TABLE t (a INTEGER)");
    EXPECT_EQ(api.executedTexts, std::vector<std::string>{"CREATE TABLE t (a INTEGER)"});
    EXPECT_EQ(statement.getParameterCount(), 0);
    statement.sendParameters();  // nothing to send
    EXPECT_EQ(api.executedTexts.size(), 1u);
}

// Copy construction and copy assignment share one handle and one value queue, and the
// self-assignment must leave that intact. The values set through first and second fill markers 1
// and 2, so the row is a=1, b=2 and a*10+b is 12. After all three copies leave scope, exactly one
// drop is recorded.
TEST_F(RecordedStatement, CopiesShareOneHandleFreedOnce) {
    run(*connection, "CREATE TABLE t (a INTEGER, b INTEGER)");
    api.drops = 0;
    {
        SQLStatement first = connection->execute("INSERT INTO t (a, b) VALUES (?int?, ?int?)");
        SQLStatement second = first;
        SQLStatement third;
        third = second;
        third = third;
        EXPECT_EQ(second.getHandle(), first.getHandle());
        first.set(1);
        second.set(2);  // the queue and the position are shared
        third.sendParameters();
    }
    EXPECT_EQ(api.drops, 1);
    EXPECT_EQ(queryInt(*connection, "SELECT a * 10 + b FROM t"), 12);
}

// close(true) drops the handle and sets it to nullptr. The later closes and the destructor then
// make no further SQL_DROP call, so drops stays at 1.
TEST_F(RecordedStatement, DroppedHandleIsNotFreedAgain) {
    api.drops = 0;
    {
        SQLStatement statement = connection->execute("SELECT 1");
        statement.close(true);
        EXPECT_EQ(statement.getHandle(), nullptr);
        statement.close(true);   // no handle: nothing
        statement.close(false);  // no handle: nothing
    }
    EXPECT_EQ(api.drops, 1);
}

// Statements on both real drivers.
class Statement : public BackendTest {};

// Only ?int? is a marker here. Both quoted texts are stored as written, and the doubled quote
// reads back as a single quote.
TEST_P(Statement, QuestionMarkInsideALiteralIsNoMarker) {
    createTable("t", {"char[80]", "char[80]"});
    auto connection = connect(true);
    SQLStatement insert = connection->execute(
        "INSERT INTO t (id, c1, c2) VALUES (?int?, 'why?', 'it''s ?')");
    insert.set(1);
    insert.sendParameters();
    SQLStatement select = connection->execute("SELECT id, c1, c2 FROM t WHERE c1 = 'why?'");
    ASSERT_TRUE(select.fetch());
    int id = 0;
    Kov::String first, second;
    select.get(id).get(first).get(second);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(std::string(first), "why?");
    EXPECT_EQ(std::string(second), "it's ?");
}

// A value past the last marker would name an indicator cell outside the
// statement's; it is refused and nothing is queued.
TEST_P(Statement, ValueBeyondTheMarkersIsRefused) {
    createTable("t", {"char[80]"});
    auto connection = connect(true);
    SQLStatement insert = connection->execute("INSERT INTO t (id, c1) VALUES (?int?, ?char[80]?)");
    insert.set(1);
    insert.set("one");
    // The third value is refused, while the two earlier values stay queued, so sendParameters
    // still inserts exactly one row with 'one'.
    EXPECT_EQ(errorTextOf([&] { insert.set("two"); }),
              "ERROR IN SQLStatement::set [PARAMS] A value beyond the statement's 2 parameters");
    insert.sendParameters();
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t WHERE c1 = 'one'"), 1);

    // A statement without markers and a default-constructed statement both have 0 parameters, so
    // set is refused for any value type.
    SQLStatement plain = connection->execute("DELETE FROM t");
    EXPECT_EQ(errorTextOf([&] { plain.set(Kov::Blob("x", 1)); }),
              "ERROR IN SQLStatement::set [PARAMS] A value beyond the statement's 0 parameters");
    SQLStatement empty;
    EXPECT_EQ(errorTextOf([&] { empty.set(Kov::String("x")); }),
              "ERROR IN SQLStatement::set [PARAMS] A value beyond the statement's 0 parameters");
}

// Both sendParameters and a prepared execute check that every marker has a value before running,
// so neither half-filled insert adds a row.
TEST_P(Statement, TextIsNotRunBeforeEveryMarkerHasAValue) {
    createTable("t", {"int"});
    auto connection = connect(true);
    SQLStatement insert = connection->execute("INSERT INTO t (id, c1) VALUES (?int?, ?int?)");
    insert.set(1);
    EXPECT_EQ(errorTextOf([&] { insert.sendParameters(); }),
              "ERROR IN SQLStatement::sendParameters [PARAMS] 1 of the statement's 2 parameters "
              "have a value");
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 0);

    SQLStatement prepared = connection->createStatement();
    prepared.prepare("INSERT INTO t (id, c1) VALUES (?int?, ?int?)");
    prepared.set(1);
    EXPECT_EQ(errorTextOf([&] { prepared.execute(); }),
              "ERROR IN SQLStatement::execute [PARAMS] 1 of the statement's 2 parameters have a "
              "value");
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t"), 0);
}

// One prepared insert runs three times with fresh values, covering a long text, an empty text and
// a 12000-byte blob. The ?char? marker has no length, so it binds as long text.
TEST_P(Statement, PreparedStatementRunsAgainWithNewValues) {
    createTable("t", {"char[20]", "void"});
    auto connection = connect(true);
    SQLStatement insert = connection->createStatement();
    insert.prepare("INSERT INTO t (id, c1, c2) VALUES (?int?, ?char?, ?void?)");
    const char* texts[] = {"a fairly long text", "", "mid"};
    const int sizes[] = {3, 0, 12000};
    for (int i = 0; i < 3; ++i) {
        insert.set(i);
        insert.set(texts[i]);
        // The blob for row i is sizes[i] copies of 'a'+i (row 2 is 12000 'c' bytes). The same
        // expression rebuilds it for the comparison below.
        insert.set(Kov::Blob(std::string(sizes[i], char('a' + i)).data(), sizes[i]));
        insert.execute();
    }
    SQLStatement select = connection->createStatement();
    select.prepare("SELECT c1, c2 FROM t WHERE id = ?int?");
    // The two rounds show that one prepared select can be set, executed and closed repeatedly.
    // close(false) ends the cursor, and the next execute still works on the same statement.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            select.set(i);
            select.execute();
            ASSERT_TRUE(select.fetch());
            Kov::String text;
            Kov::Blob bytes;
            select.get(text).get(bytes);
            EXPECT_EQ(std::string(text), texts[i]);
            EXPECT_EQ(bytes, Kov::Blob(std::string(sizes[i], char('a' + i)).data(), sizes[i]));
            EXPECT_FALSE(select.fetch());
            select.close(false);
        }
    }
}

// Each row gets c1 = i % 2, so ids 1 and 3 have c1 = 1 and the update reports 2. No row has c1 =
// 7, and the final delete counts all five rows.
TEST_P(Statement, RowCountsOfChanges) {
    createTable("t", {"int"});
    auto connection = connect(true);
    for (int i = 0; i < 5; ++i) {
        SQLStatement insert = connection->execute("INSERT INTO t (id, c1) VALUES (?int?, ?int?)");
        insert.set(i);
        insert.set(i % 2);
        insert.sendParameters();
        EXPECT_EQ(insert.getRowCount(), 1);
    }
    SQLStatement update = connection->execute("UPDATE t SET c1 = 5 WHERE c1 = ?int?");
    update.set(1);
    update.sendParameters();
    EXPECT_EQ(update.getRowCount(), 2);
    EXPECT_EQ(connection->execute("DELETE FROM t WHERE c1 = 7").getRowCount(), 0);
    EXPECT_EQ(connection->execute("DELETE FROM t").getRowCount(), 5);
}

TEST_P(Statement, FetchEndsAfterTheLastRow) {
    createTable("t", {"int"});
    auto connection = connect(true);
    run(*connection, "INSERT INTO t (id, c1) VALUES (1, 10)");
    run(*connection, "INSERT INTO t (id, c1) VALUES (2, 20)");
    SQLStatement select = connection->execute("SELECT id, c1 FROM t ORDER BY id");
    int id = 0, value = 0;
    ASSERT_TRUE(select.fetch());
    select.get(id).get(value);
    // Both columns are packed into one check: id 1 and value 10 give 1*100+10 = 110.
    EXPECT_EQ(id * 100 + value, 110);
    ASSERT_TRUE(select.fetch());
    select.get(id).get(value);
    EXPECT_EQ(id * 100 + value, 220);
    EXPECT_FALSE(select.fetch());
}

// A default-constructed statement has no handle. fetch and execute report the invalid-handle
// error, while close(false) does nothing.
TEST_P(Statement, StatementWithoutHandleReportsAnInvalidHandle) {
    SQLStatement empty;
    EXPECT_EQ(errorTextOf([&] { empty.fetch(); }),
              "ERROR IN INVHNDL [ODBCLib] A used odbc handle is invalid");
    EXPECT_EQ(errorTextOf([&] { empty.execute("SELECT 1"); }),
              "ERROR IN INVHNDL [ODBCLib] A used odbc handle is invalid");
    empty.close(false);  // no handle: nothing
}

// Runs the parameterised Statement tests over the real backends.
KOV_ON_REAL_BACKENDS(Statement);

}  // namespace
}  // namespace odbctest
