// The type check of an upgrade, store aside: which conditions find the
// stored values a column's new type cannot keep, and how a refusal names
// the first of them.  The store's own tests (a fraction, a float, a longer
// text) are written here as a plain store would.
#include <drivers/sqlsupport/SqlAttributeTypes.h>
#include <drivers/sqlsupport/SqlValueLoss.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Kov;

// A store that runs nothing. It records each text passed to run and each table and condition
// passed to countRows. It answers counts from a script, always offers the same example row, and
// turns refuse into a std::runtime_error the tests can catch. Its SINGLE and LEN condition texts
// stand where a real dialect would write its own.
class PlainStore : public SqlTableStore {
public:
    void run(const String& aText) override { ran.push_back(std::string(aText)); }
    const SqlReservedWords& reservedWords() const override {
        static const SqlReservedWords theWords(SqlReservedWords::Quotes::Brackets, {"DATE"});
        return theWords;
    }
    bool exists(const String&) override { return true; }
    std::vector<SqlStoredColumn> storedColumns(const String&) override { return {}; }
    long long countRows(const String& aTable, const String& aCondition) override {
        counted.push_back(std::string(aTable) + ": " + std::string(aCondition));
        // The n-th count, starting at 1, returns counts[(n - 1) % size]. For example, with {3, 0,
        // 2} the calls return 3, then 0, then 2. With no script every count is 0, so no row loses
        // a value.
        return counts.empty() ? 0 : counts[(counted.size() - 1) % counts.size()];
    }
    bool exampleRow(const String&, const String&, const SqlStoredColumn&, unsigned long& anID,
                    String& aValue) override {
        // Any column asked for yields object 7 holding 9.99, so every refusal message shows this
        // example.
        anID = 7;
        aValue = "9.99";
        return true;
    }
    // The throw keeps the [[noreturn]] promise, so a refusal leaves sqlRefuseLosses by exception.
    [[noreturn]] void refuse(const String& aMessage) override {
        throw std::runtime_error(std::string(aMessage));
    }
    String failureText() const override { return "the failure"; }
    void beforeChange(Model*, String&) override {}
    bool rowsAside(const String&) override { return false; }
    void setRowsAside(Model*, const String&, bool) override {}
    String renameTable(const String&, const String&) const override { return ""; }
    bool rollsBackSchemaChanges() const override { return true; }
    String changesAsSingle(const String& aColumn, const SqlValueType&) const override {
        return "SINGLE(" + aColumn + ") <> " + aColumn;
    }
    String longerThan(const String& aColumn, int aLength, const SqlValueType&) const override {
        return "LEN(" + aColumn + ") > " + String(aLength);
    }

    std::vector<std::string> ran;
    std::vector<std::string> counted;
    std::vector<long long> counts;
};

// This builds a type with only its kind set and every other member at its default.
SqlValueType kind(SqlValueKind aKind) {
    SqlValueType type;
    type.kind = aKind;
    return type;
}

// theNumeric10 is a ten-digit whole decimal and theInteger a 32-bit whole number. The cases
// compare narrower declared types against these.
const SqlValueType theNumeric10 = sqlDecimalWholeType(10);
const SqlValueType theInteger = sqlWholeType(true);

