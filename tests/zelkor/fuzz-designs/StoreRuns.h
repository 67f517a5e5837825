// StoreRuns.h: a compiled design on the stores.
//
// LoadedModule loads a design's module on its own (RTLD_LOCAL).
// readBack() opens a new store, stores the module's objects, closes, opens
// it again and reads everything back: on the flat-file store and on Access
// over the tests' adapter (the test build's odbcinst.ini).  The text runs
// open the model on the SQL Server driver over the scripted ODBC driver
// and on the Oracle driver over the scripted backend with a schema behind
// it (made, then found on a second open), store the objects, run the
// module's selections, and give back every text the driver sent.
//
// Every function raises nothing: a failure comes back as its message.
//
// Thread-safety: on one thread (the in-memory plug-in lends the drivers).
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_STORE_RUNS_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_STORE_RUNS_H

#include "DesignModule.h"

#include <set>
#include <string>
#include <vector>

namespace fuzzdesigns {

class LoadedModule {
public:
    explicit LoadedModule(const std::string& aPath);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Null when the module did not load; error() says why.
    const DesignModule* module() const { return myModule; }
    const std::string& error() const { return myError; }

private:
    void* myHandle = nullptr;
    const DesignModule* myModule = nullptr;
    std::string myError;
};

enum class Store { Files, Access };

// Whether the Access store can run here (the build has the ODBC drivers).
bool accessAvailable();
// The tests' Access driver runs Access's SQL on SQLite, whose parser takes
// a few words for keywords that Access does not reserve, and its driver
// therefore does not quote (Limit, Notnull, ...): the first of someNames
// that SQLite refuses as a bare table or column name and Access's
// reserved words lack; empty when there is none.  A design with such a
// name cannot run on the adapter, though it would on Access.
std::string adapterOnlyKeyword(const std::set<std::string>& someNames);

// The failures of storing and reading back on a new store of aStore in
// aDirectory; empty when everything read back.
std::string readBack(const DesignModule& aModule, Store aStore, const std::string& aDirectory);

struct Texts {
    std::vector<std::string> texts;
    std::string failure;  // the run's error, when it raised one
};

// SQL Server's texts (as an application hands them to ODBC); empty with a
// failure where the build lacks the SQL Server driver.
Texts sqlServerTexts(const DesignModule& aModule);
bool sqlServerAvailable();
// Oracle's texts, as the server gets them, each ended by ";".
Texts oracleTexts(const DesignModule& aModule);

}  // namespace fuzzdesigns

#endif
