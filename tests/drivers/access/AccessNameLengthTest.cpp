// Names an upgrade makes in Access, held to Access's limits when a model
// is opened: every name of the named model swept over the lengths around
// 64 characters (and the 30 of kovmodel's records) by the whole of
// Model::open on a database file of the test build's Access driver, which
// refuses longer names as Access does (NameLengthSweep.h).
#include "AccessTestSupport.h"

#include "tests/drivers/sqlsupport/NameLengthSweep.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace {

using namesweep::Unchecked;

// The named model opened on one database file through a new driver, as an
// application opens it.
class AccessStore : public namesweep::SweptStore {
public:
    AccessStore()
        : myFile(myDirectory.file("swept.mdb")), myEmpty(myDirectory.file("empty.mdb")) {
        kovtest::memoryDriver().reset();
    }
    ~AccessStore() override { kovtest::memoryDriver().reset(); }

    // A copy of the file an empty model's first open made (closed, its
    // write-ahead log is in it).
    void fresh() override {
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((myFile + suffix).c_str());
        if (!std::filesystem::exists(myEmpty)) {
            namesweep::EmptyModel empty;
            EXPECT_FALSE(openModel(empty, true));
            std::filesystem::copy_file(myFile, myEmpty);
        }
        std::filesystem::copy_file(myEmpty, myFile, std::filesystem::copy_options::overwrite_existing);
    }

    std::optional<Kov::Exception> open(bool aChecked) override {
        Named model;
        return openModel(model, aChecked);
    }

    std::optional<Kov::Exception> openModel(Kov::Model& aModel, bool aChecked) {
        kovtest::memoryDriver().lent =
            aChecked ? new Kov::MsxsDriver() : new Unchecked<Kov::MsxsDriver>();
        std::optional<Kov::Exception> failure;
        try {
            aModel.open(kovtest::memoryDriverName, "admin", "secret", myFile.c_str(), "");
        } catch (const Kov::Exception& raised) {
            failure.emplace(raised);
        }
        if (aModel.isOpen()) aModel.close();
        // A model that refused its declarations took no driver.
        delete std::exchange(kovtest::memoryDriver().lent, nullptr);
        return failure;
    }

    // The file's schema and kovmodel's rows, read past the driver.
    std::string contents() override {
        std::string text;
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(myFile.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            for (const char* query : {"SELECT type, name, sql FROM sqlite_master ORDER BY name",
                                      "SELECT name, object, version FROM kovmodel ORDER BY 1, 2"}) {
                sqlite3_exec(
                    database, query,
                    [](void* aText, int aColumns, char** someValues, char**) {
                        std::string& all = *static_cast<std::string*>(aText);
                        for (int i = 0; i < aColumns; ++i) {
                            all += std::string(someValues[i] != nullptr ? someValues[i] : "NULL") +
                                   "|";
                        }
                        all += "\n";
                        return 0;
                    },
                    &text, nullptr);
            }
        }
        sqlite3_close(database);
        return text;
    }

    bool refusesName(const std::string& aMessage) const override {
        return aMessage.find("is not a valid name. Make sure that it does not include invalid "
                             "characters or punctuation and that it is not too long.") !=
                   std::string::npos ||
               aMessage.find("The field is too small to accept the amount of data you "
                             "attempted to add.") != std::string::npos;
    }

private:
    kovtest::TempDirectory myDirectory;
    std::string myFile;
    std::string myEmpty;
};

class AccessNameLengthTest : public ::testing::TestWithParam<namesweep::SweptName> {};

TEST_P(AccessNameLengthTest, ANameIsRefusedAtOpenExactlyWhereAccessWouldRefuseIt) {
    AccessStore store;
    namesweep::sweep(store, GetParam(), 64);
}

INSTANTIATE_TEST_SUITE_P(EveryName, AccessNameLengthTest,
                         ::testing::ValuesIn(namesweep::sweptNames()), namesweep::sweptLabel);

}  // namespace
