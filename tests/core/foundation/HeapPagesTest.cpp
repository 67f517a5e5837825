// Tests of the library's huge-page advice for the heap: which settings of
// the environment, the allocator and the kernel leave the heap alone, and
// what a process whose heap grows through the library's blocks gets.
//
// The decision is taken once per process, so every case runs in a process
// of its own: the test program started again with the case's environment
// (a death test in the "threadsafe" style), where the library allocates
// its blocks and the process reports, by its exit code, whether the heap
// was the library's to act on, whether what it did to the heap (the
// kernel's "hg" or "nh" flag on a mapping of the heap) agrees with what it
// says, and whether any of the heap below the last block is still advised
// (it must not be: khugepaged would fill memory given back in).  Whether
// it found huge pages to pay is the machine's to say.
#include <db/HeapPages.h>

#include "core/foundation/HeapAdvice.h"
#include "core/foundation/HugePageTrials.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Kov::chooseHeapAdvice;
using Kov::HeapAdvice;
using Kov::HeapFacts;
using Kov::HugePageMode;
using Kov::HugePageTrials;
using kovtest::ScopedEnvironment;
namespace HeapPages = Kov::HeapPages;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Whether the kernel hands out huge pages on request.
bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(setting, line);
    return line.find("[madvise]") != std::string::npos;
}

// What the kernel says of the heap's mappings: whether any carries the
// huge-page advice ("hg") or the advice taken back ("nh"), which is what
// the library leaves behind its blocks, and on all of a growth when huge
// pages turned out slow; and the lowest address advised.
struct HeapFlags {
    bool touched = false;
    std::uintptr_t lowestAdvised = UINTPTR_MAX;
};

HeapFlags heapFlags() {
    HeapFlags flags;
    std::ifstream maps("/proc/self/smaps");
    bool inHeap = false;
    unsigned long from = 0;
    for (std::string line; std::getline(maps, line);) {
        // A mapping's first line starts with its address range.
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) {
            inHeap = line.find("[heap]") != std::string::npos;
            from = start;
        } else if (inHeap && line.rfind("VmFlags:", 0) == 0) {
            const std::string words = line + " ";
            const bool advised = words.find(" hg ") != std::string::npos;
            if (advised || words.find(" nh ") != std::string::npos) flags.touched = true;
            if (advised && from < flags.lowestAdvised) flags.lowestAdvised = from;
        }
    }
    return flags;
}

// Grows the heap by 64 MiB of small blocks as the engine does (a look at
// the heap after each object), then ends the process: 0 when the heap was
// the library's to act on, 1 when not, 2 when what it did to the heap does
// not agree with what it says, 3 when it left advice below the huge page
// of the last block, 4 when switched on it did not act.
[[noreturn]] void growHeapAndReport() {
    std::vector<void*> blocks;
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kBlocks = (std::size_t{64} << 20) / kBlock;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(::operator new(kBlock));
        HeapPages::afterAllocating(blocks.back());
    }
    const HeapFlags flags = heapFlags();
    // The library acted on the heap exactly when it says so; whether it
    // found huge pages paying depends on the machine, whether it was given
    // the heap does not.
    if (flags.touched != HeapPages::active() || (HeapPages::active() && !HeapPages::given())) {
        std::_Exit(2);
    }
    // Switched on, it acts without trying the cost first.
    if (Kov::switchedOn(std::getenv("KOV_HUGE_PAGES")) && HeapPages::given() &&
        !HeapPages::active()) {
        std::_Exit(4);
    }
    const auto last = reinterpret_cast<std::uintptr_t>(blocks.back());
    if (flags.lowestAdvised < (last & ~((std::uintptr_t{2} << 20) - 1))) std::_Exit(3);
    std::_Exit(HeapPages::given() ? 0 : 1);
}

