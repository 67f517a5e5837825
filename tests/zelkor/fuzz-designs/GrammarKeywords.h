// GrammarKeywords.h: names the grammar checker takes for keywords although
// the store does not reserve them.
//
// The grammars of the SQL checker (tests/sqlgrammar) are stricter than the
// servers in places: the T-SQL grammar refuses a column named Raw, which
// SQL Server takes (RAW is no reserved word of it, and its driver rightly
// leaves it bare).  So that such a name does not hide what the rest of a
// text shows, the fuzzer learns which of its designs' names the grammar
// refuses as a bare table and column name while the store's reserved words
// lack them, and puts those in the dialect's quotes in the texts it hands
// the checker (the texts the driver sent stay as they are for every other
// check).  The names found are counted in the figures.
//
// Thread-safety: one object per thread.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_GRAMMAR_KEYWORDS_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_GRAMMAR_KEYWORDS_H

#include "tests/sqlgrammar/SqlGrammar.h"

#include <drivers/sqlsupport/SqlReservedWords.h>

#include <set>
#include <string>
#include <vector>

namespace fuzzdesigns {

class GrammarKeywords {
public:
    GrammarKeywords(sqlgrammar::Dialect aDialect, const Kov::SqlReservedWords& aWords);

    // Asks the checker about those of someNames not asked about yet (one
    // run of it for all of them).
    void learn(const std::set<std::string>& someNames);
    // aText with the names found put in the dialect's quotes.
    std::string forChecker(const std::string& aText) const;
    sqlgrammar::Dialect dialect() const { return myDialect; }
    // The names found so far.
    const std::set<std::string>& found() const { return myFound; }

private:
    sqlgrammar::Dialect myDialect;
    const Kov::SqlReservedWords& myWords;
    std::set<std::string> myAsked;
    std::set<std::string> myFound;
};

}  // namespace fuzzdesigns

#endif
