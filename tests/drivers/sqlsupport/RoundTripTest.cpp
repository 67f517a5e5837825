// Every value of every marker type, sent through direct and through
// prepared execution, read back unchanged from both real drivers; long
// texts and binary data around the piece sizes (5000 and 10000 bytes);
// NULLs; and a dialect of another driver.
#include "BackendTest.h"

#include <drivers/sqlsupport/SQLDialect.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace odbctest {
namespace {

// Values in a form that gtest compares and prints.
template <class T>
T comparable(const T& aValue) {
    return aValue;
}
std::string comparable(const Kov::String& aValue) {
    return std::string(aValue);
}
std::string comparable(const Kov::Blob& aValue) {
    return aValue.size() == 0 ? std::string()
                              : std::string(static_cast<const char*>(aValue.getData()),
                                            aValue.size());
}
std::string comparable(const Kov::Timestamp& aValue) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", aValue.getYear(),
                  aValue.getMonth(), aValue.getDate(), aValue.getHour(), aValue.getMinute(),
                  aValue.getSecond());
    return text;
}

// A text of the given length whose characters follow a pattern, so that
// a lost, doubled or moved piece shows.
Kov::String patternText(int aLength) {
    std::string text;
    for (int i = 0; i < aLength; ++i) {
        text += char('a' + (i * 7 + i / 26) % 26);
    }
    return Kov::String(text.c_str());
}

Kov::Blob patternBytes(int aSize) {
    std::string bytes;
    for (int i = 0; i < aSize; ++i) {
        bytes += char((i * 31 + i / 256) % 256);
    }
    return Kov::Blob(bytes.data(), aSize);
}

class RoundTrip : public BackendTest {
protected:
    // Stores every value through direct and through prepared execution and
    // reads each back, value first and id second.
    template <class T>
    void check(const char* aMarker, const std::vector<T>& aValues) {
        createTable("direct", {aMarker});
        createTable("prepared", {aMarker});
        const std::string marker = std::string("?") + aMarker + "?";
        auto connection = connect(false);
        for (size_t i = 0; i < aValues.size(); ++i) {
            SQLStatement insert = connection->execute(
                ("INSERT INTO direct (id, c1) VALUES (?int?, " + marker + ")").c_str());
            insert.set(static_cast<int>(i));
            insert.set(aValues[i]);
            insert.sendParameters();
        }
        SQLStatement prepared = connection->createStatement();
        prepared.prepare(("INSERT INTO prepared (id, c1) VALUES (?int?, " + marker + ")").c_str());
        for (size_t i = 0; i < aValues.size(); ++i) {
            prepared.set(static_cast<int>(i));
            prepared.set(aValues[i]);
            prepared.execute();
        }
        connection->commit();

        for (const char* table : {"direct", "prepared"}) {
            SQLStatement select = connection->execute(
                (std::string("SELECT c1, id FROM ") + table + " ORDER BY id").c_str());
            for (size_t i = 0; i < aValues.size(); ++i) {
                ASSERT_TRUE(select.fetch()) << table << " row " << i;
                T value{};
                int id = -1;
                select.get(value);
                EXPECT_FALSE(select.isNull()) << table << " row " << i;
                select.get(id);
                EXPECT_EQ(id, static_cast<int>(i)) << table;
                EXPECT_EQ(comparable(value), comparable(aValues[i])) << table << " row " << i;
            }
            EXPECT_FALSE(select.fetch()) << table;
        }
    }
};

TEST_P(RoundTrip, Int) {
    check<int>("int", {INT_MIN, -1000000000, -999999999, -1, 0, 1, 999999999, INT_MAX});
}

TEST_P(RoundTrip, Unsigned) {
    check<unsigned int>("unsigned", {0u, 1u, 2147483647u, 2147483648u, 4294967295u});
}

TEST_P(RoundTrip, Bool) {
    check<bool>("bool", {true, false});
}

TEST_P(RoundTrip, Float) {
    check<float>("float", {0.0f, -1.5f, 0.1f, 3.25e10f, FLT_MAX, -FLT_MIN});
}

TEST_P(RoundTrip, Double) {
    std::vector<double> values = {0.0, -0.1, 1e300, -2.5e-308, 123456789.125, 0.333333333333333};
    // The SQLite driver reads a double through a text of 15 significant
    // digits; PostgreSQL keeps every bit.
    if (onPostgres()) {
        values.insert(values.end(), {1.0 / 3.0, -DBL_MIN, DBL_MAX, 123456789.123456789});
    }
    check<double>("double", values);
}

TEST_P(RoundTrip, Timestamp) {
    check<Kov::Timestamp>("timestamp", {Kov::Timestamp(2024, 2, 29, 23, 59, 59),
                                        Kov::Timestamp(1970, 1, 1, 0, 0, 0),
                                        Kov::Timestamp(1900, 1, 1, 12, 30, 1),
                                        Kov::Timestamp(7899, 12, 31, 23, 59, 59),
                                        Kov::Timestamp(1, 1, 1, 0, 0, 0)});
}