TEST(HeapPagesDeathTest, TheLibraryActsOnTheHeapUnlessTheSwitchTheApplicationOrTheAllocatorSaysNo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Where the kernel gives huge pages only on request and malloc is
    // glibc's (not the sanitizer's), the library advises by default.
    const bool byDefault = hugePagesOnRequest() && !kSanitized;
    struct Case {
        const char* what;
        const char* variable;
        const char* value;
        bool advised;
    };
    const Case cases[] = {
        {"nothing set", "KOV_HUGE_PAGES", nullptr, byDefault},
        {"the switch on: no trials", "KOV_HUGE_PAGES", "1", byDefault},
        {"the switch on, in words", "KOV_HUGE_PAGES", "on", byDefault},
        {"another value: trials", "KOV_HUGE_PAGES", "auto", byDefault},
        {"the switch off", "KOV_HUGE_PAGES", "0", false},
        {"the switch off, in words", "KOV_HUGE_PAGES", "off", false},
        {"a malloc tunable", "GLIBC_TUNABLES", "glibc.malloc.trim_threshold=1000000", false},
        {"a malloc tunable after another", "GLIBC_TUNABLES",
         "glibc.rtld.nns=4:glibc.malloc.hugetlb=0", false},
        {"another tunable only", "GLIBC_TUNABLES", "glibc.rtld.nns=4", byDefault},
        {"a malloc variable", "MALLOC_ARENA_MAX", "2", false},
        {"a malloc variable of the old form", "MALLOC_TOP_PAD_", "65536", false},
    };
    // The parent's own settings stay out of the cases.
    ScopedEnvironment noSwitch("KOV_HUGE_PAGES", nullptr);
    ScopedEnvironment noTunables("GLIBC_TUNABLES", nullptr);
    ScopedEnvironment noArenas("MALLOC_ARENA_MAX", nullptr);
    ScopedEnvironment noPad("MALLOC_TOP_PAD_", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment set(c.variable, c.value);
        EXPECT_EXIT(growHeapAndReport(), ::testing::ExitedWithCode(c.advised ? 0 : 1), "");
    }
}

TEST(HeapPagesDeathTest, AnotherAllocatorPreloadedIsLeftAlone) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own malloc must come first";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment preload("LD_PRELOAD", KOV_TEST_PRELOADED_MALLOC);
    ScopedEnvironment noSwitch("KOV_HUGE_PAGES", nullptr);
    EXPECT_EXIT(growHeapAndReport(), ::testing::ExitedWithCode(1), "");
}

// Whether the mapping that holds anAddress carries the huge-page advice.
bool advisedAt(const void* anAddress) {
    const auto address = reinterpret_cast<std::uintptr_t>(anAddress);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) {
            inside = start <= address && address < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

TEST(HeapPagesDeathTest, ALargeArrayHasTheHugePagesInsideItAskedFor) {
    if (kSanitized || !hugePagesOnRequest()) GTEST_SKIP() << "the library leaves the heap alone here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment on("KOV_HUGE_PAGES", "on");
    // 8 MiB: its middle lies in whole huge pages; 1 MiB holds none.
    auto askedForLargeOnly = [] {
        using Array = std::vector<std::uint64_t, HeapPages::ArrayAllocator<std::uint64_t>>;
        Array large(std::size_t{1} << 20);
        Array small(std::size_t{1} << 17);
        std::_Exit(advisedAt(large.data() + large.size() / 2) && !advisedAt(small.data()) ? 0 : 1);
    };
    EXPECT_EXIT(askedForLargeOnly(), ::testing::ExitedWithCode(0), "");
}

TEST(HeapPagesTest, ArraysOfOverAlignedValuesGoBackAsTheyCame) {
    // Aligned new is paired with aligned delete (the sanitizer checks),
    // below and above a huge page.
    struct alignas(64) Line {
        char bytes[64];
    };
    for (std::size_t count : {std::size_t{3}, (std::size_t{3} << 20) / sizeof(Line)}) {
        std::vector<Line, HeapPages::ArrayAllocator<Line>> lines(count);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lines.data()) % 64, 0u);
        lines.back().bytes[63] = 1;
        lines.resize(2 * count);
        EXPECT_EQ(lines[count - 1].bytes[63], 1);
    }
}

TEST(HeapAdviceTest, TheFirstRuleThatHoldsDecides) {
    HeapFacts given;
    given.mode = HugePageMode::OnRequest;
    struct Case {
        const char* what;
        HeapFacts facts;
        HeapAdvice expected;
    };
    auto with = [&given](auto aChange) {
        HeapFacts facts = given;
        aChange(facts);
        return facts;
    };
    const Case cases[] = {
        {"glibc, huge pages on request", given, HeapAdvice::Given},
        {"switched off, whatever else",
         with([](HeapFacts& f) { f.kovSetting = "0"; f.glibcMalloc = false; }),
         HeapAdvice::SwitchedOff},
        {"an unknown switch value leaves it on", with([](HeapFacts& f) { f.kovSetting = "yes"; }),
         HeapAdvice::Given},
        {"malloc tuned by the application",
         with([](HeapFacts& f) { f.glibcTunables = "glibc.malloc.tcache_count=0"; }),
         HeapAdvice::ApplicationsSettings},
        {"a tunable that only starts like malloc's",
         with([](HeapFacts& f) { f.glibcTunables = "glibc.mallocx=1:glibc.rtld.nns=2"; }),
         HeapAdvice::Given},
        {"an empty tunables value", with([](HeapFacts& f) { f.glibcTunables = ""; }),
         HeapAdvice::Given},
        {"a MALLOC_ variable", with([](HeapFacts& f) { f.mallocVariables = true; }),
         HeapAdvice::ApplicationsSettings},
        {"another allocator", with([](HeapFacts& f) { f.glibcMalloc = false; }),
         HeapAdvice::OtherAllocator},
        {"huge pages always", with([](HeapFacts& f) { f.mode = HugePageMode::Always; }),
         HeapAdvice::NoHugePagesOnRequest},
        {"huge pages never", with([](HeapFacts& f) { f.mode = HugePageMode::Never; }),
         HeapAdvice::NoHugePagesOnRequest},
        {"no setting to read", with([](HeapFacts& f) { f.mode = HugePageMode::Unknown; }),
         HeapAdvice::NoHugePagesOnRequest},
        {"turned off for the process", with([](HeapFacts& f) { f.disabledForProcess = true; }),
         HeapAdvice::NoHugePagesOnRequest},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseHeapAdvice(c.facts), c.expected) << c.what;
}

