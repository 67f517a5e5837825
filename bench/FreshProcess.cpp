// FreshProcess.cpp: starting the benchmark program as a child for one run
// of one piece of work, and the child's side of it.
//
// The child's figures travel as one line of "name=value" fields on its
// standard output; its standard error stays the parent's, so warnings are
// seen.  A child that dies or writes no figures is reported as failed.
#include "FreshProcess.h"

#include "Benchmarks.h"
#include "HeapMeter.h"
#include "Stores.h"

#include <db/Exception.h>
#include <db/HeapPages.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

// The process's environment, which environmentFor copies into each child's.
extern char** environ;

namespace bench {

namespace {

// Passed as argv[1] by runInFreshProcess, followed by the mode, the benchmark name and the store
// root; isFreshProcess looks for it to tell a child from the parent.
constexpr const char* kFreshFlag = "--fresh-process";

// The inverse of modeNamed: the parent writes the mode into argv[2] with this and the child reads
// it back with modeNamed. An enum value outside the three cases falls back to "timed".
const char* modeName(FreshMode aMode) {
    switch (aMode) {
        case FreshMode::Prepare: return "prepare";
        case FreshMode::Timed: return "timed";
        case FreshMode::Metered: return "metered";
    }
    return "timed";
}

// An unknown name throws; freshProcessMain catches it and prints it as the child's error field.
FreshMode modeNamed(const std::string& aName) {
    if (aName == "prepare") return FreshMode::Prepare;
    if (aName == "metered") return FreshMode::Metered;
    if (aName == "timed") return FreshMode::Timed;
    throw std::runtime_error("unknown fresh-process mode " + aName);
}

// Compares only the prefix's length of aText, so "KOV_HUGE_PAGES=off" matches "KOV_HUGE_PAGES=".
bool startsWith(const char* aText, const char* aPrefix) {
    return std::strncmp(aText, aPrefix, std::strlen(aPrefix)) == 0;
}

// The parent's environment without its heap settings, and with the
// setting of aPages.
std::vector<std::string> environmentFor(FreshPages aPages) {
    // Drops both heap variables from the parent's environment so that the child's heap depends
    // only on aPages. For example, with LibraryHuge a GLIBC_TUNABLES entry from the parent is
    // removed and KOV_HUGE_PAGES=on is added; Default adds nothing, so the child has neither
    // variable.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (startsWith(*variable, "GLIBC_TUNABLES=") || startsWith(*variable, "KOV_HUGE_PAGES=")) {
            continue;
        }
        variables.emplace_back(*variable);
    }
    const std::string setting = freshHeap(aPages).setting;
    if (!setting.empty()) variables.push_back(setting);
    return variables;
}

// The pointers point into aTexts, so they stay valid only while aTexts lives unchanged. The
// trailing null ends the array as posix_spawn requires, and the const_cast is there only because
// its arrays are typed char*.
std::vector<char*> pointersTo(const std::vector<std::string>& aTexts) {
    std::vector<char*> pointers;
    pointers.reserve(aTexts.size() + 1);
    for (const std::string& text : aTexts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Everything the child writes on its standard output.
std::string outputOf(const std::vector<std::string>& anArguments, FreshPages aPages,
                     int& anExitStatus) {
    // The child's standard output becomes the pipe's write end. Both original ends are closed in
    // the child so that the only writer left is its duplicated stdout.
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addclose(&actions, channel[1]);
    std::vector<char*> argv = pointersTo(anArguments);
    const std::vector<std::string> environment = environmentFor(aPages);
    std::vector<char*> envp = pointersTo(environment);
    pid_t child = 0;
    // Runs this same program again (Linux's /proc/self/exe), with argv[0] given as "kov-bench".
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    if (spawned != 0) {
        ::close(channel[0]);
        throw std::runtime_error("cannot start the benchmark again: " + std::string(std::strerror(spawned)));
    }
    std::string output;
    char buffer[4096];
    // Reads until end of file, when the child has exited or closed stdout. EINTR is retried, and
    // any other error stops reading and keeps what arrived.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        output.append(buffer, static_cast<size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    // Retried on EINTR; the raw status is decoded by runInFreshProcess.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    anExitStatus = status;
    return output;
}

// The text after "name=" up to the line's end, on the line that starts
// with "name=".
bool field(const std::string& anOutput, const char* aName, std::string& aValue) {
    // Takes the first line with that prefix; returns false, leaving aValue untouched, when no line
    // has it. For example, "seconds=0.5" gives "0.5".
    std::istringstream lines(anOutput);
    const std::string prefix = std::string(aName) + "=";
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            aValue = line.substr(prefix.size());
            return true;
        }
    }
    return false;
}

// The high-water mark of this process's own memory (VmHWM).  Not
// getrusage's ru_maxrss: the kernel carries that across exec, and a child
// spawned with vfork semantics starts out sharing its parent's memory, so
// it would report the parent's size whenever that is larger.
long residentKilobytes() {
    // Gives 0 when /proc cannot be read or has no VmHWM line.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    long kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
    }
    std::fclose(status);
    return kilobytes;
}

