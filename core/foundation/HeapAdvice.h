// HeapAdvice.h: whether the library asks the kernel for huge pages for the
// process's heap, decided from what the application, the process and the
// system say.
//
// The heap is the application's: the library acts on it only when asked
// (see db/HeapPages.h for what it then does), and only where that is its
// to do.  The first rule that holds gives the answer:
//   1. not when KOV_HUGE_PAGES is off ("off", "0", "no" or "false", in any
//      case): whoever runs the program has the last word;
//   2. not unless asked: KOV_HUGE_PAGES on ("on", "1", "yes" or "true", in
//      any case), or the application's call (Model::useHugePages());
//   3. not when malloc's settings were chosen in the environment: a
//      GLIBC_TUNABLES entry of glibc.malloc (its own huge pages among
//      them), or one of glibc's MALLOC_... variables;
//   4. not when malloc is not glibc's: another allocator linked in or
//      preloaded, or a sanitizer's, which keeps its own heap (the blocks
//      stay the sanitizer's to watch);
//   5. not unless the kernel hands out transparent huge pages on request
//      ("madvise"): with "never" there are none, with "always" the heap
//      gets them without being asked, and a process that turned them off
//      for itself (prctl) keeps them off.
// Any other value of KOV_HUGE_PAGES, an empty one included, counts as unset
// (HeapPages.cpp warns of it on standard error).
//
// Header-only and free of system calls: HeapPages.cpp gathers the facts
// (OsHeap.h), and the tests give the choice facts of their own.
//
// Thread-safety: pure functions.
#ifndef KOV_CORE_FOUNDATION_HEAP_ADVICE_H
#define KOV_CORE_FOUNDATION_HEAP_ADVICE_H

#include <string_view>

namespace Kov {

// The kernel's setting for transparent huge pages
// (/sys/kernel/mm/transparent_hugepage/enabled).
enum class HugePageMode { Always, OnRequest, Never, Unknown };

// What KOV_HUGE_PAGES says.
enum class HugePageSetting { Unset, On, Off, NotUnderstood };

struct HeapFacts {
    // KOV_HUGE_PAGES, null when unset.
    const char* kovSetting = nullptr;
    // Whether the application asked in time (HeapPages::switchOn()).
    bool applicationAsked = false;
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
    NotAsked,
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

// Whether aText is aWord, whatever the case of its letters (aWord is in
// lower case).
inline bool isWord(std::string_view aText, std::string_view aWord) {
    if (aText.size() != aWord.size()) return false;
    for (size_t i = 0; i < aText.size(); ++i) {
        char c = aText[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != aWord[i]) return false;
    }
    return true;
}

inline HugePageSetting hugePageSetting(const char* aValue) {
    if (aValue == nullptr) return HugePageSetting::Unset;
    const std::string_view value(aValue);
    for (std::string_view word : {"on", "1", "yes", "true"}) {
        if (isWord(value, word)) return HugePageSetting::On;
    }
    for (std::string_view word : {"off", "0", "no", "false"}) {
        if (isWord(value, word)) return HugePageSetting::Off;
    }
    return HugePageSetting::NotUnderstood;
}

// Rules 1 and 2 alone: Given when huge pages were asked for, and if not,
// why not.  They need none of the other facts.
inline HeapAdvice askedFor(const HeapFacts& aFacts) {
    const HugePageSetting setting = hugePageSetting(aFacts.kovSetting);
    if (setting == HugePageSetting::Off) return HeapAdvice::SwitchedOff;
    if (setting != HugePageSetting::On && !aFacts.applicationAsked) return HeapAdvice::NotAsked;
    return HeapAdvice::Given;
}

inline HeapAdvice chooseHeapAdvice(const HeapFacts& aFacts) {
    const HeapAdvice asked = askedFor(aFacts);
    if (asked != HeapAdvice::Given) return asked;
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
