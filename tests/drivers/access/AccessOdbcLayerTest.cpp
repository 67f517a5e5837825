// The ODBC layer as the Access driver runs it: the marker bindings of the
// Access dialect (texts up to 255 characters as VARCHAR, longer or
// unbounded ones as long text, unsigned values as INTEGER), the connection
// text, empty texts stored as empty values, whole numbers read as 32-bit
// integers, prepared statements run again after closing, and direct texts
// sent as they stand; on the test build's Access ODBC driver.
#include "AccessTestSupport.h"

#include <drivers/access/MsxsDatabaseFile.h>
#include <drivers/access/MsxsDialect.h>
#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SQLEnvironment.h>

#include <sqlext.h>

#include <climits>
#include <memory>

namespace {

using Kov::MsxsDialect;

struct BindingCase {
    const char* word;
    SQLSMALLINT cType;
    SQLSMALLINT sqlType;
    SQLULEN columnSize;
};

const BindingCase theBindings[] = {
    {"bool", SQL_C_BIT, SQL_BIT, 1},
    {"char[1]", SQL_C_CHAR, SQL_VARCHAR, 1},
    {"char[255]", SQL_C_CHAR, SQL_VARCHAR, 255},
    {"char[256]", SQL_C_CHAR, SQL_LONGVARCHAR, 64000},
    {"char[0]", SQL_C_CHAR, SQL_LONGVARCHAR, 64000},
    {"char", SQL_C_CHAR, SQL_LONGVARCHAR, 64000},
    {"char[8000]", SQL_C_CHAR, SQL_LONGVARCHAR, 64000},
    {"double", SQL_C_DOUBLE, SQL_DOUBLE, 15},
    {"float", SQL_C_FLOAT, SQL_REAL, 7},
    {"int", SQL_C_SLONG, SQL_INTEGER, 10},
    {"timestamp", SQL_C_TIMESTAMP, SQL_TIMESTAMP, 19},
    {"unsigned", SQL_C_ULONG, SQL_INTEGER, 10},
    {"void", SQL_C_BINARY, SQL_LONGVARBINARY, 1000000000},
};

// Each row is checked on its own, and SCOPED_TRACE puts the row's word into any failure. Words the
// table lacks must make bindingFor return false. That includes the empty word and "Unsigned",
// which differs from a known word only in case.
TEST(AccessDialect, MarkersBindAsTheAccessTableSays) {
    for (const BindingCase& expected : theBindings) {
        SCOPED_TRACE(expected.word);
        MarkerBinding binding{};
        ASSERT_TRUE(MsxsDialect::access().bindingFor(expected.word, binding));
        EXPECT_EQ(binding.cType, expected.cType);
        EXPECT_EQ(binding.sqlType, expected.sqlType);
        EXPECT_EQ(binding.columnSize, expected.columnSize);
    }
    MarkerBinding binding{};
    for (const char* unknown : {"", "long", "Unsigned", "x"}) {
        EXPECT_FALSE(MsxsDialect::access().bindingFor(unknown, binding)) << unknown;
    }
}

// The first argument does not reach the text, as the "ignored" case shows. A password holding a
// semicolon is wrapped in braces: "x;DBQ=/etc/passwd" becomes PWD={x;DBQ=/etc/passwd}, so the DBQ
// inside it is part of the password.
TEST(AccessDialect, TheConnectionTextNamesTheFileUserAndPassword) {
    EXPECT_EQ(std::string(MsxsDialect::access().connectionText(nullptr, "/data/shop.mdb", "admin",
                                                                "pw")),
              "Driver=Microsoft Access Driver (*.mdb);DBQ=/data/shop.mdb;UID=admin;PWD=pw;");
    // A value cannot add an attribute of its own.
    EXPECT_EQ(std::string(MsxsDialect::access().connectionText("ignored", "a.mdb", "u",
                                                                "x;DBQ=/etc/passwd")),
              "Driver=Microsoft Access Driver (*.mdb);DBQ=a.mdb;UID=u;PWD={x;DBQ=/etc/passwd};");
    // The ODBC tests below rest on these three answers: whole numbers are read into int, empty
    // texts are bound as values, and execute sends its text unparsed.
    EXPECT_FALSE(MsxsDialect::access().readsWholeNumbersAsText());
    EXPECT_FALSE(MsxsDialect::access().sendsEmptyTextAsNull());
    EXPECT_TRUE(MsxsDialect::access().sendsDirectTextAsItStands());
}

// A connection to a new database file of the test's own.
class AccessOdbcLayerTest : public accesstest::AccessTest {
protected:
    // The base SetUp runs first because the file is created at myFile. The connection is given the
    // environment's raw pointer and logs in as admin with an empty password.
    void SetUp() override {
        AccessTest::SetUp();
        Kov::MsxsDatabaseFile::create(myFile.c_str());
        myEnvironment = std::make_unique<SQLEnvironment>(MsxsDialect::access());
        myConnection = std::make_unique<SQLConnection>(myEnvironment.get());
        myConnection->connect(nullptr, myFile.c_str(), "admin", "", true);
    }
    // The connection is released before the environment whose pointer it holds, so it never
    // outlives that environment.
    void TearDown() override {
        myConnection.reset();
        myEnvironment.reset();
        AccessTest::TearDown();
    }

    // Runs a text for its effect only; the statement it returns is dropped.
    void run(const char* aSql) { myConnection->execute(aSql); }

