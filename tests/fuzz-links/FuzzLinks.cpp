// FuzzLinks.cpp: kov_fuzz_links, the seeded fuzzer of several programs
// linking, unlinking, removing and changing objects on one store, with a
// check of the whole store after every commit (Round.h).
//
// It runs rounds of seeds in turn on each store asked for, prints a
// failing round's seed, faults and operation log with the command that
// replays it, and at the end the figures of each store.  With --minimise a
// failing round's operations are cut down to the fewest that still show a
// fault of the same kind.
#include "Round.h"

#include "tests/conformance/StoreBackend.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fuzzlinks {

namespace {

// Printed in full by --help, which exits 0 at once, and after an unknown option, where main then
// returns 2.
const char* const kHelp =
    "kov_fuzz_links: several programs on one store, stepped in turn by this\n"
    "controller, make, link, unlink, relink, remove, change, commit, roll back,\n"
    "refresh and select; after a refused commit they mostly do what it advises\n"
    "(refresh what they touched, then try again).  After every commit a fresh\n"
    "program reads the whole store, and the controller checks that both ends of\n"
    "every link agree, that no one-end partner has two holders, that no link names\n"
    "an object the store lacks, that every acknowledged object and value is\n"
    "stored, that every link change reported committed is stored, and that a\n"
    "refused commit changed nothing.\n"
    "\n"
    "On the flat-file store and on Access each program, and each reading of the\n"
    "store, is a process of its own.  The tests' in-memory store lives inside one\n"
    "process: there the programs are separate models in this process.\n"
    "\n"
    "Options:\n"
    "  --store NAME      FlatFiles, Memory, Access or all (default all); may repeat\n"
    "  --programs N      programs per round, 2 or 3 (default: 2 and 3 by turns)\n"
    "  --ops N           operations per round after its start (default 400)\n"
    "  --seed N          the first round's seed (default 1); round i has seed N+i\n"
    "  --rounds N        rounds per store (default 1)\n"
    "  --total-ops N     rounds per store until this many operations were done\n"
    "  --replay FILE     one round of exactly the operations in FILE\n"
    "  --save FILE       write a failing round's operations to FILE\n"
    "  --minimise        cut a failing round down to the fewest operations that\n"
    "                    still fail the same way, and print that round\n"
    "  --verbose         print every operation as it is done\n"
    "  --keep DIR        keep the store's files in DIR (one round)\n"
    "Exit status: 0 when no round failed, 1 when one did, 2 for bad options.\n";

// Zero or empty fields mean "not asked for". programs 0 alternates 2 and 3 by round,
// totalOperations 0 leaves the count of rounds to `rounds`, and an empty replay runs seeded
// rounds.
struct Options {
    std::vector<std::string> stores;
    int programs = 0;
    int operations = 400;
    uint64_t seed = 1;
    int rounds = 1;
    long totalOperations = 0;
    std::string replay;
    std::string save;
    bool minimise = false;
    bool verbose = false;
    std::string keep;
};

// Returns false for an unknown option or a --programs outside 2..3. A missing value or a
// non-number throws instead (std::invalid_argument or std::out_of_range from value() and
// std::sto*), and main turns both outcomes into exit status 2.
bool parseOptions(int argc, char** argv, Options& anOptions) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Advances i past the value it returns, so "--ops 50" consumes both words; "--ops" as the
        // last argument throws rather than reading past argv.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (option == "--store") {
            anOptions.stores.push_back(value());
        } else if (option == "--programs") {
            anOptions.programs = std::stoi(value());
        } else if (option == "--ops") {
            anOptions.operations = std::stoi(value());
        } else if (option == "--seed") {
            anOptions.seed = std::stoull(value());
        } else if (option == "--rounds") {
            anOptions.rounds = std::stoi(value());
        } else if (option == "--total-ops") {
            anOptions.totalOperations = std::stol(value());
        } else if (option == "--replay") {
            anOptions.replay = value();
        } else if (option == "--save") {
            anOptions.save = value();
        } else if (option == "--minimise") {
            anOptions.minimise = true;
        } else if (option == "--verbose") {
            anOptions.verbose = true;
        } else if (option == "--keep") {
            anOptions.keep = value();
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", option.c_str(), kHelp);
            return false;
        }
    }
    // Zero is the unset default and passes; 1, 4 or a negative number is refused here rather than
    // handed to the rounds.
    if (anOptions.programs != 0 && (anOptions.programs < 2 || anOptions.programs > 3)) {
        std::fprintf(stderr, "--programs takes 2 or 3\n");
        return false;
    }
    return true;
}

