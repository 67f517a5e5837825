// kov_fuzz_designs: the seeded design fuzzer.  Proves, over many generated
// designs, that what the design dialogs accept generates, compiles and is
// stored on every store, whatever everyday, reserved or system words it is
// named with.
//
//   kov_fuzz_designs [--seed N] [--designs N] [--jobs N] [--chunk N]
//                    [--work DIR] [--keep]
//
// For each seed from --seed (1) on, --designs (1) of them:
//   1. a random design made through the dialogs' checks (RandomDesign.h),
//      each refusal counted by its reason; the generator's own check must
//      find nothing the dialogs let through, and the headers are generated
//      into DIR/<seed>/headers;
//   2. a module of that design (ModuleSource.h) compiled, the C and C++
//      libraries' headers first, in -std=c++20 and -std=gnu++20 with
//      -Wall -Wextra -Werror (Compiler.h), --jobs (4) at a time, --chunk
//      (24) designs to a round;
//   3. its objects stored and read back, values and both ends of every
//      link, on a new flat-file store and a new Access database
//      (StoreRuns.h);
//   4. the texts of the SQL Server driver (over the scripted ODBC driver)
//      and the Oracle driver (over the scripted schema) parsed by their
//      grammars (a name the grammar alone takes for a keyword quoted for
//      it, GrammarKeywords.h), and none of the design's names that the
//      store reserves standing unquoted in one.
// A failing design prints its seed, what failed and the command that
// replays it; its folder stays (every folder with --keep).  The last lines
// are the figures.  Exits 1 when any design failed, 2 on bad arguments.
#include "Compiler.h"
#include "GrammarKeywords.h"
#include "ModuleSource.h"
#include "RandomDesign.h"
#include "StoreRuns.h"

#include "tests/sqlgrammar/BareNames.h"
#include "tests/sqlgrammar/SqlGrammar.h"
#include "tests/zelkor/support/SchemaStore.h"

#include <drivers/oracle/OraReservedWords.h>
#include <drivers/sqlserver/MsqlReservedWords.h>
#include <zelkor/generator/DesignCheck.h>
#include <zelkor/generator/HeaderGenerator.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace fuzzdesigns;

struct Options {
    std::uint64_t seed = 1;
    int designs = 1;
    int jobs = 4;
    int chunk = 24;
    std::string work = "fuzz-designs-work";
    bool keep = false;
};

struct Figures {
    int generated = 0;
    int accepted = 0;
    int refusals = 0;
    std::map<std::string, int> reasons;
    int edits = 0;
    std::map<std::string, int> shapes;  // designs accepted with each shape
    int compiled = 0;
    int gnuChecked = 0;
    int checks = 0;  // values and link ends each store reads back
    std::map<std::string, int> readBack;  // per store, designs read back whole
    std::map<std::string, int> texts;     // per store, texts checked
    // Designs not run on the Access adapter, for a keyword of SQLite alone.
    std::map<std::string, int> adapterSkips;
    std::vector<std::uint64_t> failing;
    // The names each grammar alone takes for keywords.
    GrammarKeywords tSqlKeywords{sqlgrammar::Dialect::TSql, Kov::msqlReservedWords()};
    GrammarKeywords plSqlKeywords{sqlgrammar::Dialect::PlSql, Kov::oraReservedWords()};
};

struct Design {
    std::uint64_t seed = 0;
    std::string directory;
    std::string modelName;
    bool generated = false;
    std::set<std::string> names;
    std::vector<std::string> failures;
};

const char* const kProgram = "kov_fuzz_designs";

std::string str(const String& aText) { return static_cast<const char*>(aText); }