TEST(SqlValueLossTest, EachChangeOfTypeIsCheckedForWhatItCanLose) {
    const struct {
        const char* what;
        SqlValueType stored;
        SqlNewColumn declared;
        const char* condition;  // "" when every value survives
    } cases[] = {
        {"a real into an int", kind(SqlValueKind::Real), sqlAttributeColumn<int>("C", "0"),
         "C <> ROUND(C, 0) OR C < -2147483648 OR C > 2147483647"},
        {"a wide whole number into an int", theNumeric10, sqlAttributeColumn<int>("C", "0"),
         "C < -2147483648 OR C > 2147483647"},
        {"a wide whole number into an unsigned", theNumeric10,
         sqlAttributeColumn<unsigned int>("C", "0"), "C < 0 OR C > 4294967295"},
        {"a 32-bit integer into a long: the same range", theInteger,
         sqlAttributeColumn<long>("C", "0"), ""},
        {"a 32-bit integer into an unsigned long", theInteger,
         sqlAttributeColumn<unsigned long>("C", "0"), "C < 0"},
        {"a whole number into a bool", theNumeric10, sqlAttributeColumn<bool>("C", "0"),
         "C < 0 OR C > 1"},
        {"a real into a bool", kind(SqlValueKind::Real), sqlAttributeColumn<bool>("C", "0"),
         "C <> ROUND(C, 0) OR C < 0 OR C > 1"},
        {"a bool into an int", sqlWholeRange(0, 1, SqlValueKind::Flag), sqlAttributeColumn<int>("C", "0"),
         ""},
        {"a bool stays a bool", sqlWholeRange(-1, 1, SqlValueKind::Flag),
         sqlAttributeColumn<bool>("C", "0"), ""},
        {"a real into a float", kind(SqlValueKind::Real), sqlAttributeColumn<float>("C", "0"),
         "SINGLE(C) <> C"},
        {"a wide whole number into a float", theNumeric10, sqlAttributeColumn<float>("C", "0"),
         "SINGLE(C) <> C"},
        {"a small whole number into a float", sqlWholeRange(0, 255), sqlAttributeColumn<float>("C", "0"),
         ""},
        {"a float into a double", kind(SqlValueKind::Single),
         sqlAttributeColumn<double>("C", "0"), ""},
        {"a whole number into a double", theNumeric10, sqlAttributeColumn<double>("C", "0"), ""},
        {"a longer text into a shorter one", sqlTextType(40), sqlTextColumn("C", "NULL", 10),
         "LEN(C) > 10"},
        {"an unbounded text into a bounded one", sqlTextType(0), sqlTextColumn("C", "NULL", 10),
         "LEN(C) > 10"},
        {"a shorter text into a longer one", sqlTextType(5), sqlTextColumn("C", "NULL", 10), ""},
        {"a text into an unbounded one", sqlTextType(40), sqlTextColumn("C", "NULL", 0), ""},
        {"a number into a text", theNumeric10, sqlTextColumn("C", "NULL", 10), "C IS NOT NULL"},
        {"a text into a date", sqlTextType(20), sqlAttributeColumn<Timestamp>("C", "NOW"),
         "C IS NOT NULL"},
        {"binary data into a text", kind(SqlValueKind::Binary), sqlTextColumn("C", "NULL", 0),
         "C IS NOT NULL"},
        {"a date stays a date", kind(SqlValueKind::Time),
         sqlAttributeColumn<Timestamp>("C", "NOW"), ""},
        {"a type the driver does not know", kind(SqlValueKind::Other),
         sqlAttributeColumn<int>("C", "0"), ""},
        {"an object id, the driver's own", theNumeric10, sqlIdColumn("C", "0"), ""},
        {"a column named as a reserved word, quoted", kind(SqlValueKind::Real),
         sqlAttributeColumn<int>("Date", "0"),
         "[Date] <> ROUND([Date], 0) OR [Date] < -2147483648 OR [Date] > 2147483647"},
    };
    // One store serves every case, because sqlLossCondition only asks it for texts and its
    // reserved words.
    PlainStore store;
    for (const auto& c : cases) {
        // The stored column is named "c", but every condition uses the declared name "C", quoted
        // by the store's reserved words as the Date case shows.
        EXPECT_EQ(std::string(sqlLossCondition(store, {"c", c.stored}, c.declared)), c.condition)
            << c.what;
    }
}

