// Tests of the library's huge pages for the heap: that by default it
// changes nothing of the process's heap or of malloc's settings, that the
// switch (KOV_HUGE_PAGES, or the application's call) makes it act, and
// which settings of the environment, the allocator and the kernel keep it
// out even then.
//
// The decision is taken once per process, so every case runs in a process
// of its own: the test program started again with the case's environment
// (a death test in the "threadsafe" style), where the library allocates
// its blocks and arrays and the process reports by its exit code whether
// the library acts, and whether what it did agrees with that: the
// kernel's "hg" and "nh" flags on the heap's and the arrays' mappings in
// /proc/self/smaps, and the free memory malloc keeps at the top of its
// heap (mallinfo2), which follows the library's M_TOP_PAD.
#include <db/HeapPages.h>
#include <db/Model.h>

#include "core/foundation/HeapAdvice.h"
#include "tests/support/ScopedSettings.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kov::chooseHeapAdvice;
using Kov::HeapAdvice;
using Kov::HeapFacts;
using Kov::HugePageMode;
using Kov::HugePageSetting;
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

// Whether the library can act in this test program at all when asked:
// malloc is glibc's (not the sanitizer's) and huge pages come on request.
bool actsWhenAsked() {
    return hugePagesOnRequest() && !kSanitized;
}

// Calls the VmFlags line of each mapping with its address range.
template <class Visit>
void forEachMapping(Visit aVisit) {
    std::ifstream maps("/proc/self/smaps");
    std::string first;
    unsigned long start = 0;
    unsigned long end = 0;
    for (std::string line; std::getline(maps, line);) {
        // A mapping's first line starts with its address range.
        unsigned long from = 0;
        unsigned long to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            first = line;
            start = from;
            end = to;
        } else if (line.rfind("VmFlags:", 0) == 0) {
            aVisit(first, start, end, line + " ");
        }
    }
}

// What the kernel says of the heap's mappings: whether any carries the
// huge-page advice ("hg") or the advice taken back ("nh"), which is what
// the library leaves behind its blocks; and the lowest address advised.
struct HeapFlags {
    bool touched = false;
    std::uintptr_t lowestAdvised = UINTPTR_MAX;
};

HeapFlags heapFlags() {
    HeapFlags flags;
    forEachMapping([&flags](const std::string& aFirst, unsigned long aStart, unsigned long,
                            const std::string& aFlags) {
        if (aFirst.find("[heap]") == std::string::npos) return;
        const bool advised = aFlags.find(" hg ") != std::string::npos;
        if (advised || aFlags.find(" nh ") != std::string::npos) flags.touched = true;
        if (advised && aStart < flags.lowestAdvised) flags.lowestAdvised = aStart;
    });
    return flags;
}

// Whether the mapping that holds anAddress carries the huge-page advice.
bool advisedAt(const void* anAddress) {
    const auto address = reinterpret_cast<std::uintptr_t>(anAddress);
    bool advised = false;
    forEachMapping([&](const std::string&, unsigned long aStart, unsigned long anEnd,
                       const std::string& aFlags) {
        if (aStart <= address && address < anEnd) advised = aFlags.find(" hg ") != std::string::npos;
    });
    return advised;
}

// Whether malloc's top pad is what the library sets (M_TOP_PAD, 32 MiB):
// right after the heap grew, the free memory at its top is at least half
// that.  glibc's own pad is 128 KiB.  (The sanitizer's malloc keeps no
// such heap: it counts as unchanged.)
bool topPadRaised() {
    if (kSanitized) return false;
    const void* const end = ::sbrk(0);
    std::vector<void*> blocks;
    for (std::size_t made = 0; ::sbrk(0) == end && made < (std::size_t{64} << 20); made += 256) {
        blocks.push_back(std::malloc(256));
    }
    return ::mallinfo2().keepcost >= (std::size_t{16} << 20);
}

// When the test process makes the application's call for huge pages.
enum class Call { Never, BeforeTheFirstBlock, AfterTheFirstBlock };

// What the process reports (its exit code).
enum Report {
    kActs = 0,
    kLeftAlone = 1,
    kHeapDisagrees = 2,
    kAdviceLeftBehind = 3,
    kLargeArrayDisagrees = 4,
    kMallocDisagrees = 5,
    kSmallArrayAdvised = 6,
    kCallDisagrees = 7,
};

