// StoreRuns.cpp: the stores a compiled design runs on.
#include "StoreRuns.h"

#include "tests/drivers/oracle/OraTexts.h"
#include "tests/drivers/oracle/ScriptedSchema.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <drivers/oracle/OraDriver.h>

#ifdef KOV_FUZZ_SQLSERVER
#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include <drivers/sqlserver/MsqlDriver.h>
#endif

#ifdef KOV_TEST_ACCESS_ODBCSYSINI
#include <drivers/access/MsxsReservedWords.h>

#include <sqlite3.h>
#endif

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fuzzdesigns {

namespace {

// A model of the module, given back to it at the end.
struct ModelOf {
    // The model is made and destroyed by the loaded module's own functions. Copying is deleted so
    // that destroy runs once per model.
    explicit ModelOf(const DesignModule& aModule) : module(aModule), model(aModule.make()) {}
    ~ModelOf() { module.destroy(model); }
    ModelOf(const ModelOf&) = delete;
    ModelOf& operator=(const ModelOf&) = delete;
    Kov::Model* operator->() const { return model; }
    Kov::Model& operator*() const { return *model; }

    const DesignModule& module;
    Kov::Model* model;
};

// Runs aRun, answering what it raised as a failure.
template <class Run>
std::string failureOf(Run aRun) {
    // An empty string means that nothing was raised. Kov::Exception is caught before
    // std::exception so that its asString() text is used, and any other exception propagates.
    try {
        aRun();
        return "";
    } catch (const Kov::Exception& anError) {
        return anError.asString();
    } catch (const std::exception& anError) {
        return anError.what();
    }
}

// The in-memory plug-in lends aDriver to the next open.
void lend(Kov::DBDriver* aDriver) {
    // The reset clears whatever the previous run left lent before the new driver is set.
    kovtest::memoryDriver().reset();
    kovtest::memoryDriver().lent = aDriver;
}

}  // namespace

LoadedModule::LoadedModule(const std::string& aPath) {
    // With RTLD_NOW, unresolved symbols fail here, with dlerror's message. RTLD_LOCAL keeps one
    // module's symbols from binding another's. On any failure myModule stays null.
    myHandle = ::dlopen(aPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (myHandle == nullptr) {
        myError = ::dlerror();
        return;
    }
    using Entry = const DesignModule* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(myHandle, KOV_FUZZ_DESIGN_ENTRY));
    if (entry == nullptr) {
        myError = "no entry " KOV_FUZZ_DESIGN_ENTRY;
        return;
    }
    myModule = entry();
}

LoadedModule::~LoadedModule() {
    // After dlclose, the pointer returned by module() must no longer be used.
    if (myHandle != nullptr) ::dlclose(myHandle);
}

bool accessAvailable() {
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
    return true;
#else
    return false;
#endif
}

std::string adapterOnlyKeyword(const std::set<std::string>& someNames) {
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
    // Names that Access reserves are skipped. A name is reported when SQLite refuses it, either as
    // a bare table name or as a column name. Names are tried in the set's sorted order, so the
    // result is the first such name alphabetically.
    sqlite3* database = nullptr;
    if (::sqlite3_open(":memory:", &database) != SQLITE_OK) {
        ::sqlite3_close(database);
        return "";
    }
    std::string found;
    for (const std::string& name : someNames) {
        if (Kov::msxsReservedWords().isReserved(name.c_str())) continue;
        const std::string table = "CREATE TABLE " + name + " (x INTEGER)";
        const std::string column = "CREATE TABLE t (" + name + " INTEGER)";
        const bool taken =
            ::sqlite3_exec(database, table.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            ::sqlite3_exec(database, column.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        ::sqlite3_exec(database, ("DROP TABLE IF EXISTS t; DROP TABLE IF EXISTS \"" + name + "\"").c_str(),
                       nullptr, nullptr, nullptr);
        if (!taken) {
            found = name;
            break;
        }
    }
    ::sqlite3_close(database);
    return found;
#else
    (void)someNames;
    return "";
#endif
}

std::string readBack(const DesignModule& aModule, Store aStore, const std::string& aDirectory) {
    // The directory is emptied so every run starts on a new store.
    std::filesystem::remove_all(aDirectory);
    std::filesystem::create_directories(aDirectory);
    std::string driver = "kovflsm13";
    std::string user = "fuzz";
    std::string password = "fuzz-pw";
    std::string database = aDirectory + "/database.kov";
    if (aStore == Store::Access) {
#ifdef KOV_TEST_ACCESS_ODBCSYSINI
        ::setenv("ODBCSYSINI", KOV_TEST_ACCESS_ODBCSYSINI, 1);
        ::unsetenv("ODBCINSTINI");
#endif
        driver = "kovmxsm13";
        user = "admin";
        password = "";
        database = aDirectory + "/design.mdb";
    }
    std::string failures;
    // Storing, closing and reopening makes readBack() run on a second connection to the same
    // database. The model is destroyed inside failureOf, so a raise during destruction is reported
    // too.
    std::string raised = failureOf([&] {
        ModelOf model(aModule);
        model->open(driver.c_str(), user.c_str(), password.c_str(), database.c_str(), "");
        aModule.store(*model);
        model->close();
        model->open(driver.c_str(), user.c_str(), password.c_str(), database.c_str(), "");
        failures = aModule.readBack(*model);
        model->close();
    });
    // The readBack failures come first, then the raised message on its own line.
    return raised.empty() ? failures : failures + raised + "\n";
}

bool sqlServerAvailable() {
#ifdef KOV_FUZZ_SQLSERVER
    return true;
#else
    return false;
#endif
}

Texts sqlServerTexts(const DesignModule& aModule) {
    Texts texts;
#ifdef KOV_FUZZ_SQLSERVER
    scripted::ScriptedOdbc odbc;
    // A new store: no table is there.
    odbc.answer("select distinct 1 from", scripted::failure("42S02", "Invalid object name"));
    // Scripts ids 1 to 40 for the object-id procedure.
    for (long long id = 1; id <= 40; ++id) {
        odbc.answer("kov_getobjectid", scripted::rows({scripted::Row{id}}), true);
    }
    // Every checked change finds its row: the versions read are the stored
    // ones, as in a store no other program changes.
    odbc.answer("_update(", scripted::rowCount(1));
    odbc.answer("UPDATE ", scripted::rowCount(1));
    // No other program upgrades the store: its upgrade lock is taken at
    // once.
    odbc.answer("sp_getapplock", scripted::rows({scripted::Row{0LL}}));
    texts.failure = failureOf([&] {
        ModelOf model(aModule);
        // The driver is lent before the open, so opening under the memory plug-in's name hands the
        // scripted SQL Server driver to the model.
        lend(new Kov::MsqlDriver(odbc));
        model->open(kovtest::memoryDriverName, "fuzz", "fuzz-pw", "fuzzdb", "dbhost");
        aModule.store(*model);
        aModule.select(*model);
        model->close();
    });
    // Resetting drops the lent driver. The texts are collected whether or not the run raised.
    kovtest::memoryDriver().reset();
    texts.texts = odbc.statementTexts();
#else
    (void)aModule;
    texts.failure = "built without the SQL Server driver";
#endif
    return texts;
}

Texts oracleTexts(const DesignModule& aModule) {
    Texts texts;
    oratest::ScriptedSchema schema;
    // Both passes share one scripted schema, each with a new backend. The first pass stores, which
    // creates the schema, and then selects; the second only selects on the schema it finds. Texts
    // from both passes are appended in order, and failures are joined one per line.
    for (bool made : {false, true}) {
        oratest::ScriptedBackend backend;
        backend.state = &schema;
        std::string failure = failureOf([&] {
            ModelOf model(aModule);
            lend(new Kov::OraDriver(backend));
            model->open(kovtest::memoryDriverName, "scott", "tiger", "", "orcl");
            // The second open finds the schema the first made.
            if (!made) aModule.store(*model);
            aModule.select(*model);
            model->close();
        });
        kovtest::memoryDriver().reset();
        if (!failure.empty()) texts.failure += failure + "\n";
        std::vector<std::string> ran = oratest::scriptTexts(backend);
        texts.texts.insert(texts.texts.end(), ran.begin(), ran.end());
    }
    return texts;
}

}  // namespace fuzzdesigns