// The names of someNames that aWords reserve, as a driver must quote them,
// but for those all in capitals or all in small letters: the drivers write
// their own keywords so, and a bare keyword cannot be told from a bare name
// of its spelling (the grammars and the Access store still catch those).
std::set<std::string> reservedAmong(const std::set<std::string>& someNames,
                                    const Kov::SqlReservedWords& aWords) {
    std::set<std::string> reserved;
    for (const std::string& name : someNames) {
        const String spelled(name.c_str());
        if (aWords.isReserved(name.c_str()) && str(spelled.toUpper()) != name &&
            str(spelled.toLower()) != name) {
            reserved.insert(name);
        }
    }
    return reserved;
}

void makeDesign(Design& aDesign, Figures& someFigures) {
    namespace fs = std::filesystem;
    fs::remove_all(aDesign.directory);
    fs::create_directories(aDesign.directory + "/headers");
    fs::create_directories(aDesign.directory + "/schema");
    ++someFigures.generated;
    try {
        ZKSchema schema;
        schema.open("kovflsm13", "designer", "design-pw",
                    (aDesign.directory + "/schema/database.kov").c_str(), "");
        BuiltDesign built = buildDesign(schema, aDesign.seed);
        aDesign.modelName = built.modelName;
        someFigures.refusals += static_cast<int>(built.refusals.size());
        someFigures.edits += built.edits;
        for (const std::string& refusal : built.refusals) ++someFigures.reasons[reasonOf(refusal)];
        aDesign.failures.insert(aDesign.failures.end(), built.faults.begin(), built.faults.end());
        for (const String& problem : zelkor::checkDesign(built.model)) {
            aDesign.failures.push_back("the dialogs accepted what the generator refuses: " +
                                       str(problem));
        }
        if (aDesign.failures.empty()) {
            zelkor::GenerationResult result = zelkor::generateHeaders(
                schema, built.model, aDesign.directory + "/headers/" + built.modelName + ".h");
            if (result.succeeded()) {
                aDesign.generated = true;
                ++someFigures.accepted;
                std::ofstream(aDesign.directory + "/design.cpp")
                    << moduleSource(built.model, built.modelName + ".h", aDesign.seed);
                aDesign.names = designNames(built.model);
                for (const std::string& shape : shapesOf(built.model)) ++someFigures.shapes[shape];
            } else {
                aDesign.failures.push_back("generation failed: " + str(result.message()));
            }
        }
        built.model = nullptr;
        schema.close();
    } catch (const Kov::Exception& anError) {
        aDesign.failures.push_back(std::string("designing raised: ") + anError.asString());
    }
}

// The texts of one store for a chunk's designs, checked at once.
struct TextBatch {
    std::vector<std::string> texts;
    std::vector<std::pair<Design*, std::size_t>> owners;  // design, its first text

    void add(Design& aDesign, const std::vector<std::string>& someTexts) {
        owners.push_back({&aDesign, texts.size()});
        texts.insert(texts.end(), someTexts.begin(), someTexts.end());
    }

    // Parses the texts, with the names that the grammar alone takes for
    // keywords quoted (aKeywords learns the batch's names first).
    void check(GrammarKeywords& aKeywords, bool anOdbc, const std::string& aStore,
               Figures& someFigures) {
        if (texts.empty()) return;
        std::set<std::string> names;
        for (const auto& owner : owners) names.insert(owner.first->names.begin(), owner.first->names.end());
        aKeywords.learn(names);
        std::vector<std::string> checked;
        for (const std::string& text : texts) checked.push_back(aKeywords.forChecker(text));
        std::vector<sqlgrammar::Verdict> verdicts = sqlgrammar::check(aKeywords.dialect(), checked, anOdbc);
        for (std::size_t owner = 0; owner < owners.size(); ++owner) {
            const std::size_t end =
                owner + 1 < owners.size() ? owners[owner + 1].second : texts.size();
            for (std::size_t at = owners[owner].second; at < end; ++at) {
                ++someFigures.texts[aStore];
                if (at < verdicts.size() && verdicts[at].parsed) continue;
                owners[owner].first->failures.push_back(
                    aStore + " text does not parse: " +
                    (at < verdicts.size() ? verdicts[at].message : std::string("no verdict")) +
                    "\n" + texts[at]);
            }
        }
    }
};