// One statement counts the rows of every checked column; only on the way
// to a refusal is each column counted alone.  A column the table lacks is
// new, and not checked.
TEST(SqlValueLossTest, OneCountChecksTheTableAndARefusalNamesTheFirstColumnThatLoses) {
    // KovObjectID is the id column and is never checked. Owner has no stored column, so it counts
    // as new, and the last string opens every refusal message.
    SqlTableLayout layout{"Car",
                          "CREATE TABLE Car(...)",
                          {sqlIdColumn("KovObjectID", "0"), sqlAttributeColumn<int>("Doors", "0"),
                           sqlTextColumn("Plate", "NULL", 8), sqlTextColumn("Owner", "NULL", 8)},
                          {},
                          "the class Car can not be upgraded to version 2"};
    const std::vector<SqlStoredColumn> stored = {
        {"KOVOBJECTID", theNumeric10}, {"DOORS", kind(SqlValueKind::Real)},
        {"PLATE", sqlTextType(20)}};
    // An unscripted count returns 0, so one combined count suffices. It joins the conditions of
    // Doors and Plate with OR, each in parentheses, and nothing more is counted.
    PlainStore clean;
    sqlRefuseLosses(clean, layout, stored);
    EXPECT_EQ(clean.counted,
              std::vector<std::string>{"Car: (Doors <> ROUND(Doors, 0) OR Doors < -2147483648 OR "
                                       "Doors > 2147483647) OR (LEN(Plate) > 8)"});

    PlainStore lossy;
    // The combined count finds 3 rows. Doors then counts 0 and survives, and Plate counts 2 and is
    // named, making three counts in all.
    lossy.counts = {3, 0, 2};
    try {
        sqlRefuseLosses(lossy, layout, stored);
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
                  "the class Car can not be upgraded to version 2: the field Plate of object 7 "
                  "holds 9.99, which a String(8) can not keep (2 objects hold such values); the "
                  "store is left as it is"
                  ": change or remove those values with a program of the store's version, or "
                  "declare a type that keeps them, then open the store again");
    }
    EXPECT_EQ(lossy.counted.size(), 3u);
    // No statement was run, so the table is left as it was.
    EXPECT_TRUE(lossy.ran.empty());
}

// A value that changes its family of types is refused by that rule, not as
// one the new type can not keep.
TEST(SqlValueLossTest, ARefusalOfAnotherFamilyNamesThatRule) {
    const struct {
        const char* what;
        SqlValueType stored;
        SqlNewColumn declared;
        const char* refusal;
    } cases[] = {
        {"a number into a text", theInteger, sqlTextColumn("C", "NULL", 10),
         "holds 9.99, a number, and no value is converted from one family of types into "
         "another (a number into a String(10))"},
        {"a text into a date", sqlTextType(20), sqlAttributeColumn<Timestamp>("C", "NOW"),
         "holds 9.99, a text, and no value is converted from one family of types into another "
         "(a text into a Timestamp)"},
        {"a date into a number", kind(SqlValueKind::Time), sqlAttributeColumn<int>("C", "0"),
         "holds 9.99, a time, and no value is converted from one family of types into another "
         "(a time into an int)"},
        {"a number into an int", kind(SqlValueKind::Real), sqlAttributeColumn<int>("C", "0"),
         "holds 9.99, which an int can not keep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout declares only the column under test, so the refusal names the field C.
        const SqlTableLayout layout{"Car", "CREATE TABLE Car(...)", {c.declared}, {},
                                    "the class Car can not be upgraded to version 2"};
        PlainStore store;
        // Every count returns 1, so the one column always loses a value.
        store.counts = {1};
        // sqlLossRefusal returns the refusal text rather than throwing it. A change of family,
        // such as number, text or time, gets its own wording, while a real into an int is refused
        // as a value the int cannot keep.
        EXPECT_EQ(std::string(sqlLossRefusal(store, layout, {{"C", c.stored}})),
                  "the class Car can not be upgraded to version 2: the field C of object 7 " +
                      std::string(c.refusal) +
                      "; the store is left as it is: change or remove those values with a "
                      "program of the store's version, or declare a type that keeps them, "
                      "then open the store again");
    }
}

TEST(SqlValueLossTest, ExamplesShowNumbersShortAndTextsQuotedAndCut) {
    // Numbers are shown in their shortest form: 3000000000 without an exponent and -4 without
    // decimals.
    EXPECT_EQ(std::string(sqlExampleOf(9.99, false)), "9.99");
    EXPECT_EQ(std::string(sqlExampleOf(0.1, true)), "0.1");
    EXPECT_EQ(std::string(sqlExampleOf(3000000000.0, false)), "3000000000");
    EXPECT_EQ(std::string(sqlExampleOf(-4.0, false)), "-4");
    // Texts are shown in double quotes. For example, 45 characters are cut to their first 40 and
    // followed by three dots.
    EXPECT_EQ(std::string(sqlExampleOf(String("abcd"))), "\"abcd\"");
    EXPECT_EQ(std::string(sqlExampleOf(String(std::string(45, 'x').c_str()))),
              "\"" + std::string(40, 'x') + "...\"");
}

}  // namespace
