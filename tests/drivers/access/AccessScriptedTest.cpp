// The Access driver's conversation with its database, on a scripted ODBC
// driver: the shape of the id hand-out on the id connection, and that
// closing leaves nothing allocated.
#include "AccessTestSupport.h"

#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include <db/Exception.h>

namespace {

using scripted::ScriptedOdbc;

// The id connection is the second one the driver connects.
constexpr int idConnection = 2;

TEST(AccessScripted, AnIdIsRaisedThenReadInOneTransactionAndAFailedOneIsRolledBack) {
    ScriptedOdbc odbc;
    odbc.answer("SELECT id FROM kovobjectid", scripted::rows({{8LL}}));
    odbc.answer("UPDATE kovobjectid", scripted::failure("HYT00", "lock wait timed out"), true);
    {
        Kov::MsxsDriver driver(odbc);
        ASSERT_TRUE(driver.open("admin", "", "/data/test.mdb", "")) << driver.getErrorMessage();
        EXPECT_FALSE(odbc.autoCommitOf(idConnection));
        EXPECT_THROW(driver.newObjectID(), Kov::Exception);
        EXPECT_EQ(driver.newObjectID(), 7u);
        EXPECT_EQ(odbc.transcript(idConnection),
                  (std::vector<std::string>{"UPDATE kovobjectid SET id = id + 1", "ROLLBACK",
                                            "UPDATE kovobjectid SET id = id + 1",
                                            "SELECT id FROM kovobjectid", "COMMIT"}));
        EXPECT_TRUE(driver.close());
        EXPECT_EQ(odbc.liveStatements(), 0);
        EXPECT_EQ(odbc.liveConnections(), 0);
    }
    EXPECT_EQ(odbc.liveEnvironments(), 0);
}

TEST(AccessScripted, WithoutARowTheIdIsZeroWhichTheEngineRefuses) {
    ScriptedOdbc odbc;
    Kov::MsxsDriver driver(odbc);
    ASSERT_TRUE(driver.open("admin", "", "/data/test.mdb", ""));
    EXPECT_EQ(driver.newObjectID(), 0u);
    EXPECT_TRUE(driver.close());
}

}  // namespace
