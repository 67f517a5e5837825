// HandlerNames.cpp: the per-thread table behind Handler's operations that
// take their names as texts (Handler::nameOf, see Handler.h).
//
// The table is open-addressed on the text's address: a name is looked for
// in a neighbourhood of a few slots after its home slot, and a full
// neighbourhood gives up its slots in turn.  A slot found by address is
// confirmed by its contents, because an address may hold another text by
// now (a name built in a buffer that was reused).  Callers get a copy of
// the slot's String, which shares its buffer: a handler that runs other
// objects' handle() inside its own call may make the table give up the
// slot, and the copy keeps the name alive regardless.
#include <db/Handler.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace Kov {

namespace {

// A power of two; room for the names of a large model's classes.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kNeighbourhood = 8;

struct Slot {
    const char* text = nullptr;
    std::optional<String> name;
};

// Set while a thread ends, once its table is gone: a name asked for after
// that (by some other thread-exit code) is made per call again.
thread_local bool tableGone = false;

class NameTable {
public:
    NameTable() = default;
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;
    ~NameTable() { tableGone = true; }

    String find(const char* aText);

private:
    static std::size_t homeOf(const char* aText) {
        // Fibonacci hashing of the address; its low bits are alignment.
        const auto address = reinterpret_cast<std::uintptr_t>(aText);
        return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 54) & (kSlots - 1);
    }

    std::unique_ptr<Slot[]> mySlots;
    std::size_t myNextGivenUp = 0;
};

String NameTable::find(const char* aText) {
    // Made on a thread's first name, so that threads that never handle an
    // object pay nothing.
    if (!mySlots) mySlots = std::make_unique<Slot[]>(kSlots);
    const std::size_t home = homeOf(aText);
    Slot* empty = nullptr;
    for (std::size_t step = 0; step < kNeighbourhood; ++step) {
        Slot& slot = mySlots[(home + step) & (kSlots - 1)];
        if (slot.text == aText) {
            if (std::strcmp(*slot.name, aText) != 0) slot.name.emplace(aText);
            return *slot.name;
        }
        if (slot.text == nullptr && empty == nullptr) empty = &slot;
    }
    if (empty == nullptr) {
        empty = &mySlots[(home + myNextGivenUp) & (kSlots - 1)];
        myNextGivenUp = (myNextGivenUp + 1) % kNeighbourhood;
    }
    empty->text = aText;
    empty->name.emplace(aText);
    return *empty->name;
}

}  // namespace

String Handler::nameOf(const char* aText) {
    if (aText == nullptr) return String();
    if (tableGone) return String(aText);
    static thread_local NameTable table;
    return table.find(aText);
}

}  // namespace Kov
