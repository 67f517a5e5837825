// Names an upgrade makes in SQL Server, held to SQL Server's limits when a
// model is opened: every name of the named model swept over the lengths
// around 128 characters (and the 30 of kovmodel's records) through the
// engine's upgrade, on the scripted ODBC driver refusing longer names as
// SQL Server does (NameLengthSweep.h).  The scripted driver keeps no
// schema: every table answers its probe but the copies an upgrade makes,
// so each upgrade rebuilds every table beside its copy, and the store
// holds what the statements sent made.
#include "MsqlTestSupport.h"

#include "tests/drivers/sqlsupport/NameLengthSweep.h"
#include "tests/support/DrivenModel.h"

#include <drivers/sqlserver/MsqlDriver.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace msqltest {
namespace {

using namesweep::Unchecked;

class SqlServerStore : public namesweep::SweptStore {
public:
    void fresh() override {
        myOdbc = std::make_unique<scripted::ScriptedOdbc>();
        myOdbc->limitNames(sqlServerNames());
    }

    std::optional<Kov::Exception> open(bool aChecked) override {
        const ModelNames& names = theModelNames;
        for (const std::string& table : {names.depot, names.outlet, names.crate, names.shipping}) {
            for (const char* copy : {"_kovn", "_kovo"}) {
                myOdbc->answer("=select distinct 1 from " + table + copy,
                               scripted::failure("42S02", "Invalid object name"));
            }
        }
        std::unique_ptr<Kov::MsqlDriver> driver =
            aChecked ? std::make_unique<Kov::MsqlDriver>(*myOdbc)
                     : std::make_unique<Unchecked<Kov::MsqlDriver>>(*myOdbc);
        EXPECT_TRUE(driver->open("named", "s3cret", "nameddb", "dbhost"))
            << driver->getErrorMessage();
        std::optional<Kov::Exception> failure;
        kovtest::DrivenModel<Named> model;
        try {
            model.openOn(driver.release());
            model.upgrade();
        } catch (const Kov::Exception& raised) {
            failure.emplace(raised);
        }
        if (model.isOpen()) model.close();
        return failure;
    }

    // What the statements sent since the store was new made: all but its
    // reads.
    std::string contents() override {
        std::string made;
        for (const std::string& text : myOdbc->statementTexts()) {
            if (text.rfind("SELECT ", 0) != 0 && text.rfind("select ", 0) != 0) {
                made += text + "\n";
            }
        }
        return made;
    }

    bool refusesName(const std::string& aMessage) const override {
        return aMessage.find("is too long. Maximum length is 128.") != std::string::npos ||
               aMessage.find("String or binary data would be truncated.") != std::string::npos;
    }

private:
    std::unique_ptr<scripted::ScriptedOdbc> myOdbc;
};

class MsqlNameLengthTest : public ::testing::TestWithParam<namesweep::SweptName> {};

TEST_P(MsqlNameLengthTest, ANameIsRefusedAtOpenExactlyWhereSqlServerWouldRefuseIt) {
    SqlServerStore store;
    namesweep::sweep(store, GetParam(), 128);
}

INSTANTIATE_TEST_SUITE_P(EveryName, MsqlNameLengthTest,
                         ::testing::ValuesIn(namesweep::sweptNames()), namesweep::sweptLabel);

}  // namespace
}  // namespace msqltest
