// HandlerNames.cpp: the names behind Handler's operations that take their
// names as texts (Handler::internedName, see Handler.h).
//
// The process keeps one permanent String per distinct name text (see
// String::permanent), never freed and never counted, so that a handler may
// keep a copy of a name it was given (a driver's layout, an association's
// role) and take it to any thread, together with a cached driver, say: a
// counted buffer shared by two threads would have its count torn.
//
// Finding a name must cost little, since generated handle() code passes
// every name of every object this way.  Each thread keeps a small cache
// keyed by the text's address (generated code passes literals, whose
// addresses do not change); a hit is confirmed by comparing the contents,
// because an address may hold another text by now (a name built in a
// buffer that was reused).  Behind it the thread's own table by contents,
// and only behind that the process's table, under a mutex, which a thread
// reaches once per name.  Past a few thousand distinct texts (names built
// at run time, say) the process keeps no more, and each further text is
// made per call.
//
// The confirmation is most of a hit's cost, so a name shorter than 16
// bytes (nearly every name) keeps its text, terminator included, as two
// words and a mask: the given text is read as two words and compared under
// the mask, with no call and no loop.  Those two words may reach past the
// given text's end, so they are read only when they lie in the text's own
// page (memory is mapped a page at a time, so the reading cannot fault);
// the bytes past the end are masked out.  Otherwise, and for longer names,
// strcmp confirms.  The thread's pointer to its cache uses the
// initial-exec model: a fixed offset from the thread pointer instead of a
// call per lookup.
#include <db/Handler.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace Kov {

namespace {

struct ShortText {
    std::uint64_t words[2];
};

constexpr std::uintptr_t kPageBytes = 4096;

// Whether the 16 bytes from aText lie in one page.  Pages are 4096 bytes or
// a multiple of it.
bool inOnePage(const char* aText) {
    return (reinterpret_cast<std::uintptr_t>(aText) & (kPageBytes - 1)) <=
           kPageBytes - sizeof(ShortText);
}

// The 16 bytes from aText, some of which may lie past the end of its
// buffer (in the same page, see inOnePage): the sanitizers would report
// those, and the caller masks them out.
__attribute__((no_sanitize("address", "undefined"))) ShortText readShort(const char* aText) {
    using Word = std::uint64_t __attribute__((may_alias, aligned(1)));
    const Word* words = reinterpret_cast<const Word*>(aText);
    return ShortText{{words[0], words[1]}};
}

// More than the names of a few large models.
constexpr std::size_t kMostNames = 8192;
// A power of two.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kWays = 4;

using NameTable = std::unordered_map<std::string_view, const String*>;

// The process's names, each a permanent String keyed by its own text.
// Never destroyed: threads may still name things while static objects are
// destroyed at exit.
class ProcessNames {
public:
    static ProcessNames& instance() {
        static ProcessNames* theNames = new ProcessNames();
        return *theNames;
    }

    // The name for aText, kept now if it is new; null when the process
    // keeps no more.
    const String* keep(const char* aText) {
        std::lock_guard<std::mutex> guard(myMutex);
        auto found = myNames.find(std::string_view(aText));
        if (found != myNames.end()) return found->second;
        if (myNames.size() >= kMostNames) return nullptr;
        const String* kept = new String(String::permanent(aText));
        myNames.emplace(std::string_view(*kept), kept);
        return kept;
    }

private:
    std::mutex myMutex;
    NameTable myNames;
};

class ThreadNames {
public:
    // The quickest path: a cached short name, confirmed by the masked
    // comparison; null for anything else (then find() answers).  Makes no
    // call, so that a hit costs no saving of registers.
    const String* findShort(const char* aText) const {
        if (!inOnePage(aText)) return nullptr;
        const ShortText given = readShort(aText);
        const Slot* set = &mySlots[homeOf(aText)];
        for (std::size_t way = 0; way < kWays; ++way) {
            if (set[way].text == aText && set[way].holdsShort(given)) return set[way].name;
        }
        return nullptr;
    }

    // A cache hit, confirmed, else the tables behind the cache.
    const String* find(const char* aText) {
        Slot* set = &mySlots[homeOf(aText)];
        for (std::size_t way = 0; way < kWays; ++way) {
            if (set[way].text == aText && set[way].holds(aText)) return set[way].name;
        }
        return findAndCache(aText, set);
    }

private:
    struct Slot {
        Slot() = default;
        Slot(const char* aText, const String* aName);