    std::unique_ptr<SQLEnvironment> myEnvironment;
    std::unique_ptr<SQLConnection> myConnection;
};

// Each value sits at an edge. The 255 and 256 character texts fall on either side of the VARCHAR
// limit in theBindings. The 70000 character text is longer than the 64000 column size a long text
// marker reports, so reading it back whole shows that size does not cut it.
TEST_F(AccessOdbcLayerTest, ValuesOfEveryMarkerComeBackFromTheirColumns) {
    run("CREATE TABLE t(u INTEGER NOT NULL, i INTEGER NOT NULL, s VARCHAR(255) NULL, "
        "l LONGTEXT NULL, n LONGTEXT NULL)");
    SQLStatement insert = myConnection->prepare(
        "INSERT INTO t(u, i, s, l, n) VALUES(?unsigned?, ?int?, ?char[255]?, ?char[256]?, "
        "?char[0]?)");
    const std::string short255(255, 's');
    const std::string long256(256, 'l');
    const std::string longest(70000, 'n');
    // The set calls fill the markers in their order in the text, so this value goes to ?unsigned?
    // and the next to ?int?. 2147483647 is the largest unsigned value a signed 32-bit INTEGER
    // column holds.
    insert.set(2147483647u);
    insert.set(INT_MIN);
    insert.set(Kov::String(short255.c_str()));
    insert.set(Kov::String(long256.c_str()));
    insert.set(Kov::String(longest.c_str()));
    insert.execute();

    SQLStatement select = myConnection->execute("SELECT u, i, s, l, n FROM t");
    ASSERT_TRUE(select.fetch());
    unsigned int u = 0;
    int i = 0;
    Kov::String s, l, n;
    // Each get returns the statement, and successive gets read the columns left to right.
    select.get(u).get(i).get(s).get(l).get(n);
    EXPECT_EQ(u, 2147483647u);
    EXPECT_EQ(i, INT_MIN);
    EXPECT_EQ(std::string(s), short255);
    EXPECT_EQ(std::string(l), long256);
    EXPECT_EQ(std::string(n), longest);
}

// Both columns are bound with empty texts. The count requires each to equal '' and to be NOT NULL,
// so a value stored as NULL would leave 0 rows.
TEST_F(AccessOdbcLayerTest, AnEmptyTextIsStoredAsAnEmptyValueNotAsNull) {
    run("CREATE TABLE t(s VARCHAR(20) NULL, l LONGTEXT NULL)");
    SQLStatement insert =
        myConnection->prepare("INSERT INTO t(s, l) VALUES(?char[20]?, ?char[0]?)");
    insert.set(Kov::String(""));
    insert.set(Kov::String(""));
    insert.execute();
    SQLStatement count = myConnection->execute(
        "SELECT COUNT(*) FROM t WHERE s = '' AND l = '' AND s IS NOT NULL AND l IS NOT NULL");
    ASSERT_TRUE(count.fetch());
    int rows = 0;
    count.get(rows);
    EXPECT_EQ(rows, 1);

    // A NULL read back is empty all the same, and says it was NULL.
    run("INSERT INTO t(s, l) VALUES(NULL, NULL)");
    SQLStatement nulls = myConnection->execute("SELECT s FROM t WHERE s IS NULL");
    ASSERT_TRUE(nulls.fetch());
    // The value starts non-empty, so an empty result shows that get clears it when it reads a
    // NULL.
    Kov::String value("was here");
    nulls.get(value);
    EXPECT_EQ(std::string(value), "");
    EXPECT_TRUE(nulls.isNull());
}

// The handle taken here is compared after each close(false). This shows the statement is run again
// on the same handle and is not prepared anew.
TEST_F(AccessOdbcLayerTest, APreparedStatementRunsAgainAfterItsCursorIsClosed) {
    run("CREATE TABLE t(id INTEGER NOT NULL, name VARCHAR(20) NULL)");
    SQLStatement insert =
        myConnection->prepare("INSERT INTO t(id, name) VALUES(?unsigned?, ?char[20]?)");
    SQLStatement select = myConnection->prepare("SELECT name FROM t WHERE id = ?unsigned?");
    const SQLHSTMT handle = select.getHandle();
    // The rows are 1 "name 1", 2 "name 2" and 3 "name 3". The insert is closed after each run
    // before it is bound again.
    for (unsigned int id = 1; id <= 3; ++id) {
        insert.set(id);
        insert.set(Kov::String("name ") + Kov::String(id));
        insert.execute();
        insert.close(false);
    }
    // The ids are looked up out of their insert order, so each answer must come from the value
    // bound for that run.
    for (unsigned int id : {2u, 3u, 1u}) {
        select.set(id);
        select.execute();
        ASSERT_TRUE(select.fetch());
        Kov::String name;
        select.get(name);
        EXPECT_EQ(std::string(name), "name " + std::to_string(id));
        select.close(false);
        EXPECT_EQ(select.getHandle(), handle);
    }
}

// A parameter count of 0 shows that no marker was taken from the quoted alias or from the literal.
TEST_F(AccessOdbcLayerTest, ADirectTextGoesToTheDatabaseAsItStands) {
    // A "?" outside any literal would be a marker delimiter of a parsed text.
    SQLStatement statement = myConnection->execute("SELECT 7 AS \"how?\", 'a?b' AS second");
    EXPECT_EQ(statement.getParameterCount(), 0);
    const std::vector<Kov::String> names = statement.getColumnNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::string(names[0]), "how?");
    EXPECT_EQ(std::string(names[1]), "second");
    ASSERT_TRUE(statement.fetch());
    int seven = 0;
    Kov::String text;
    statement.get(seven).get(text);
    EXPECT_EQ(seven, 7);
    EXPECT_EQ(std::string(text), "a?b");
}

}  // namespace
