// Tests of the values the drivers write into SQL texts as literals: float
// and double as the shortest text that reads back as the value, and SQL
// Server's text literals, which must survive its line continuation.
#include <drivers/sqlsupport/SQLDialect.h>
#include <drivers/sqlsupport/SqlFloatLiteral.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A double and its text are the same when the text reads back as exactly
// its bits (so -0 stays -0).
bool readsBackAs(const std::string& aText, double aValue) {
    char* end = nullptr;
    const double read = std::strtod(aText.c_str(), &end);
    return *end == '\0' && std::memcmp(&read, &aValue, sizeof read) == 0;
}

bool readsBackAsFloat(const std::string& aText, float aValue) {
    char* end = nullptr;
    const float read = std::strtof(aText.c_str(), &end);
    return *end == '\0' && std::memcmp(&read, &aValue, sizeof read) == 0;
}

TEST(SqlFloatLiteralTest, DoublesAreTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-07, "1e-07"},  // six decimals made it 0.000000
        {0.1, "0.1"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.30000000000000004, "0.30000000000000004"},
        {100, "100"},
        {-7, "-7"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1e300, "1e+300"},  // six decimals made it 301 digits and more
        {-std::numeric_limits<double>::max(), "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {123456789012345680.0, "123456789012345680"},
    };
    for (const auto& each : cases) {
        const std::string text(Kov::sqlFloatLiteral(each.value));
        EXPECT_EQ(text, each.text);
        EXPECT_TRUE(readsBackAs(text, each.value)) << text;
        EXPECT_LE(text.size(), 24u) << text;
    }
}

// A float is written as the double it widens to: read as a double the
// text is that double, read as a float the float itself.
TEST(SqlFloatLiteralTest, FloatsReadBackAsFloatsAndAsTheirDoubles) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.10000000149011612"},
        {1.5f, "1.5"},
        {1e-07f, "1.0000000116860974e-07"},
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028234663852886e+38"},
        {-std::numeric_limits<float>::denorm_min(), "-1.401298464324817e-45"},
    };
    for (const auto& each : cases) {
        const std::string text(Kov::sqlFloatLiteral(each.value));
        EXPECT_EQ(text, each.text);
        EXPECT_TRUE(readsBackAsFloat(text, each.value)) << text;
        EXPECT_TRUE(readsBackAs(text, static_cast<double>(each.value))) << text;
    }
}

TEST(SqlFloatLiteralTest, NaNAndTheInfinitiesHaveNoLiteral) {
    for (double value : {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Kov::sqlFloatLiteral(value).size(), 0) << value;
        EXPECT_EQ(Kov::sqlFloatLiteral(static_cast<float>(value)).size(), 0) << value;
    }
}

// What SQL Server makes of a string expression of quoted literals joined
// by " + " with CHAR(n) (in parentheses when there are several): inside a
// literal '' is one quote, and a backslash right before a line break
// (CR LF, LF or CR) continues the line: both are dropped.
std::string readAsSqlServer(std::string aText) {
    if (aText.size() > 1 && aText.front() == '(' && aText.back() == ')') {
        aText = aText.substr(1, aText.size() - 2);
    }
    std::string value;
    size_t at = 0;
    while (at < aText.size()) {
        if (aText.compare(at, 5, "CHAR(") == 0) {
            const size_t close = aText.find(')', at);
            value += static_cast<char>(std::atoi(aText.c_str() + at + 5));
            at = close + 1;
        } else if (aText[at] == '\'') {
            for (++at; at < aText.size(); ++at) {
                if (aText[at] == '\'') {
                    if (at + 1 < aText.size() && aText[at + 1] == '\'') {
                        value += '\'';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                if (aText[at] == '\\' && at + 1 < aText.size() &&
                    (aText[at + 1] == '\n' || aText[at + 1] == '\r')) {
                    at += aText[at + 1] == '\r' && at + 2 < aText.size() && aText[at + 2] == '\n'
                              ? 2
                              : 1;
                    continue;
                }
                value += aText[at];
            }
        } else if (aText.compare(at, 3, " + ") == 0) {
            at += 3;
        } else {
            ADD_FAILURE() << "unexpected text at " << at << ": " << aText;
            return value;
        }
    }
    return value;
}

TEST(SqlServerStringLiteralTest, ABackslashBeforeALineBreakStaysInTheValue) {
    const struct {
        const char* label;
        const char* value;
        const char* text;
    } cases[] = {
        {"plain", "plain", "'plain'"},
        {"empty", "", "''"},
        {"a quote", "O'Brien", "'O''Brien'"},
        {"a line break alone", "a\nb", "'a\nb'"},
        {"a backslash alone", "a\\b", "'a\\b'"},
        {"backslash, LF", "a\\\nb", "('a\\' + CHAR(10) + 'b')"},
        {"backslash, CR LF", "a\\\r\nb", "('a\\' + CHAR(13) + CHAR(10) + 'b')"},
        {"backslash, CR", "a\\\rb", "('a\\' + CHAR(13) + 'b')"},
        {"at the end", "it's\\\n", "('it''s\\' + CHAR(10))"},
        {"only that", "\\\n", "('\\' + CHAR(10))"},
        {"twice", "x\\\n\\\r\ny", "('x\\' + CHAR(10) + '\\' + CHAR(13) + CHAR(10) + 'y')"},
        {"two backslashes", "a\\\\\nb", "('a\\\\' + CHAR(10) + 'b')"},
        {"a second break stays inside", "a\\\n\nb", "('a\\' + CHAR(10) + '\nb')"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const std::string text(SQLDialect::sqlServer().stringLiteral(each.value));
        EXPECT_EQ(text, each.text);
        EXPECT_EQ(readAsSqlServer(text), each.value);
    }
}

}  // namespace