        // Whether aText reads as the name's own text.
        bool holds(const char* aText) const {
            if (shortMask[0] != 0 && inOnePage(aText)) return holdsShort(readShort(aText));
            return std::strcmp(keptText, aText) == 0;
        }

        // Whether the name is short and the 16 bytes read from a text in
        // one page (readShort) are its text.
        bool holdsShort(const ShortText& aGiven) const {
            return shortMask[0] != 0 && (((aGiven.words[0] ^ shortText[0]) & shortMask[0]) |
                                         ((aGiven.words[1] ^ shortText[1]) & shortMask[1])) == 0;
        }

        const char* text = nullptr;
        const String* name = nullptr;
        // The name's own text.
        const char* keptText = nullptr;
        // For a name shorter than 16 bytes: its bytes and terminator, zero
        // after them, and a mask of 0xff over them; otherwise a zero mask.
        std::uint64_t shortText[2] = {0, 0};
        std::uint64_t shortMask[2] = {0, 0};
    };

    static std::size_t homeOf(const char* aText) {
        // Fibonacci hashing of the address; its low bits are alignment.
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(aText));
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 54) & (kSlots - 1) &
               ~(kWays - 1);
    }

    [[gnu::noinline]] const String* findAndCache(const char* aText, Slot* aSet);
    const String* keep(const char* aText);

    std::array<Slot, kSlots> mySlots{};
    std::size_t myNextReplaced = 0;
    // The names this thread has used, by their own text.
    NameTable myNames;
};

const String* ThreadNames::findAndCache(const char* aText, Slot* aSet) {
    const String* name = keep(aText);
    if (name == nullptr) return nullptr;
    Slot& replaced = aSet[myNextReplaced];
    myNextReplaced = (myNextReplaced + 1) % kWays;
    replaced = Slot(aText, name);
    return name;
}

ThreadNames::Slot::Slot(const char* aText, const String* aName)
    : text(aText), name(aName), keptText(*aName) {
    const std::size_t length = std::strlen(keptText);
    if (length >= sizeof(ShortText)) return;
    unsigned char bytes[sizeof(ShortText)] = {};
    unsigned char mask[sizeof(ShortText)] = {};
    std::memcpy(bytes, keptText, length + 1);
    std::memset(mask, 0xff, length + 1);
    std::memcpy(shortText, bytes, sizeof bytes);
    std::memcpy(shortMask, mask, sizeof mask);
}

const String* ThreadNames::keep(const char* aText) {
    auto found = myNames.find(std::string_view(aText));
    if (found != myNames.end()) return found->second;
    const String* kept = ProcessNames::instance().keep(aText);
    if (kept != nullptr) myNames.emplace(std::string_view(*kept), kept);
    return kept;
}

// The thread's cache and table: made on its first name, so that threads
// that never handle an object pay nothing; after they are gone (the thread
// is ending) the pointer holds kGone.  A plain pointer is reached without the guard
// that a thread_local object with a destructor costs on every access.
ThreadNames* const kGone = reinterpret_cast<ThreadNames*>(std::uintptr_t{1});
thread_local ThreadNames* threadNames __attribute__((tls_model("initial-exec"))) = nullptr;

// Deletes the thread's cache and table (not the names) when it ends.
struct ThreadNamesOwner {
    std::unique_ptr<ThreadNames> names = std::make_unique<ThreadNames>();
    ~ThreadNamesOwner() { threadNames = kGone; }
};

[[gnu::noinline]] ThreadNames* makeThreadNames() {
    static thread_local ThreadNamesOwner owner;
    return owner.names.get();
}

}  // namespace

namespace {

// Everything but a cached short name.
[[gnu::noinline]] const String* internedNameSlowly(const char* aText) {
    if (aText == nullptr) aText = "";
    ThreadNames* names = threadNames;
    if (names == nullptr) names = threadNames = makeThreadNames();
    if (names == kGone) return nullptr;
    return names->find(aText);
}

}  // namespace

const String& Handler::ignoredName() {
    // Never destroyed: handlers may still run while static objects are
    // destroyed at exit.  An empty String allocates nothing.
    static const String* theName = new String();
    return *theName;
}

const String* Handler::internedName(const char* aText) {
    ThreadNames* names = threadNames;
    if (aText != nullptr && names != nullptr && names != kGone) {
        if (const String* name = names->findShort(aText)) return name;
    }
    return internedNameSlowly(aText);
}

}  // namespace Kov