void runDesign(Design& aDesign, TextBatch& aSqlServer, TextBatch& anOracle, Figures& someFigures) {
    LoadedModule loaded(aDesign.directory + "/design.so");
    if (loaded.module() == nullptr) {
        aDesign.failures.push_back("the module did not load: " + loaded.error());
        return;
    }
    const DesignModule& module = *loaded.module();
    std::vector<std::pair<std::string, Store>> stores = {{"files", Store::Files}};
    if (accessAvailable()) {
        std::string keyword = adapterOnlyKeyword(aDesign.names);
        if (keyword.empty()) {
            stores.push_back({"Access", Store::Access});
        } else {
            ++someFigures.adapterSkips[str(String(keyword.c_str()).toUpper())];
        }
    }
    for (const auto& [name, store] : stores) {
        std::string failures = readBack(module, store, aDesign.directory + "/" + name);
        if (failures.empty()) {
            ++someFigures.readBack[name];
            someFigures.checks += module.checks;
        } else {
            aDesign.failures.push_back("on the " + name + " store:\n" + failures);
        }
    }
    if (sqlServerAvailable()) {
        Texts texts = sqlServerTexts(module);
        if (!texts.failure.empty()) aDesign.failures.push_back("on SQL Server: " + texts.failure);
        std::string bare = sqlgrammar::bareNames(
            texts.texts, reservedAmong(aDesign.names, Kov::msqlReservedWords()));
        if (!bare.empty()) aDesign.failures.push_back("SQL Server: " + bare);
        aSqlServer.add(aDesign, texts.texts);
    }
    Texts texts = oracleTexts(module);
    if (!texts.failure.empty()) aDesign.failures.push_back("on Oracle: " + texts.failure);
    std::string bare =
        sqlgrammar::bareNames(texts.texts, reservedAmong(aDesign.names, Kov::oraReservedWords()));
    if (!bare.empty()) aDesign.failures.push_back("Oracle: " + bare);
    anOracle.add(aDesign, texts.texts);
}

void runChunk(std::vector<Design>& someDesigns, const Options& anOptions, Figures& someFigures) {
    for (Design& design : someDesigns) makeDesign(design, someFigures);
    std::vector<CompileJob> jobs;
    std::vector<Design*> compiling;
    for (Design& design : someDesigns) {
        if (!design.generated) continue;
        jobs.push_back({design.directory + "/design.cpp", design.directory + "/headers",
                        design.directory + "/design.so"});
        compiling.push_back(&design);
    }
    std::vector<Compiled> compiled = compileAll(jobs, anOptions.jobs);
    TextBatch sqlServer;
    TextBatch oracle;
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        Design& design = *compiling[i];
        someFigures.compiled += compiled[i].built ? 1 : 0;
        someFigures.gnuChecked += compiled[i].gnuChecked ? 1 : 0;
        if (!compiled[i].built || !compiled[i].gnuChecked) {
            design.failures.push_back("does not compile:\n" + compiled[i].output.substr(0, 4000));
        }
        if (compiled[i].built) runDesign(design, sqlServer, oracle, someFigures);
    }
    sqlServer.check(someFigures.tSqlKeywords, true, "SQL Server", someFigures);
    oracle.check(someFigures.plSqlKeywords, false, "Oracle", someFigures);
    for (Design& design : someDesigns) {
        if (design.failures.empty()) {
            if (!anOptions.keep) std::filesystem::remove_all(design.directory);
            continue;
        }
        someFigures.failing.push_back(design.seed);
        std::printf("FAILED seed %llu (model %s, in %s):\n",
                    static_cast<unsigned long long>(design.seed), design.modelName.c_str(),
                    design.directory.c_str());
        for (const std::string& failure : design.failures) std::printf("  %s\n", failure.c_str());
        std::printf("  replay: %s --seed %llu\n", kProgram,
                    static_cast<unsigned long long>(design.seed));
    }
    std::fflush(stdout);
}

