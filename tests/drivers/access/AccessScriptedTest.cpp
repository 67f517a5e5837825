// The Access driver's conversation with its database, on a scripted ODBC
// driver: the shape of the id hand-out on the id connection, that closing
// leaves nothing allocated, and what a model makes of a commit that fails
// after a link's writes.
#include "AccessModels.h"
#include "AccessTestSupport.h"

#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"
#include "tests/support/DrivenModel.h"

#include <db/Exception.h>

#include <algorithm>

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

// A commit that fails after the partner's write of a one-to-one link (at
// the partner's own change, found stale, queued after the link) is rolled
// back whole, the partner's version step for the link with it: the engine
// takes that step, as every step of a link.  A partner the rollback cannot
// read again keeps the version it was read at, so that its next write is
// checked against what was stored then; left stepped, it could pass the
// check against a version another program committed meanwhile and write
// over that program's change.
TEST(AccessScripted, AFailedCommitTakesBackThePartnersVersionStepOfALink) {
    ScriptedOdbc odbc;
    odbc.answer("SELECT version FROM kovmodel", scripted::rows({{1LL}}));
    odbc.answer("SELECT id FROM kovobjectid", scripted::rows({{61LL}}), true);
    odbc.answer("SELECT id FROM kovobjectid", scripted::rows({{62LL}}), true);
    auto* driver = new Kov::MsxsDriver(odbc);
    ASSERT_TRUE(driver->open("admin", "", "/data/test.mdb", "")) << driver->getErrorMessage();
    kovtest::DrivenModel<Couples> couples;
    couples.openOn(driver);
    couples.startTransaction();
    Pointer<Person> him = static_cast<Person*>(couples.myPersonClass->newInstance());
    Pointer<Person> her = static_cast<Person*>(couples.myPersonClass->newInstance());
    couples.commit();
    const unsigned long himRead = him->getVersion();
    const unsigned long herRead = her->getVersion();

    // The row lock, his column and her partner column pass; her own
    // update, after them, finds her changed.
    odbc.answer("SET kovobjectid = ", scripted::rowCount(1));
    odbc.answer("UPDATE Person SET wife_Marriage = 61", scripted::rowCount(1));
    odbc.answer("UPDATE Person SET husband_Marriage = 60", scripted::rowCount(1));
    odbc.answer("UPDATE Person SET KovObjectID", scripted::rowCount(0));
    odbc.answer("FROM Person WHERE kovobjectid", scripted::failure("08S01", "Link failure"));
    couples.startTransaction();
    him->setwife(her);
    her->setName("Eve");
    try {
        couples.commit();
        ADD_FAILURE() << "the commit went through";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
    }
    const std::vector<std::string> texts = odbc.statementTexts();
    auto sent = [&](const std::string& aText) {
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& aSent) {
            return aSent.find(aText) != std::string::npos;
        });
    };
    EXPECT_EQ(sent("UPDATE Person SET husband_Marriage = 60"), 1);
    // Read again for the link and for her change: never read.
    EXPECT_EQ(sent("FROM Person WHERE kovobjectid"), 3);
    EXPECT_EQ(her->getVersion(), herRead);
    EXPECT_EQ(him->getVersion(), himRead);
    him = nullptr;
    her = nullptr;
    couples.close();
}

}  // namespace