// Counts since the process started, so runOnce takes a difference around run().
long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Sets the work up, runs it once and writes the figures.
void runOnce(const std::string& aBenchmark, FreshMode aMode) {
    NamedWork named = makeWork(aBenchmark);
    Work& work = *named.work;
    // Prepare only makes the stores; the parent then checks just the error field and the exit
    // status.
    if (aMode == FreshMode::Prepare) {
        work.prepareStores();
        std::printf("prepared=1\n");
        return;
    }
    work.setUp();
    work.beforeEach();
    HeapMeter meter;
    const long faultsBefore = minorFaults();
    // The meter starts after setUp and beforeEach, so only run()'s allocations are counted.
    if (aMode == FreshMode::Metered) meter.start();
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = work.run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    FreshFigures figures;
    if (aMode == FreshMode::Metered) {
        // Read before stop() and while outcome is still held, so the retained bytes include the
        // objects run() keeps.
        figures.peakBytes = meter.peakBytes();
        figures.retainedBytes = meter.retainedBytes();
        figures.allocations = meter.allocations();
        meter.stop();
    }
    figures.minorFaults = minorFaults() - faultsBefore;
    figures.hugePages = Kov::HeapPages::active();
    figures.maxResidentKilobytes = residentKilobytes();
    const Expected& expected = named.expected;
    figures.wrong = checkOutcome(outcome, expected.count, expected.checksum, expected.checksummed);
    // One name=value per line, which field() parses by name. The flush puts the figures in the
    // pipe before afterEach and tearDown, whose cost stays outside the figures.
    std::printf("seconds=%.9f\npeak=%lld\nretained=%lld\nallocations=%lld\nmaxrss=%ld\nfaults=%ld\n"
                "hugepages=%d\n",
                elapsed.count(), static_cast<long long>(figures.peakBytes),
                static_cast<long long>(figures.retainedBytes),
                static_cast<long long>(figures.allocations), figures.maxResidentKilobytes,
                figures.minorFaults, figures.hugePages ? 1 : 0);
    if (!figures.wrong.empty()) std::printf("wrong=%s\n", figures.wrong.c_str());
    std::fflush(stdout);
    work.afterEach();
    work.tearDown();
}

}  // namespace

// The error field is checked first: a child that prints one also exits with 1, and its message is
// more useful than "ended abnormally". Fields absent from the output keep FreshFigures' defaults.
FreshFigures runInFreshProcess(const std::string& aBenchmark, FreshMode aMode,
                               const std::string& aStoreRoot, FreshPages aPages) {
    int status = 0;
    const std::string output = outputOf(
        {"kov-bench", kFreshFlag, modeName(aMode), aBenchmark, aStoreRoot}, aPages, status);
    FreshFigures figures;
    std::string value;
    if (field(output, "error", value)) {
        figures.error = value;
        return figures;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        figures.error = "the process for " + aBenchmark + " ended abnormally";
        return figures;
    }
    if (aMode == FreshMode::Prepare) return figures;
    if (!field(output, "seconds", value)) {
        figures.error = "the process for " + aBenchmark + " wrote no figures";
        return figures;
    }
    figures.seconds = std::strtod(value.c_str(), nullptr);
    if (field(output, "peak", value)) figures.peakBytes = std::strtoll(value.c_str(), nullptr, 10);
    if (field(output, "retained", value)) figures.retainedBytes = std::strtoll(value.c_str(), nullptr, 10);
    if (field(output, "allocations", value)) figures.allocations = std::strtoll(value.c_str(), nullptr, 10);
    if (field(output, "maxrss", value)) figures.maxResidentKilobytes = std::strtol(value.c_str(), nullptr, 10);
    if (field(output, "faults", value)) figures.minorFaults = std::strtol(value.c_str(), nullptr, 10);
    // True only for exactly "1".
    if (field(output, "hugepages", value)) figures.hugePages = value == "1";
    if (field(output, "wrong", value)) figures.wrong = value;
    return figures;
}

// The first member is the environment entry given to the child; the second is the suffix added to
// workload keys. Default gives two empty strings.
FreshHeap freshHeap(FreshPages aPages) {
    switch (aPages) {
        case FreshPages::Default: break;
        case FreshPages::LibraryHuge: return {"KOV_HUGE_PAGES=on", "/on"};
        case FreshPages::HugeMalloc: return {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1", "/hugetlb"};
    }
    return {"", ""};
}

bool isFreshProcess(int argc, char** argv) {
    // argc is checked first so that argv[1] is only read when it exists.
    return argc >= 2 && std::strcmp(argv[1], kFreshFlag) == 0;
}

int freshProcessMain(int argc, char** argv) {
    try {
        // Program, flag, mode, benchmark and root make five arguments.
        if (argc != 5) throw std::runtime_error("usage: kov-bench --fresh-process MODE BENCHMARK ROOT");
        StoreRoot root = StoreRoot::attach(argv[4]);
        // Must run before runOnce, since makeWork finds work only among registered cases.
        registerBenchmarks();
        runOnce(argv[3], modeNamed(argv[2]));
        return 0;
    } catch (const Kov::Exception& e) {
        // Failures go to stdout as the error field, which runInFreshProcess reads before anything
        // else.
        std::printf("error=%s\n", e.asString());
    } catch (const std::exception& e) {
        std::printf("error=%s\n", e.what());
    }
    return 1;
}

}  // namespace bench
