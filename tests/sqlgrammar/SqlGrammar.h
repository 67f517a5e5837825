// SqlGrammar.h: checks in a test that SQL texts parse with a real grammar.
//
// The texts go to the checker script check-sql.js beside this file, which
// parses them with the T-SQL or PL/SQL grammar of the npm package
// antlr4ts-sql (installed by scripts/install-deps into node_modules beside
// the script).  All texts of one call are parsed in one run of node, so a
// suite hands over every text it has at once:
//
//     EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::TSql, texts));
//
// With odbc set, the texts are taken as an application hands them to an
// ODBC driver: call escapes "{ CALL p(?, ?) }" and plain "?" parameters are
// turned into what the driver sends the server ("EXEC p @P1, @P2") before
// parsing (T-SQL only).  A driver's typed markers ("?unsigned?") are not
// SQL: strip them to "?" first, as the ODBC layer does.
//
// Thread-safety: each call runs its own process and temporary file.
#ifndef KOV_TESTS_SQLGRAMMAR_SQL_GRAMMAR_H
#define KOV_TESTS_SQLGRAMMAR_SQL_GRAMMAR_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sqlgrammar {

enum class Dialect { TSql, PlSql };

// The outcome for one text: parsed, or the first syntax error (line from
// 1, column from 0, the grammar's message with an excerpt of the text).
struct Verdict {
    bool parsed = false;
    int line = 0;
    int column = 0;
    std::string message;
};

// One verdict per text, in order.  When the checker cannot run (node or
// the npm packages missing), every verdict is a failure whose message says
// why, so the calling test fails with the reason.
std::vector<Verdict> check(Dialect aDialect, const std::vector<std::string>& aTexts,
                           bool anOdbc = false);

// Success when every text parses; otherwise a failure that shows each
// failing text with its line, column and message.
::testing::AssertionResult everyTextParses(Dialect aDialect,
                                           const std::vector<std::string>& aTexts,
                                           bool anOdbc = false);

}  // namespace sqlgrammar

#endif