// Blank lines and lines starting with '#' are skipped. Any other line that Operation::parse
// rejects throws, and main reports that as the store's run stopping.
std::vector<Operation> readOperations(const std::string& aPath) {
    std::ifstream in(aPath);
    if (!in) throw std::runtime_error("cannot read " + aPath);
    std::vector<Operation> operations;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        Operation operation;
        if (!Operation::parse(line, operation)) throw std::runtime_error("not an operation: " + line);
        operations.push_back(operation);
    }
    return operations;
}

// Truncates aPath and writes one operation's text() per line. A later call for the same path
// replaces what an earlier one wrote.
void writeOperations(const std::string& aPath, const std::vector<Operation>& anOperations) {
    std::ofstream out(aPath);
    for (const Operation& operation : anOperations) out << operation.text() << "\n";
}

// Program numbers count from 0, so the highest number plus one is the count needed, never below 2.
// For example, operations of programs 0, 1 and 2 give 3.
int programsOf(const std::vector<Operation>& anOperations) {
    int programs = 2;
    for (const Operation& operation : anOperations) programs = std::max(programs, operation.program + 1);
    return programs;
}

// Prints the operation log first, then every fault the checks found.
void printRound(const RoundResult& aResult) {
    for (const std::string& line : aResult.log) std::printf("  %s\n", line.c_str());
    std::printf("faults after operation %d:\n", aResult.operations);
    for (const std::string& fault : aResult.violations) std::printf("  %s\n", fault.c_str());
}

// The fewest operations of aFailing that still end in a fault of the kind
// of its first.
RoundResult minimise(RoundPlan aPlan, const RoundResult& aFailing) {
    // front() needs at least one violation; runStore calls this only for a round whose violations
    // are not empty.
    const std::string kind = faultKind(aFailing.violations.front());
    // A candidate counts as failing alike when any of its faults has the kind of the original
    // first fault, not only its first fault.
    auto failsAlike = [&](const RoundResult& aResult) {
        for (const std::string& fault : aResult.violations) {
            if (faultKind(fault) == kind) return true;
        }
        return false;
    };
    RoundResult best = aFailing;
    // Cuts are made to what the failing round actually performed, so each try replays a sub-list
    // of that.
    std::vector<Operation> operations = aFailing.performed;
    // Chunks start at half the operations and halve down to 1. With 10 operations, passes use
    // chunks of 5, then 2, then 1.
    size_t chunk = std::max<size_t>(1, operations.size() / 2);
    while (true) {
        bool cut = false;
        // `at` does not move after a successful cut, because the operations after the removed
        // chunk have slid into that position and are tried next.
        for (size_t at = 0; at < operations.size();) {
            // Builds the operations with the span [at, at + chunk) removed, clamped at the end.
            // With 10 operations, chunk 5 and at 5, it keeps only the first five.
            std::vector<Operation> shorter(operations.begin(),
                                           operations.begin() + static_cast<std::ptrdiff_t>(at));
            shorter.insert(shorter.end(),
                           operations.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(operations.size(), at + chunk)),
                           operations.end());
            aPlan.replay = shorter;
            // The same plan (seed, programs, store) replays the shorter list. On success the list
            // becomes what that round performed, so the next cut works from it.
            RoundResult tried = runRound(aPlan);
            // An empty list is never kept, even if the round still faults.
            if (!shorter.empty() && failsAlike(tried)) {
                operations = tried.performed;
                best = tried;
                cut = true;
            } else {
                at += chunk;
            }
        }
        // A pass that cut something repeats at the same chunk size. Only a pass that cut nothing
        // halves the chunk, and a pass of single operations that cut nothing ends the search.
        if (!cut) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return best;
}

// Totals over all rounds of one store; failingSeeds holds "seed/programs" for each failing round.
struct Figures {
    int rounds = 0;
    int failingRounds = 0;
    long operations = 0;
    long commits = 0;
    long refusals = 0;
    long checks = 0;
    long violations = 0;
    std::vector<std::string> failingSeeds;
};

