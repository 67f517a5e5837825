// Tests of the checks of model names and of the copy statement of a
// layout change.
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Exception.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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
    EXPECT_EQ(std::string(Kov::sqlCopyStatement("Car", "Car_kovn", columns, old)),
              "INSERT INTO Car_kovn(KovObjectID, KovVersion, Name, Built) SELECT KovObjectID, "
              "KovVersion, Name, CURRENT_TIMESTAMP FROM Car");
    EXPECT_NE(Kov::sqlStoredColumn(old, "gone"), nullptr);
    EXPECT_EQ(Kov::sqlStoredColumn(old, "Built"), nullptr);
}

}  // namespace
