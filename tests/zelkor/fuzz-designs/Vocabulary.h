// Vocabulary.h: the hostile names the design fuzzer draws from.
//
// Each name is of one kind (Source), so that the figures tell what was
// drawn:
//   - Everyday: words a user names things with, many of which the SQL
//     stores reserve (Order, Date, User, Size, ...);
//   - Reserved: the reserved words of the SQL stores, as the drivers' own
//     tables hold them (Access, SQL Server, Oracle), written as a user
//     would write them (Order, order, sometimes ORDER);
//   - Keyword: the C++ keywords the tool knows;
//   - System: names the compilers already know where a generated header
//     stands (the tool's tables of the C and C++ libraries and of Instance's
//     and Model's members);
//   - CaseVariant: a name the design already holds with its letter case
//     changed;
//   - Long: words run together up to the tool's limit for the kind of
//     name or up to half the longest name Access takes
//     (StoreNames::longestName), a few characters under or one over, so
//     that the names the stores compose of two of them (indices, views,
//     link-table columns) reach the stores' limits.
//
// Thread-safety: the tables are made once, on first use.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_VOCABULARY_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_VOCABULARY_H

#include "Random.h"

#include <string>
#include <vector>

namespace fuzzdesigns {

enum class Source { Everyday, Reserved, Keyword, System, CaseVariant, Long };

struct Drawn {
    std::string name;
    Source source;
};

// A name for something whose name the tool keeps up to aLimit characters;
// someTaken are the design's names so far (for case variants).
Drawn drawName(Random& aRandom, int aLimit, const std::vector<std::string>& someTaken);

// A name the fuzzer falls back on after repeated refusals: a plain word
// with a number, which nothing reserves ("Thing7").
std::string plainName(int aNumber);

}  // namespace fuzzdesigns

#endif
