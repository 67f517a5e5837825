// Compiler.cpp: the compiler's command lines, run by a pool of threads.
#include "Compiler.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace fuzzdesigns {

namespace {

// When popen fails, output stays empty and succeeded stays false.
struct Ran {
    std::string output;
    bool succeeded = false;
};

Ran run(const std::string& aCommand) {
    Ran ran;
    // Redirecting stderr into the pipe makes the compiler's messages part of output.
    FILE* pipe = ::popen((aCommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.output.append(buffer, read);
    // pclose returns the command's exit status, so only a zero status counts as success.
    ran.succeeded = ::pclose(pipe) == 0;
    return ran;
}

std::string common(const CompileJob& aJob) {
    return std::string(KOV_FUZZ_CXX) + " -Wall -Wextra -Werror -I'" + aJob.headers + "' " +
           KOV_FUZZ_INCLUDES + " '" + aJob.source + "'";
}

Compiled compile(const CompileJob& aJob) {
    Compiled compiled;
    // Both compilations run even when the first fails, so output can hold both sets of messages.
    Ran built = run(common(aJob) + " -std=c++20 " + KOV_FUZZ_SANITIZE +
                    " -fPIC -shared -fvisibility=hidden -fvisibility-inlines-hidden -o '" +
                    aJob.module + "' " + KOV_FUZZ_CORE_LIBRARY);
    compiled.built = built.succeeded;
    Ran gnu = run(common(aJob) + " -std=gnu++20 -fsyntax-only");
    compiled.gnuChecked = gnu.succeeded;
    if (!built.succeeded) compiled.output += "-std=c++20:\n" + built.output;
    if (!gnu.succeeded) compiled.output += "-std=gnu++20:\n" + gnu.output;
    return compiled;
}

}  // namespace

std::vector<Compiled> compileAll(const std::vector<CompileJob>& someJobs, int aJobs) {
    std::vector<Compiled> results(someJobs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    // At least one worker is started, even when aJobs is below 1.
    for (int i = 0; i < (aJobs < 1 ? 1 : aJobs); ++i) {
        workers.emplace_back([&] {
            // The atomic next hands each index to exactly one worker, and results is sized up
            // front, so each worker writes only its own slot; with 3 jobs and 2 workers, indices 0
            // and 1 go first, 2 to whichever worker finishes first, and later fetches past 2 end
            // both loops.
            for (std::size_t at = next++; at < someJobs.size(); at = next++) {
                results[at] = compile(someJobs[at]);
            }
        });
    }
    // Joining every worker before returning ensures every slot of results has been filled.
    for (std::thread& worker : workers) worker.join();
    return results;
}

}  // namespace fuzzdesigns