// A run of growths of the heap, each with what a small page cost then and
// what the huge pages asked for took, one after the other.
struct Growth {
    double smallPage;
    std::vector<double> hugePages;
};

// Plays the growths through one set of trials; the report says, for each
// growth, how many of its huge pages were mapped before the asking stopped
// (all when none was costly), "-" for one not asked for.
std::string play(HugePageTrials& aTrials, const std::vector<Growth>& aGrowths) {
    std::string report;
    for (const Growth& growth : aGrowths) {
        aTrials.smallPageCost(growth.smallPage);
        if (!aTrials.askForGrowth()) {
            report += " -";
            continue;
        }
        std::size_t mapped = 0;
        for (double took : growth.hugePages) {
            ++mapped;
            if (!aTrials.mapped(took)) break;
        }
        report += " " + std::to_string(mapped);
    }
    return report;
}

TEST(HugePageTrialsTest, HugePagesAreAskedForWhileTheyCostLittleMoreThanTheirSmallPages) {
    struct Case {
        const char* what;
        std::vector<Growth> growths;
        const char* expected;
    };
    // 512 small pages of 1.5 us: 768 us; a huge page may take 1.5 times that.
    const std::vector<double> quick = {300, 250, 400};
    const std::vector<double> costlyThird = {300, 250, 6000, 300};
    const std::vector<double> costly = {6000, 300};
    const Case cases[] = {
        {"huge pages that come quickly are always asked for",
         {{1.5, quick}, {1.5, quick}, {1.5, quick}}, " 3 3 3"},
        {"a costly one ends its growth, and the next growth is skipped",
         {{1.5, costlyThird}, {1.5, quick}, {1.5, quick}}, " 3 - 3"},
        {"costly ones in a row skip one, three, then seven growths",
         {{1.5, costly}, {1.5, quick}, {1.5, costly}, {1.5, quick}, {1.5, quick},
          {1.5, quick}, {1.5, costly}, {1.5, quick}, {1.5, quick}, {1.5, quick},
          {1.5, quick}, {1.5, quick}, {1.5, quick}, {1.5, quick}, {1.5, quick}},
         " 1 - 1 - - - 1 - - - - - - - 3"},
        {"a quick one ends the streak",
         {{1.5, costly}, {1.5, quick}, {1.5, quick}, {1.5, costly}, {1.5, quick}},
         " 1 - 3 1 -"},
        {"where small pages cost as much per byte, a slow huge page is no loss",
         {{11, costly}, {11, quick}}, " 2 3"},
        {"without a measure of small pages, 1.5 ms is the limit",
         {{-1, {1400, 1600, 300}}, {-1, quick}}, " 2 -"},
    };
    for (const Case& c : cases) {
        HugePageTrials trials;
        EXPECT_EQ(play(trials, c.growths), c.expected) << c.what;
    }
}

TEST(HugePageTrialsTest, OnlySlowSmallPagesMakeHugePagesWorthAsking) {
    struct Case {
        double smallPage;
        bool trusted;
        bool slow;
    };
    const Case cases[] = {
        {0.25, false, false}, {1.5, false, false}, {4.9, false, false}, {5, false, true},
        {11, false, true},    {-1, false, false},  {1.5, true, true},  {-1, true, true},
    };
    for (const Case& c : cases) {
        HugePageTrials trials;
        if (c.trusted) trials.trustAll();
        trials.smallPageCost(c.smallPage);
        EXPECT_EQ(trials.smallPagesSlow(), c.slow) << c.smallPage << (c.trusted ? " trusted" : "");
    }
}

TEST(HugePageTrialsTest, NoArrayIsAskedForWhileGrowthsAreSkipped) {
    HugePageTrials trials;
    trials.smallPageCost(1.5);
    EXPECT_TRUE(trials.askForArray());
    EXPECT_FALSE(trials.mapped(6000));
    EXPECT_FALSE(trials.askForArray());
    EXPECT_FALSE(trials.askForGrowth());
    EXPECT_TRUE(trials.askForArray());
    EXPECT_TRUE(trials.askForGrowth());
}

}  // namespace