void printFigures(const Figures& someFigures, double aSeconds) {
    std::printf("refusals by reason:\n");
    std::vector<std::pair<int, std::string>> reasons;
    for (const auto& [reason, count] : someFigures.reasons) reasons.push_back({count, reason});
    std::sort(reasons.rbegin(), reasons.rend());
    for (const auto& [count, reason] : reasons) std::printf("  %6d  %s\n", count, reason.c_str());
    std::printf("designs %d, accepted %d, refusals %d (%zu reasons), edits %d, compiled %d "
                "(c++20) and %d (gnu++20)\n",
                someFigures.generated, someFigures.accepted, someFigures.refusals,
                someFigures.reasons.size(), someFigures.edits, someFigures.compiled,
                someFigures.gnuChecked);
    for (const auto& [shape, count] : someFigures.shapes) {
        std::printf("accepted designs with %s: %d\n", shape.c_str(), count);
    }
    for (const auto& [store, count] : someFigures.readBack) {
        std::printf("read back whole on %s: %d\n", store.c_str(), count);
    }
    for (const auto& [keyword, count] : someFigures.adapterSkips) {
        std::printf("not run on Access, a name the adapter's SQLite alone reserves: %s in %d\n",
                    keyword.c_str(), count);
    }
    for (const auto& [store, keywords] :
         {std::make_pair("SQL Server", &someFigures.tSqlKeywords),
          std::make_pair("Oracle", &someFigures.plSqlKeywords)}) {
        std::string names;
        for (const std::string& name : keywords->found()) names += " " + name;
        if (!names.empty()) {
            std::printf("quoted for the %s grammar alone, which takes them for keywords:%s\n",
                        store, names.c_str());
        }
    }
    for (const auto& [store, count] : someFigures.texts) {
        std::printf("%s texts checked: %d\n", store.c_str(), count);
    }
    std::string seeds;
    for (std::uint64_t seed : someFigures.failing) seeds += " " + std::to_string(seed);
    std::printf("designs %d, failing %zu%s%s, values and link ends checked %d, %.0f s\n",
                someFigures.generated, someFigures.failing.size(),
                seeds.empty() ? "" : ", seeds:", seeds.c_str(), someFigures.checks, aSeconds);
}

bool parse(int argc, char** argv, Options& anOptions) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--keep") {
            anOptions.keep = true;
        } else if (option == "--seed" && hasValue) {
            anOptions.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (option == "--designs" && hasValue) {
            anOptions.designs = std::atoi(argv[++i]);
        } else if (option == "--jobs" && hasValue) {
            anOptions.jobs = std::atoi(argv[++i]);
        } else if (option == "--chunk" && hasValue) {
            anOptions.chunk = std::atoi(argv[++i]);
        } else if (option == "--work" && hasValue) {
            anOptions.work = argv[++i];
        } else {
            return false;
        }
    }
    return anOptions.designs > 0 && anOptions.jobs > 0 && anOptions.chunk > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--seed N] [--designs N] [--jobs N] [--chunk N] [--work DIR] "
                     "[--keep]\n",
                     kProgram);
        return 2;
    }
    kovtest::cheapStorePasswords();
    options.work = std::filesystem::absolute(options.work).string();
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    for (int done = 0; done < options.designs; done += options.chunk) {
        std::vector<Design> chunk;
        for (int i = done; i < options.designs && i < done + options.chunk; ++i) {
            Design design;
            design.seed = options.seed + static_cast<std::uint64_t>(i);
            design.directory = options.work + "/" + std::to_string(design.seed);
            chunk.push_back(design);
        }
        runChunk(chunk, options, figures);
        std::printf("... %d designs, %zu failing\n", figures.generated, figures.failing.size());
        std::fflush(stdout);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printFigures(figures, seconds);
    return figures.failing.empty() ? 0 : 1;
}
