// HeapAdvice.h: whether the library asks the kernel for huge pages for the
// process's heap, decided from what the process and the system say.
//
// The library acts on the heap only where that is its to do (see
// db/HeapPages.h for what it does):
//   1. not when KOV_HUGE_PAGES is "0", "off", "no" or "false" ("1", "on",
//      "yes" or "true" make it act without first trying what huge pages
//      cost, see HugePageTrials.h);
//   2. not when the application chose malloc's settings itself: a
//      GLIBC_TUNABLES entry of glibc.malloc, or one of glibc's MALLOC_...
//      variables in the environment;
//   3. not when malloc is not glibc's: another allocator linked in or
//      preloaded, or a sanitizer's, which keeps its own heap (the blocks
//      stay the sanitizer's to watch);
//   4. not unless the kernel hands out transparent huge pages on request
//      ("madvise"): with "never" there are none, with "always" the heap
//      gets them without being asked, and a process that turned them off
//      for itself (prctl) keeps them off.
// The first rule that holds gives the answer.
//
// Header-only and free of system calls: HeapPages.cpp gathers the facts
// (OsHeap.h), and the tests give the choice facts of their own.
//
// Thread-safety: pure functions.
#ifndef KOV_CORE_FOUNDATION_HEAP_ADVICE_H
#define KOV_CORE_FOUNDATION_HEAP_ADVICE_H

#include <initializer_list>
#include <string_view>

namespace Kov {

// The kernel's setting for transparent huge pages
// (/sys/kernel/mm/transparent_hugepage/enabled).
enum class HugePageMode { Always, OnRequest, Never, Unknown };

struct HeapFacts {
    // KOV_HUGE_PAGES, null when unset.
    const char* kovSetting = nullptr;
    // GLIBC_TUNABLES, null when unset.
    const char* glibcTunables = nullptr;
    // Whether one of glibc's MALLOC_... variables is set.
    bool mallocVariables = false;
    // Whether malloc is glibc's own.
    bool glibcMalloc = true;
    HugePageMode mode = HugePageMode::Unknown;
    // Whether the process turned huge pages off for itself.
    bool disabledForProcess = false;
};

enum class HeapAdvice {
    Given,
    SwitchedOff,
    ApplicationsSettings,
    OtherAllocator,
    NoHugePagesOnRequest
};

// Whether a GLIBC_TUNABLES value sets anything of malloc's: entries are
// name=value pairs separated by colons.
inline bool tunesMalloc(std::string_view aTunables) {
    constexpr std::string_view kMalloc = "glibc.malloc.";
    while (!aTunables.empty()) {
        const size_t colon = aTunables.find(':');
        const std::string_view entry = aTunables.substr(0, colon);
        if (entry.substr(0, kMalloc.size()) == kMalloc) return true;
        if (colon == std::string_view::npos) break;
        aTunables.remove_prefix(colon + 1);
    }
    return false;
}

// Whether a KOV_HUGE_PAGES value is one of aWords.
inline bool settingIs(const char* aSetting, std::initializer_list<std::string_view> aWords) {
    if (aSetting == nullptr) return false;
    for (std::string_view word : aWords) {
        if (std::string_view(aSetting) == word) return true;
    }
    return false;
}

// Whether KOV_HUGE_PAGES turns the advice off.
inline bool switchedOff(const char* aSetting) {
    return settingIs(aSetting, {"0", "off", "no", "false", "OFF", "NO", "FALSE"});
}

// Whether KOV_HUGE_PAGES asks for huge pages without trying their cost.
inline bool switchedOn(const char* aSetting) {
    return settingIs(aSetting, {"1", "on", "yes", "true", "ON", "YES", "TRUE"});
}

inline HeapAdvice chooseHeapAdvice(const HeapFacts& aFacts) {
    if (switchedOff(aFacts.kovSetting)) return HeapAdvice::SwitchedOff;
    if (aFacts.mallocVariables ||
        (aFacts.glibcTunables != nullptr && tunesMalloc(aFacts.glibcTunables))) {
        return HeapAdvice::ApplicationsSettings;
    }
    if (!aFacts.glibcMalloc) return HeapAdvice::OtherAllocator;
    if (aFacts.mode != HugePageMode::OnRequest || aFacts.disabledForProcess) {
        return HeapAdvice::NoHugePagesOnRequest;
    }
    return HeapAdvice::Given;
}

}  // namespace Kov

#endif
