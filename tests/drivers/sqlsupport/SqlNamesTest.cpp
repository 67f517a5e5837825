// Tests of the checks of model names, of reserved words written quoted,
// and of the copy statement of a layout change.
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlReservedWords.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Exception.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Kov::SqlReservedWords;

const SqlReservedWords& bracketWords() {
    static const SqlReservedWords theWords(SqlReservedWords::Quotes::Brackets,
                                           {"order", "DATE", "Desc"});
    return theWords;
}

const SqlReservedWords& capitalWords() {
    static const SqlReservedWords theWords(SqlReservedWords::Quotes::CapitalsInQuotes,
                                           {"ORDER", "DATE"});
    return theWords;
}

TEST(SqlNamesTest, OnlyPlainIdentifiersPass) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"Person", true},       {"_x", true},       {"a1_B2", true},      {"KovObjectID", true},
        {"", false},            {"1a", false},      {"a b", false},       {"a;b", false},
        {"a'b", false},         {"a-b", false},     {"[a]", false},       {"\"a\"", false},
        {"a.b", false},         {"Naïve", false},   {"a\nb", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Kov::isSqlIdentifier(each.name), each.plain) << each.name;
    }
    EXPECT_FALSE(Kov::isSqlIdentifier(nullptr));
}

TEST(SqlNamesTest, FieldListsAreIdentifiersBetweenCommas) {
    const struct {
        const char* fields;
        bool plain;
    } cases[] = {
        {"Name", true},   {"Plate,Doors", true}, {" Plate , Doors ", true}, {"", false},
        {"a,,b", false},  {"a,", false},         {"a b", false},            {"a;DROP", false},
        {"a DESC", false},
    };
    for (const auto& each : cases) {
        bool refused = false;
        try {
            Kov::requireSqlFieldList(each.fields, "BADNAME", "test");
        } catch (const Kov::Exception& refusal) {
            refused = true;
            EXPECT_STREQ(refusal.getCode(), "BADNAME");
            EXPECT_NE(std::string(refusal.getMessage()).find(each.fields), std::string::npos);
        }
        EXPECT_EQ(refused, !each.plain) << each.fields;
    }
}

TEST(SqlNamesTest, StringLiteralsDoubleTheirQuotes) {
    EXPECT_EQ(std::string(Kov::sqlStringLiteral("Fleet")), "'Fleet'");
    EXPECT_EQ(std::string(Kov::sqlStringLiteral("")), "''");
    EXPECT_EQ(std::string(Kov::sqlStringLiteral("x' OR '1'='1")), "'x'' OR ''1''=''1'");
}

// A reserved word, in any letter case, is written between the database's
// quotes (Oracle's in capitals, as it folds names); any other name, a
// longer one holding a reserved word included, stays as it is; in an
// index's field list only the names are written, not ASC or DESC.
TEST(SqlReservedWordsTest, AReservedWordIsWrittenQuotedAnyOtherNameAsItIs) {
    const struct {
        const char* name;
        const char* bracketed;
        const char* capitals;
    } cases[] = {
        {"Order", "[Order]", "\"ORDER\""},   {"date", "[date]", "\"DATE\""},
        {"ORDER", "[ORDER]", "\"ORDER\""},   {"Orders", "Orders", "Orders"},
        {"Order_pk", "Order_pk", "Order_pk"}, {"Desk", "Desk", "Desk"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(std::string(bracketWords().written(each.name)), each.bracketed);
        EXPECT_EQ(std::string(capitalWords().written(each.name)), each.capitals);
    }
    EXPECT_EQ(std::string(bracketWords().writtenFields("Plate, Date")), "Plate, [Date]");
    EXPECT_EQ(std::string(bracketWords().writtenFields(" Order ,Date,Seats")),
              " [Order] ,[Date],Seats");
    EXPECT_EQ(std::string(bracketWords().writtenFields("Date DESC, Desc ASC")),
              "[Date] DESC, [Desc] ASC");
    EXPECT_EQ(std::string(capitalWords().writtenFields("Pages, Filed DESC")), "Pages, Filed DESC");
}

// Shared columns are copied whatever their letter case; new ones get
// their empty value; columns only the old layout had stay behind.
TEST(SqlTableCopyTest, TheCopyTakesSharedColumnsAndFillsNewOnes) {
    const std::vector<Kov::SqlNewColumn> columns = {
        {"KovObjectID", "0", {}, {}},
        {"KovVersion", "0", {}, {}},
        {"Name", "NULL", {}, {}},
        {"Built", "CURRENT_TIMESTAMP", {}, {}}};
    const std::vector<Kov::SqlStoredColumn> old = {
        {"kovobjectid", {}}, {"KOVVERSION", {}}, {"Name", {}}, {"Gone", {}}};
    EXPECT_EQ(std::string(Kov::sqlCopyStatement("Car", "Car_kovn", columns, old, bracketWords())),
              "INSERT INTO Car_kovn(KovObjectID, KovVersion, Name, Built) SELECT KovObjectID, "
              "KovVersion, Name, CURRENT_TIMESTAMP FROM Car");
    EXPECT_NE(Kov::sqlStoredColumn(old, "gone"), nullptr);
    EXPECT_EQ(Kov::sqlStoredColumn(old, "Built"), nullptr);
    // Reserved words quoted, in the table's name and the columns'.
    const std::vector<Kov::SqlNewColumn> ordered = {{"KovObjectID", "0", {}, {}},
                                                    {"Date", "SYSDATE", {}, {}},
                                                    {"Order", "0", {}, {}}};
    EXPECT_EQ(std::string(Kov::sqlCopyStatement("Order_kovn", "Order", ordered,
                                                {{"KOVOBJECTID", {}}, {"DATE", {}}},
                                                capitalWords())),
              "INSERT INTO \"ORDER\"(KovObjectID, \"DATE\", \"ORDER\") SELECT KovObjectID, "
              "\"DATE\", 0 FROM Order_kovn");
}

}  // namespace