// Runs the rounds of one store; its figures.
Figures runStore(const conformance::StoreBackend& aBackend, const Options& anOptions) {
    Figures figures;
    std::vector<Operation> replay;
    // The replay file is read afresh for each store, so a file that cannot be read or parsed stops
    // every store asked for.
    if (!anOptions.replay.empty()) replay = readOperations(anOptions.replay);
    for (int round = 0;; ++round) {
        // A replay is a single round; the round limits below apply only to seeded rounds.
        if (!replay.empty() && round > 0) break;
        if (replay.empty()) {
            // --total-ops, when given, overrides --rounds and is checked before each round, so the
            // last round may overshoot. With 400 operations a round, --total-ops 1000 runs three
            // rounds (400, 800, 1200).
            if (anOptions.totalOperations > 0 ? figures.operations >= anOptions.totalOperations
                                              : round >= anOptions.rounds) {
                break;
            }
        }
        RoundPlan plan;
        plan.backend = &aBackend;
        // Round i uses seed N+i, so any round can be rerun alone with --seed.
        plan.seed = anOptions.seed + static_cast<uint64_t>(round);
        // Without --programs, even rounds have 2 programs and odd rounds 3.
        plan.programs = anOptions.programs != 0 ? anOptions.programs : 2 + round % 2;
        plan.operations = anOptions.operations;
        plan.replay = replay;
        // A replay always gets enough programs for the highest program number in its file, even if
        // --programs asked for fewer.
        if (!replay.empty()) plan.programs = std::max(plan.programs, programsOf(replay));
        plan.verbose = anOptions.verbose;
        plan.directory = anOptions.keep;
        const RoundResult result = runRound(plan);
        ++figures.rounds;
        figures.operations += result.operations;
        figures.commits += result.commits;
        figures.refusals += result.refusals;
        figures.checks += result.checks;
        // A passing round only adds to the figures; the rest of the loop reports a failing one.
        if (result.violations.empty()) continue;
        ++figures.failingRounds;
        figures.violations += static_cast<long>(result.violations.size());
        // A seeded failure is replayed with --ops set to the operations this round reached. A
        // replayed failure points back to the same file.
        const std::string replayCommand =
            replay.empty() ? "--store " + std::string(aBackend.name) + " --programs " +
                                 std::to_string(plan.programs) + " --seed " +
                                 std::to_string(plan.seed) + " --ops " +
                                 std::to_string(result.operations)
                           : "--store " + std::string(aBackend.name) + " --replay " +
                                 anOptions.replay;
        figures.failingSeeds.push_back(std::to_string(plan.seed) + "/" +
                                       std::to_string(plan.programs));
        std::printf("FAIL %s, %d programs, seed %llu: %zu faults after operation %d\n",
                    aBackend.name, plan.programs, static_cast<unsigned long long>(plan.seed),
                    result.violations.size(), result.operations);
        printRound(result);
        std::printf("replay: kov_fuzz_links %s\n\n", replayCommand.c_str());
        // With several failing rounds, the file ends with the last one's operations, or with its
        // minimised operations when --minimise is also given.
        if (!anOptions.save.empty()) writeOperations(anOptions.save, result.performed);
        if (anOptions.minimise) {
            // Takes a copy of this round's plan; minimise sets its replay to each candidate list
            // in turn.
            const RoundResult least = minimise(plan, result);
            std::printf("MINIMISED %s, seed %llu: %d operations\n", aBackend.name,
                        static_cast<unsigned long long>(plan.seed), least.operations);
            for (const Operation& operation : least.performed) {
                std::printf("  %s\n", operation.text().c_str());
            }
            printRound(least);
            std::printf("\n");
            if (!anOptions.save.empty()) writeOperations(anOptions.save, least.performed);
        }
    }
    return figures;
}

}  // namespace

}  // namespace fuzzlinks

int main(int argc, char** argv) {
    using namespace fuzzlinks;
    Options options;
    try {
        // Bad options and option values that throw both end with status 2 before any store runs.
        if (!parseOptions(argc, argv, options)) return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    // A name that no backend has is not reported on its own; only when no backend at all matches
    // does the run end with status 2.
    std::set<std::string> asked(options.stores.begin(), options.stores.end());
    if (asked.empty()) asked.insert("all");
    bool failed = false;
    int ran = 0;
    for (const conformance::StoreBackend* backend : conformance::allBackends()) {
        if (asked.count("all") == 0 && asked.count(backend->name) == 0) continue;
        ++ran;
        // Done once for each store asked for, before its first round.
        backend->prepareProcess();
        Figures figures;
        try {
            figures = runStore(*backend, options);
        } catch (const std::exception& e) {
            std::printf("%s: the run stopped: %s\n", backend->name, e.what());
            failed = true;
            continue;
        }
        std::printf("%s: %d rounds (%d failing), %ld operations, %ld commits (%ld refused), "
                    "%ld checks, %ld faults",
                    backend->name, figures.rounds, figures.failingRounds, figures.operations,
                    figures.commits, figures.refusals, figures.checks, figures.violations);
        if (!figures.failingSeeds.empty()) {
            std::printf("; failing seeds/programs:");
            for (const std::string& seed : figures.failingSeeds) std::printf(" %s", seed.c_str());
        }
        std::printf("\n");
        // Any failing round of any store makes the exit status 1.
        if (figures.failingRounds > 0) failed = true;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no store of this build is named so\n");
        return 2;
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}
