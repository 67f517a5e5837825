// GrammarKeywords.cpp: asking the grammar checker about bare names.
#include "GrammarKeywords.h"

#include "tests/sqlgrammar/BareNames.h"

namespace fuzzdesigns {

GrammarKeywords::GrammarKeywords(sqlgrammar::Dialect aDialect,
                                 const Kov::SqlReservedWords& aWords)
    : myDialect(aDialect), myWords(aWords) {}

void GrammarKeywords::learn(const std::set<std::string>& someNames) {
    const bool plSql = myDialect == sqlgrammar::Dialect::PlSql;
    std::vector<std::string> names;
    std::vector<std::string> probes;
    for (const std::string& name : someNames) {
        // Each name is asked about at most once: myAsked records it even when the store reserves
        // it, and names the store reserves are never probed.
        if (!myAsked.insert(name).second || myWords.isReserved(name.c_str())) continue;
        names.push_back(name);
        // A probe uses the name as both table and column, e.g. Raw gives "CREATE TABLE Raw (Raw
        // INT)" in T-SQL and "CREATE TABLE Raw (Raw NUMBER);" in PL/SQL.
        probes.push_back("CREATE TABLE " + name + " (" + name + (plSql ? " NUMBER);" : " INT)"));
    }
    if (probes.empty()) return;
    std::vector<sqlgrammar::Verdict> verdicts = sqlgrammar::check(myDialect, probes);
    // Verdicts pair with names by index. If fewer verdicts come back, the remaining names stay in
    // myAsked unjudged and are not asked again.
    for (std::size_t i = 0; i < names.size() && i < verdicts.size(); ++i) {
        if (!verdicts[i].parsed) myFound.insert(names[i]);
    }
}

std::string GrammarKeywords::forChecker(const std::string& aText) const {
    if (myFound.empty()) return aText;
    // PL/SQL names go in double quotes, every other dialect's in square brackets.
    return myDialect == sqlgrammar::Dialect::PlSql ? sqlgrammar::quotedBare(aText, myFound, "\"", "\"")
                                                    : sqlgrammar::quotedBare(aText, myFound, "[", "]");
}

}  // namespace fuzzdesigns
