// Round.cpp: the controller of one round.
#include "Round.h"

#include "ProgramHost.h"

#include "tests/conformance/wholestore/Acknowledged.h"
#include "tests/conformance/wholestore/StoreCheck.h"
#include "tests/drivers/files/TempDirectory.h"
#include "tests/plugins/memory/MemoryDriverControl.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <regex>

namespace fuzzlinks {

namespace {

// Concatenates aFrom's strings onto the end of aTo, keeping their order.
void append(std::vector<std::string>& aTo, const std::vector<std::string>& aFrom) {
    aTo.insert(aTo.end(), aFrom.begin(), aFrom.end());
}

// Text that follows an acknowledged commit's log line, e.g. " (2 added, 0 removed, 3 values, 1
// link events)".
std::string reportSummary(const wholestore::CommitReport& aReport) {
    return " (" + std::to_string(aReport.added.size()) + " added, " +
           std::to_string(aReport.removed.size()) + " removed, " +
           std::to_string(aReport.values.size()) + " values, " +
           std::to_string(aReport.links.size()) + " link events)";
}

// The store's account after a commit: its faults, and the account itself.
std::vector<std::string> checkStore(const FreshReading& aReading,
                                    const wholestore::Acknowledged& anAcknowledged,
                                    const wholestore::CommitReport& aLast) {
    // The account checked is the store's own when a reading past the engine exists, else the one
    // read through the engine.
    std::vector<std::string> faults = wholestore::inconsistencies(aReading.account());
    // With both accounts present, the engine reading's own problems and every way it differs from
    // the stored account are faults too.
    if (aReading.hasStored) {
        for (const std::string& problem : aReading.read.problems) faults.push_back(problem);
        append(faults, wholestore::differences(aReading.read, aReading.stored));
    }
    // aLast is the report of this commit, or an empty report after a refusal, so the check can
    // tell the latest commit apart from earlier ones.
    append(faults, anAcknowledged.check(aReading.account(), aLast));
    return faults;
}

}  // namespace

// Masks bracketed text first, then quoted text, then each run of digits: "P1 got [3, 4] \"Desk 7\"
// #12" becomes "PN got [] \"\" #N".
std::string faultKind(const std::string& aViolation) {
    std::string kind = std::regex_replace(aViolation, std::regex("\\[[^\\]]*\\]"), "[]");
    kind = std::regex_replace(kind, std::regex("\"[^\"]*\""), "\"\"");
    return std::regex_replace(kind, std::regex("[0-9]+"), "N");
}

RoundResult runRound(const RoundPlan& aPlan) {
    const conformance::StoreBackend& backend = *aPlan.backend;
    // Only a store that outlives its process can be shared by forked children; the in-memory store
    // keeps every program in this process.
    const bool forked = backend.outlivesTheProcess;
    std::optional<kovtest::TempDirectory> temporary;
    // The temporary directory must stay alive until the round ends, since the store's files live
    // in it.
    if (aPlan.directory.empty()) temporary.emplace();
    const std::string database =
        backend.newStore(aPlan.directory.empty() ? temporary->path() : aPlan.directory);

    RoundResult result;
    wholestore::Acknowledged acknowledged;
    // The store made (and its schema) before any program opens it, so that
    // programs starting at once do not make it twice.
    FreshReading last = readFresh(backend, database, forked);
    std::vector<std::unique_ptr<ProgramHost>> programs;
    for (int index = 0; index < aPlan.programs; ++index) {
        programs.push_back(startProgram(backend, database, index, forked));
    }
    // One flag per program: whether its latest commit was refused; the draw is given these flags.
    std::vector<bool> refusedLast(static_cast<size_t>(aPlan.programs), false);
    Draw draw(aPlan.seed, aPlan.programs);
    const size_t count =
        aPlan.replay.empty() ? static_cast<size_t>(aPlan.operations) : aPlan.replay.size();
    // The loop ends after the first operation that produced violations, so performed and log end
    // with that operation.
    for (size_t number = 0; number < count && result.violations.empty(); ++number) {
        const Operation operation =
            aPlan.replay.empty() ? draw.next(refusedLast) : aPlan.replay[number];
        // A replayed operation naming a program this round lacks is skipped and not counted.
        if (operation.program < 0 || operation.program >= aPlan.programs) continue;
        const Answer answer = programs[static_cast<size_t>(operation.program)]->perform(operation);
        ++result.operations;
        result.performed.push_back(operation);
        std::string line = "#" + std::to_string(number + 1) + " P" +
                           std::to_string(operation.program) + ": " + answer.did;
        if (answer.commit == Answer::Commit::Acknowledged) line += reportSummary(answer.report);
        if (answer.commit == Answer::Commit::Refused) line += " -- " + answer.refusal;
        for (const std::string& error : answer.errors) line += " -- ERROR " + error;
        result.log.push_back(line);
        if (aPlan.verbose) std::printf("%s\n", line.c_str());

        // An error does not stop this operation's own commit check; faults from both are reported
        // together.
        for (const std::string& error : answer.errors) {
            result.violations.push_back("P" + std::to_string(operation.program) +
                                        " was answered with an error: " + error);
        }
        // Only an acknowledged or refused commit triggers a fresh reading and checks.
        if (answer.commit == Answer::Commit::None) continue;
        ++result.commits;
        ++result.checks;
        refusedLast[static_cast<size_t>(operation.program)] =
            answer.commit == Answer::Commit::Refused;
        FreshReading now = readFresh(backend, database, forked);
        if (answer.commit == Answer::Commit::Acknowledged) {
            // Recorded before the check so the store is held to this commit as well.
            acknowledged.commitAcknowledged(answer.report);
            append(result.violations, checkStore(now, acknowledged, answer.report));
        } else {
            ++result.refusals;
            append(result.violations, checkStore(now, acknowledged, wholestore::CommitReport()));
            // A refusal must leave the store exactly as the previous reading found it.
            for (const std::string& change :
                 wholestore::changesBetween(last.account(), now.account())) {
                result.violations.push_back("a refused commit changed the store: " + change);
            }
        }
        // This reading becomes the baseline for the next refused commit.
        last = std::move(now);
    }
    // Programs end before the in-memory database is erased; forked ones are told to quit and
    // waited for.
    programs.clear();
    // The in-memory driver keeps its databases in this process, so each round's store is erased
    // here.
    if (backend.driver == std::string(kovtest::memoryDriverName)) {
        kovtest::memoryDriver().databases.erase(database);
    }
    return result;
}

}  // namespace fuzzlinks