TEST_P(RoundTrip, BoundedText) {
    check<Kov::String>("char[80]", {"a", "it's", "?", "x'?'y", "a;b{c}", "gr\xc3\xbc\xc3\x9f" "e",
                                    " blanks at both ends ", patternText(80)});
}

// Texts are read in pieces of 4999 characters.
TEST_P(RoundTrip, LongText) {
    std::vector<Kov::String> texts;
    for (int length : {1, 4998, 4999, 5000, 5001, 9998, 9999, 10000, 10001, 25000}) {
        texts.push_back(patternText(length));
    }
    check<Kov::String>("char", texts);
}

// Binary data is read in pieces of 10000 bytes.
TEST_P(RoundTrip, Binary) {
    std::vector<Kov::Blob> blobs;
    for (int size : {0, 1, 256, 9999, 10000, 10001, 19999, 20000, 20001, 35000}) {
        blobs.push_back(patternBytes(size));
    }
    check<Kov::Blob>("void", blobs);
}

// A NULL String or Blob reads as empty; the other reads leave the
// variable as it was.  An empty String is sent as NULL; an empty text
// stored otherwise is no NULL.
TEST_P(RoundTrip, Nulls) {
    createTable("t", {"int", "unsigned", "bool", "float", "double", "timestamp", "char[80]",
                      "char", "void"});
    auto connection = connect(true);
    run(*connection, "INSERT INTO t (id) VALUES (1)");
    SQLStatement insert = connection->execute("INSERT INTO t (id, c7, c8) VALUES (2, ?char[80]?, '')");
    insert.set(Kov::String());
    insert.sendParameters();
    EXPECT_EQ(queryInt(*connection, "SELECT COUNT(*) FROM t WHERE c7 IS NULL"), 2);

    SQLStatement select =
        connection->execute("SELECT c1, c2, c3, c4, c5, c6, c7, c9, c8 FROM t ORDER BY id");
    for (int row = 1; row <= 2; ++row) {
        ASSERT_TRUE(select.fetch());
        int i = 42;
        unsigned int u = 43;
        bool b = true;
        float f = 4.5f;
        double d = 5.5;
        Kov::Timestamp when(2001, 2, 3, 4, 5, 6);
        Kov::String text("x");
        Kov::Blob bytes("y", 1);
        select.get(i);
        EXPECT_TRUE(select.isNull());
        select.get(u);
        EXPECT_TRUE(select.isNull());
        select.get(b);
        EXPECT_TRUE(select.isNull());
        select.get(f);
        EXPECT_TRUE(select.isNull());
        select.get(d);
        EXPECT_TRUE(select.isNull());
        select.get(when);
        EXPECT_TRUE(select.isNull());
        select.get(text);
        EXPECT_TRUE(select.isNull());
        select.get(bytes);
        EXPECT_TRUE(select.isNull());
        EXPECT_EQ(i, 42);
        EXPECT_EQ(u, 43u);
        EXPECT_TRUE(b);
        EXPECT_EQ(f, 4.5f);
        EXPECT_EQ(d, 5.5);
        EXPECT_EQ(comparable(when), "2001-02-03 04:05:06");
        EXPECT_EQ(std::string(text), "");
        EXPECT_TRUE(bytes.isEmpty());

        Kov::String stored("x");
        select.get(stored);
        EXPECT_EQ(std::string(stored), "");
        EXPECT_EQ(select.isNull(), row == 1);
    }
}

// A driver with other needs brings a dialect of its own; ODBCLib follows
// it.  This one reads whole numbers as 32-bit integers, sends empty texts
// as empty texts and binds unsigned values as INTEGER.
class OtherDialect : public SQLDialect {
public:
    bool readsWholeNumbersAsText() const override { return false; }
    bool sendsEmptyTextAsNull() const override { return false; }
    bool bindingFor(const Kov::String& aWord, MarkerBinding& aBinding) const override {
        if (aWord.size() > 0 && aWord[0] == 'u') {
            aBinding = {SQL_C_ULONG, SQL_INTEGER, 10};
            return true;
        }
        return SQLDialect::bindingFor(aWord, aBinding);
    }
};

TEST_P(RoundTrip, AnotherDialectIsFollowed) {
    createTable("t", {"char[80]", "unsigned"});
    OtherDialect dialect;
    SQLEnvironment environment(dialect);
    SQLConnection connection(&environment);
    database().connect(connection, true);
    SQLStatement insert =
        connection.execute("INSERT INTO t (id, c1, c2) VALUES (?int?, ?char[80]?, ?unsigned?)");
    insert.set(INT_MIN);
    insert.set(Kov::String());
    insert.set(2147483647u);
    insert.sendParameters();
    EXPECT_EQ(queryInt(connection, "SELECT COUNT(*) FROM t WHERE c1 = ''"), 1);
    EXPECT_EQ(queryInt(connection, "SELECT id FROM t"), INT_MIN);
}

KOV_ON_REAL_BACKENDS(RoundTrip);

}  // namespace
}  // namespace odbctest
