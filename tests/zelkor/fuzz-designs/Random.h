// Random.h: the fuzzer's seeded choices.  A seed replays exactly the same
// choices on every machine: the engine is std::mt19937_64, whose sequence
// the standard fixes, and the choices are drawn from it by plain
// arithmetic, never by the library's distributions.
//
// Thread-safety: one object per thread.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_RANDOM_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_RANDOM_H

#include <cstdint>
#include <random>
#include <vector>

namespace fuzzdesigns {

class Random {
public:
    explicit Random(std::uint64_t aSeed) : myEngine(aSeed) {}

    // From 0 to aCount - 1; 0 for no count.
    int below(int aCount) {
        return aCount <= 0 ? 0 : static_cast<int>(myEngine() % static_cast<std::uint64_t>(aCount));
    }
    // From aLow to aHigh, both included.
    int between(int aLow, int aHigh) { return aLow + below(aHigh - aLow + 1); }
    // True once in aTimes.
    bool oneIn(int aTimes) { return below(aTimes) == 0; }
    template <class T>
    const T& pick(const std::vector<T>& someItems) {
        return someItems[static_cast<std::size_t>(below(static_cast<int>(someItems.size())))];
    }

private:
    std::mt19937_64 myEngine;
};

}  // namespace fuzzdesigns

#endif
