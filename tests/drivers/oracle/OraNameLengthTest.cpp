// Names an upgrade makes in Oracle, held to Oracle's limits when a model is
// opened: every name of the named model swept over the lengths around 128
// characters (and the 30 of kovmodel's records) by the whole of Model::open
// over a scripted schema that refuses longer names as Oracle does
// (NameLengthSweep.h); and a store that an older program made with a name
// no upgrade can set aside, which the new program refuses to upgrade while
// the old one still opens it.
#include "ScriptedSchema.h"

#include "tests/drivers/sqlsupport/NameLengthSweep.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <drivers/oracle/OraDriver.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace oratest {
namespace {

using namesweep::Unchecked;

// The named model opened on a schema through a new driver, as an
// application opens it.
class OracleStore : public namesweep::SweptStore {
public:
    OracleStore() { kovtest::memoryDriver().reset(); }
    ~OracleStore() override { kovtest::memoryDriver().reset(); }

    void fresh() override {
        if (!myEmpty) {
            schema = ScriptedSchema();
            namesweep::EmptyModel empty;
            EXPECT_FALSE(openModel(empty, true));
            myEmpty = schema;
        }
        schema = *myEmpty;
    }

    std::optional<Kov::Exception> open(bool aChecked) override {
        Named model;
        return openModel(model, aChecked);
    }

    std::optional<Kov::Exception> openModel(Kov::Model& aModel, bool aChecked) {
        ScriptedBackend backend;
        backend.state = &schema;
        kovtest::memoryDriver().lent =
            aChecked ? new OraDriver(backend) : new Unchecked<OraDriver>(backend);
        std::optional<Kov::Exception> failure;
        try {
            aModel.open(kovtest::memoryDriverName, "scott", "tiger", "", "orcl");
        } catch (const Kov::Exception& raised) {
            failure.emplace(raised);
        }
        if (aModel.isOpen()) aModel.close();
        // A model that refused its declarations took no driver.
        delete std::exchange(kovtest::memoryDriver().lent, nullptr);
        return failure;
    }

    std::string contents() override { return schema.describe(); }

    bool refusesName(const std::string& aMessage) const override {
        return aMessage.find("ORA-00972: identifier is too long") != std::string::npos ||
               aMessage.find("ORA-12899: value too large for column \"KOVMODEL\".\"NAME\"") !=
                   std::string::npos;
    }

    ScriptedSchema schema;

private:
    // The schema of an empty model's first open.
    std::optional<ScriptedSchema> myEmpty;
};

class OraNameLengthTest : public ::testing::TestWithParam<namesweep::SweptName> {};

TEST_P(OraNameLengthTest, ANameIsRefusedAtOpenExactlyWhereOracleWouldRefuseIt) {
    OracleStore store;
    namesweep::sweep(store, GetParam(), 128);
}

INSTANTIATE_TEST_SUITE_P(EveryName, OraNameLengthTest,
                         ::testing::ValuesIn(namesweep::sweptNames()), namesweep::sweptLabel);

// An older program made a store whose one-link index has 127 characters
// (the role is short, so that the column's parameter fits): Oracle took
// it, but an upgrade would rename it aside under 129.  The new
// program refuses the upgrade before anything changes, naming the index and
// what to shorten, so the store stays as it was, without the record of an
// upgrade under way, and the old program still opens it.
TEST(OraNameLengthStoreTest, AStoreWhoseUpgradeWouldNotFitIsLeftAsItWasForTheOldProgram) {
    OracleStore store;
    theModelNames = ModelNames();
    theModelNames.stock = "S";
    theModelNames.storage = namesweep::nameOfLength("Storage", 127 - 6);  // Depot_<storage>
    theModelNames.version = 1;
    ASSERT_FALSE(store.open(false));
    const std::string made = store.contents();

    theModelNames.version = 2;
    const std::optional<Kov::Exception> refusal = store.open(true);
    ASSERT_TRUE(refusal);
    EXPECT_STREQ(refusal->getCode(), "DEFERR");
    const std::string index = "Depot_" + theModelNames.storage;
    EXPECT_NE(std::string(refusal->getMessage())
                  .find("as an upgrade sets it aside would be named " + index + "$O, 129 "
                        "characters long, more than the stores take (Oracle 128 characters); "
                        "shorten the class \"Depot\" or the association \"" +
                        theModelNames.storage + "\""),
              std::string::npos)
        << refusal->getMessage();
    EXPECT_EQ(store.contents(), made);
    EXPECT_EQ(store.schema.versions.count({"Named", "UPGRADE"}), 0u);

    theModelNames.version = 1;
    EXPECT_FALSE(store.open(true));
    theModelNames = ModelNames();
}

}  // namespace
}  // namespace oratest