// Makes a large and a small array and grows the heap by 64 MiB of small
// blocks as the engine does (a look at the heap after each), then ends
// the process with its report.
[[noreturn]] void growHeapAndReport(Call aCall) {
    bool answer = false;
    if (aCall == Call::BeforeTheFirstBlock) answer = Kov::Model::useHugePages();
    std::vector<void*> blocks;
    constexpr std::size_t kBlock = 256;
    constexpr std::size_t kBlocks = (std::size_t{64} << 20) / kBlock;
    blocks.reserve(kBlocks);
    blocks.push_back(::operator new(kBlock));
    HeapPages::afterAllocating(blocks.back());
    if (aCall == Call::AfterTheFirstBlock) answer = Kov::Model::useHugePages();
    const bool acts = HeapPages::active();
    if (aCall != Call::Never && answer != acts) std::_Exit(kCallDisagrees);
    // 8 MiB: its middle lies in whole huge pages; 1 MiB holds none.
    using Array = std::vector<std::uint64_t, HeapPages::ArrayAllocator<std::uint64_t>>;
    Array large(std::size_t{1} << 20);
    Array small(std::size_t{1} << 17);
    while (blocks.size() < kBlocks) {
        blocks.push_back(::operator new(kBlock));
        HeapPages::afterAllocating(blocks.back());
    }
    const HeapFlags flags = heapFlags();
    if (flags.touched != acts) std::_Exit(kHeapDisagrees);
    const auto last = reinterpret_cast<std::uintptr_t>(blocks.back());
    if (flags.lowestAdvised < (last & ~((std::uintptr_t{2} << 20) - 1))) {
        std::_Exit(kAdviceLeftBehind);
    }
    if (advisedAt(large.data() + large.size() / 2) != acts) std::_Exit(kLargeArrayDisagrees);
    if (advisedAt(small.data())) std::_Exit(kSmallArrayAdvised);
    if (topPadRaised() != acts) std::_Exit(kMallocDisagrees);
    std::_Exit(acts ? kActs : kLeftAlone);
}

// Matches a standard error that says (or, with aSays false, does not say)
// aText.
class Mentions : public ::testing::MatcherInterface<const std::string&> {
public:
    Mentions(std::string aText, bool aSays) : myText(std::move(aText)), mySays(aSays) {}
    bool MatchAndExplain(const std::string& anError, ::testing::MatchResultListener*) const override {
        return (anError.find(myText) != std::string::npos) == mySays;
    }
    void DescribeTo(std::ostream* anOut) const override {
        *anOut << (mySays ? "says " : "does not say ") << myText;
    }

private:
    std::string myText;
    bool mySays;
};

::testing::Matcher<const std::string&> mentions(const std::string& aText, bool aSays) {
    return ::testing::MakeMatcher(new Mentions(aText, aSays));
}

// The variables a case may set; the parent's own values stay out.
const char* const kVariables[] = {"KOV_HUGE_PAGES", "GLIBC_TUNABLES", "MALLOC_ARENA_MAX",
                                  "MALLOC_TOP_PAD_"};

struct Case {
    const char* what;
    const char* kovSetting;
    Call call;
    // Whether the library acts (where it can at all).
    bool acts;
    // Whether standard error warns of the setting.
    bool warns = false;
    // A further variable and its value, or none.
    const char* variable = nullptr;
    const char* value = nullptr;
};

void runCases(const std::vector<Case>& aCases) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::unique_ptr<ScopedEnvironment>> cleared;
    for (const char* variable : kVariables) {
        cleared.push_back(std::make_unique<ScopedEnvironment>(variable, nullptr));
    }
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment setting("KOV_HUGE_PAGES", c.kovSetting);
        ScopedEnvironment other(c.variable != nullptr ? c.variable : "KOV_TEST_UNUSED", c.value);
        const int expected = c.acts && actsWhenAsked() ? kActs : kLeftAlone;
        EXPECT_EXIT(growHeapAndReport(c.call), ::testing::ExitedWithCode(expected),
                    mentions("KOV_HUGE_PAGES", c.warns));
    }
}

