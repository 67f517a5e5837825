// kov_everyday_texts: the texts the SQL stores' drivers send for the
// "Everyday" model zelkor generated (see EverydayDesign.cpp), whose names
// are everyday words the stores reserve.
//
// The model opens a new store on the SQL Server driver over the scripted
// ODBC driver, and on the Oracle driver over the scripted backend with a
// schema behind it (opened twice: made, then found); it stores the objects
// of EverydayObjects.h and runs selections with conditions on reserved
// names and on the link tables named so.  Every text sent must parse in the
// store's grammar, and no name the store reserves may stand in one
// unquoted.
#include "Everyday.h"
#include "EverydayObjects.h"

#include "tests/drivers/oracle/OraTexts.h"
#include "tests/drivers/oracle/ScriptedSchema.h"
#include "tests/plugins/memory/MemoryDriverControl.h"
#include "tests/sqlgrammar/BareNames.h"
#include "tests/sqlgrammar/SqlGrammar.h"

#include <drivers/oracle/OraDriver.h>

#ifdef KOV_EVERYDAY_SQLSERVER
#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"
#include "tests/support/DrivenModel.h"

#include <drivers/sqlserver/MsqlDriver.h>
#endif

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using sqlgrammar::quotedEverywhere;

// Whether some text holds aPart.
bool sent(const std::vector<std::string>& someTexts, const std::string& aPart) {
    for (const std::string& text : someTexts) {
        if (text.find(aPart) != std::string::npos) return true;
    }
    return false;
}

// Selections whose conditions and orders name reserved attributes, the
// link tables Select and Set, and the abstract class over no table.
void select(Everyday& aModel) {
    Selection users(aModel.getUserClass());
    users.where(users["Size"] == 10 && users["File"] == "f.txt");
    Selection orders(aModel.getOrderClass());
    orders.where(orders("Select", "Users") == users && orders["Date"] == everyday::theDate &&
                 orders["Key"] != "k9");
    orders.orderBy(orders["Number"], false);
    while (orders.next()) {
    }
    Selection groups(aModel.getGroupClass());
    Selection tables(aModel.getTableClass());
    tables.where(tables("Set", "Groups") == groups && tables["Seats"] > 1);
    while (tables.next()) {
    }
    Selection options(aModel.getOptionClass());
    options.where(options["Level"] >= 1);
    options.orderBy(options["Date"], true);
    while (options.next()) {
    }
    Selection shapes(aModel.getShapeClass());
    while (shapes.next()) {
    }
}

// The design's names that SQL Server reserves, and those that Oracle does.
const std::set<std::string> kSqlServerReserved = {"Order", "Option", "User", "Group", "Table",
                                                  "Select", "Set", "Key", "File"};
const std::set<std::string> kOracleReserved = {"Order", "Option", "User",  "Group",
                                               "Table", "Select", "Set",   "Date",
                                               "Number", "Size",  "Level", "File",
                                               "Type"};

#ifdef KOV_EVERYDAY_SQLSERVER
TEST(EverydayTexts, SqlServerQuotesTheNamesItReservesInEveryText) {
    scripted::ScriptedOdbc odbc;
    // A new store: no table is there.
    odbc.answer("select distinct 1 from", scripted::failure("42S02", "Invalid object name"));
    for (long long id = 1; id <= 40; ++id) {
        odbc.answer("kov_getobjectid", scripted::rows({scripted::Row{id}}), true);
    }
    auto* driver = new Kov::MsqlDriver(odbc);
    ASSERT_TRUE(driver->open("everyday", "s3cret", "everydaydb", "dbhost"))
        << driver->getErrorMessage();
    {
        kovtest::DrivenModel<Everyday> model;
        // A cached driver counts as up to date: the store is made as an
        // open makes a new one.
        model.openOn(driver);
        model.upgrade();
        everyday::store(model);
        select(model);
        model.close();
    }
    const std::vector<std::string> texts = odbc.statementTexts();
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, texts, true));
    EXPECT_TRUE(quotedEverywhere(texts, kSqlServerReserved));
    for (const char* made :
         {"CREATE TABLE [Order]", "CREATE TABLE [Option]", "CREATE TABLE [User]",
          "CREATE TABLE [Group]", "CREATE TABLE [Table]", "CREATE TABLE [Select]",
          "CREATE TABLE [Set]", "[Key]", "[File]", "CREATE VIEW Shape_C",
          "CREATE PROCEDURE Order_insert"}) {
        EXPECT_TRUE(sent(texts, made)) << made;
    }
}
#endif

class EverydayOracleTexts : public ::testing::Test {
protected:
    EverydayOracleTexts() { kovtest::memoryDriver().reset(); }
    ~EverydayOracleTexts() override { kovtest::memoryDriver().reset(); }

    // Opens aModel on an Oracle driver over aBackend, through the whole of
    // Model::open.
    static void openOn(Everyday& aModel, oratest::ScriptedBackend& aBackend) {
        kovtest::memoryDriver().lent = new Kov::OraDriver(aBackend);
        aModel.open(kovtest::memoryDriverName, "scott", "tiger", "", "orcl");
    }
};

TEST_F(EverydayOracleTexts, OracleQuotesTheNamesItReservesInEveryText) {
    oratest::ScriptedSchema schema;
    std::vector<std::string> all;
    {
        oratest::ScriptedBackend backend;
        backend.state = &schema;
        Everyday model;
        openOn(model, backend);
        everyday::store(model);
        select(model);
        model.close();
        all = oratest::scriptTexts(backend);
    }
    for (const char* table : {"ORDER", "OPTION", "USER", "GROUP", "TABLE", "SELECT", "SET"}) {
        EXPECT_EQ(schema.tables.count(table), 1u) << table << " in\n" << schema.describe();
    }
    {
        // Opened again, the model finds its tables under their quoted names.
        oratest::ScriptedBackend backend;
        backend.state = &schema;
        Everyday model;
        openOn(model, backend);
        select(model);
        model.close();
        const std::vector<std::string> again = oratest::scriptTexts(backend);
        EXPECT_FALSE(sent(again, "CREATE TABLE")) << schema.describe();
        all.insert(all.end(), again.begin(), again.end());
    }
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, all));
    EXPECT_TRUE(quotedEverywhere(all, kOracleReserved));
    for (const char* made : {"CREATE TABLE \"ORDER\"", "CREATE TABLE \"SELECT\"", "\"DATE\"",
                             "\"NUMBER\"", "\"LEVEL\"", "\"SIZE\"", "\"TYPE\""}) {
        EXPECT_TRUE(sent(all, made)) << made;
    }
}

}  // namespace
