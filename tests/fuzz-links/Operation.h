// Operation.h: one step of one program in a links-fuzzer round, as the
// controller draws it and sends it.
//
// An operation names its kind and three random numbers; the program reads
// them against what it holds at that moment (which of its held objects of a
// class, which end, which partner), so that any list of operations is a run
// that can be replayed, shortened and replayed again.  The text form, one
// line, is "P<program> <kind> a b c".
//
// Thread-safety: values; the generator is used by one thread.
#ifndef KOV_TESTS_FUZZ_LINKS_OPERATION_H
#define KOV_TESTS_FUZZ_LINKS_OPERATION_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzzlinks {

enum class Kind {
    Make,         // a new object of class a
    SetValue,     // held object a gets a new value in field b
    Link,         // end a: holder b gets partner c (a one-end is set, a many-end added to)
    Unlink,       // end a: holder b lets partner c go (a one-end is set to none)
    Remove,       // held object a is removed
    Commit,
    Rollback,
    Refresh,      // held object a is read again
    SelectAll,    // every object of class a
    SelectWhere,  // objects of class a meeting condition b (a value, or a partner c)
    Lookup,       // class a, an object id from b (also ids the store lacks)
    Read,         // end a of holder b asked for (a lazy fetch)
    Forget,       // held object a let go, garbage collected
    Reopen,       // the program closes its model and opens it again
    Retry,        // after a refused commit: refresh what it touched, make it again, commit
};

struct Operation {
    int program = 0;
    Kind kind = Kind::Commit;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;

    std::string text() const;
    // False when aLine is not an operation's text form.
    static bool parse(const std::string& aLine, Operation& anOperation);
};

const char* kindName(Kind aKind);

// The operations of a round, drawn from a seed: a start that gives the
// store objects to work on (the first program makes two objects of each
// class and commits, then every program selects every class), then random
// operations of every program in turn.  A program whose last commit was
// refused mostly does next what the refusal advises (Retry), so the draw
// is told of refusals as the round goes.
class Draw {
public:
    Draw(uint64_t aSeed, int aPrograms);
    Operation next(const std::vector<bool>& aRefusedLast);

private:
    std::mt19937_64 myRandom;
    int myPrograms;
    std::vector<Operation> myStart;
    size_t myStarted = 0;
};

}  // namespace fuzzlinks

#endif