TEST(HeapPagesDeathTest, TheHeapIsLeftAloneUnlessTheSwitchOrTheApplicationAsks) {
    runCases({
        {"nothing set", nullptr, Call::Never, false},
        {"an empty setting: warned of, left out", "", Call::Never, false, true},
        {"the switch on", "on", Call::Never, true},
        {"the switch on, capitalised", "On", Call::Never, true},
        {"the switch on, in capitals", "ON", Call::Never, true},
        {"the switch on, as a number", "1", Call::Never, true},
        {"the switch off", "off", Call::Never, false},
        {"the switch off, capitalised", "Off", Call::Never, false},
        {"a value not understood: warned of, left out", "auto", Call::Never, false, true},
        {"the application asks", nullptr, Call::BeforeTheFirstBlock, true},
        {"the application asks, a value not understood", "measure", Call::BeforeTheFirstBlock,
         true, true},
        {"the application asks, the switch off", "0", Call::BeforeTheFirstBlock, false},
        {"the application asks too late", nullptr, Call::AfterTheFirstBlock, false},
    });
}

TEST(HeapPagesDeathTest, MallocsSettingsChosenInTheEnvironmentKeepTheLibraryOut) {
    runCases({
        {"a malloc tunable", "on", Call::Never, false, false, "GLIBC_TUNABLES",
         "glibc.malloc.trim_threshold=1000000"},
        {"a malloc tunable after another", "on", Call::BeforeTheFirstBlock, false, false,
         "GLIBC_TUNABLES", "glibc.rtld.nns=4:glibc.malloc.hugetlb=0"},
        {"another tunable only", "on", Call::Never, true, false, "GLIBC_TUNABLES",
         "glibc.rtld.nns=4"},
        {"a malloc variable", "on", Call::Never, false, false, "MALLOC_ARENA_MAX", "2"},
        {"a malloc variable of the old form", "on", Call::Never, false, false, "MALLOC_TOP_PAD_",
         "65536"},
    });
}

TEST(HeapPagesDeathTest, AnotherAllocatorPreloadedIsLeftAlone) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own malloc must come first";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnvironment preload("LD_PRELOAD", KOV_TEST_PRELOADED_MALLOC);
    ScopedEnvironment on("KOV_HUGE_PAGES", "on");
    EXPECT_EXIT(growHeapAndReport(Call::BeforeTheFirstBlock),
                ::testing::ExitedWithCode(kLeftAlone), "");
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

TEST(HeapAdviceTest, TheSettingIsOnOrOffInAnyCaseAndNothingElse) {
    struct Case {
        const char* value;
        HugePageSetting expected;
    };
    const Case cases[] = {
        {nullptr, HugePageSetting::Unset},     {"", HugePageSetting::NotUnderstood},
        {"on", HugePageSetting::On},           {"On", HugePageSetting::On},
        {"ON", HugePageSetting::On},           {"1", HugePageSetting::On},
        {"Yes", HugePageSetting::On},          {"TRUE", HugePageSetting::On},
        {"off", HugePageSetting::Off},         {"oFF", HugePageSetting::Off},
        {"0", HugePageSetting::Off},           {"no", HugePageSetting::Off},
        {"False", HugePageSetting::Off},       {"auto", HugePageSetting::NotUnderstood},
        {" on", HugePageSetting::NotUnderstood}, {"onn", HugePageSetting::NotUnderstood},
        {"o", HugePageSetting::NotUnderstood}, {"2", HugePageSetting::NotUnderstood},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kov::hugePageSetting(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(HeapAdviceTest, TheFirstRuleThatHoldsDecides) {
    HeapFacts given;
    given.kovSetting = "on";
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
        {"switched on: glibc, huge pages on request", given, HeapAdvice::Given},
        {"asked by the application",
         with([](HeapFacts& f) { f.kovSetting = nullptr; f.applicationAsked = true; }),
         HeapAdvice::Given},
        {"not asked", with([](HeapFacts& f) { f.kovSetting = nullptr; }), HeapAdvice::NotAsked},
        {"a value not understood is not asking",
         with([](HeapFacts& f) { f.kovSetting = "measure"; }), HeapAdvice::NotAsked},
        {"switched off, whatever else",
         with([](HeapFacts& f) { f.kovSetting = "0"; f.applicationAsked = true; f.glibcMalloc = false; }),
         HeapAdvice::SwitchedOff},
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

}  // namespace
