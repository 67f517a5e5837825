// Tests of the SQL grammar checker: valid texts of both dialects pass, a
// syntax error is reported with its line and column, and a batch keeps the
// order of its texts.
#include "tests/sqlgrammar/SqlGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sqlgrammar {
namespace {

// line and column default to 0, so cases that parse leave them out of their initialiser.
struct Case {
    const char* label;
    Dialect dialect;
    bool odbc;
    std::string text;
    bool parses;
    int line = 0;    // of the first error, when it does not parse
    int column = 0;
};

// Every case of one dialect and mode is checked in one run; the table
// covers both dialects.
TEST(SqlGrammarTest, ValidTextsPassAndErrorsNameTheirPlace) {
    // Positions count lines from 1 and columns from 0: in SELECT FROM WHERE, FROM starts after the
    // seven characters of "SELECT ", hence column 7; on the third line " b INT,," the second comma
    // is also at column 7.
    const std::vector<Case> cases = {
        {"a select", Dialect::TSql, false, "SELECT t.a, t.b  FROM Person t WHERE t.a = 'x'", true},
        {"a procedure over several lines", Dialect::TSql, false,
         "CREATE PROCEDURE C_check(@kovobjectid NUMERIC(10))\nAS\nSELECT kovobjectid\nFROM C "
         "(UPDLOCK) \nWHERE kovobjectid = @kovobjectid",
         true},
        {"a keyword missing its operand", Dialect::TSql, false, "SELECT FROM WHERE", false, 1, 7},
        {"an error on the third line", Dialect::TSql, false, "CREATE TABLE x(\n a INT,\n b INT,,)",
         false, 3, 7},
        {"an unclosed literal", Dialect::TSql, false, "SELECT 'open FROM t", false, 1, 7},
        {"an ODBC call escape with parameters", Dialect::TSql, true,
         "{ CALL C_insert(?, ?, ?) }", true},
        {"an ODBC call escape without parameters", Dialect::TSql, true, "{ CALL kov_getobjectid }",
         true},
        {"a question mark inside a literal is no parameter", Dialect::TSql, true,
         "SELECT a FROM t WHERE b = 'why?' AND c = ?", true},
        {"an ODBC call escape is no T-SQL by itself", Dialect::TSql, false,
         "{ CALL C_insert(?, ?) }", false, 1, 0},
        {"a PL/SQL package", Dialect::PlSql, false,
         "CREATE OR REPLACE PACKAGE oid AS\n  FUNCTION get RETURN NUMBER;\nEND oid;", true},
        {"a PL/SQL package body", Dialect::PlSql, false,
         "CREATE OR REPLACE PACKAGE BODY oid AS\n  FUNCTION get RETURN NUMBER IS\n    n NUMBER;\n"
         "  BEGIN\n    SELECT kovobjectid.NEXTVAL INTO n FROM dual;\n    RETURN n;\n  END get;\n"
         "END oid;",
         true},
        {"a PL/SQL body with a missing semicolon", Dialect::PlSql, false,
         "CREATE OR REPLACE PACKAGE BODY oid AS\n  FUNCTION get RETURN NUMBER IS\n  BEGIN\n"
         "    RETURN 1\n  END get;\nEND oid;",
         false, 5, 2},
    };
    // Four groups are checked; PL/SQL in ODBC mode has no case, so its texts are empty, check
    // returns no verdicts without starting node, and the size assertion still holds.
    for (Dialect dialect : {Dialect::TSql, Dialect::PlSql}) {
        for (bool odbc : {false, true}) {
            std::vector<const Case*> group;
            std::vector<std::string> texts;
            for (const Case& each : cases) {
                // Cases keep their table order within a group, and group maps each verdict back to
                // its case by index.
                if (each.dialect != dialect || each.odbc != odbc) continue;
                group.push_back(&each);
                texts.push_back(each.text);
            }
            const std::vector<Verdict> verdicts = check(dialect, texts, odbc);
            // ASSERT rather than EXPECT: with fewer verdicts than cases, the indexing below would
            // run past the end.
            ASSERT_EQ(verdicts.size(), group.size());
            for (std::size_t i = 0; i < group.size(); ++i) {
                SCOPED_TRACE(group[i]->label);
                // When a text meant to parse fails, the message shows the grammar's reason or why
                // the checker did not run.
                EXPECT_EQ(verdicts[i].parsed, group[i]->parses) << verdicts[i].message;
                if (group[i]->parses) continue;
                EXPECT_EQ(verdicts[i].line, group[i]->line);
                EXPECT_EQ(verdicts[i].column, group[i]->column);
                EXPECT_FALSE(verdicts[i].message.empty());
            }
        }
    }
}

// Texts 1 and 3 fail while 0 and 2 parse; only the line of DELETE FROM is checked, not its column.
TEST(SqlGrammarTest, TheAssertionShowsEachFailingText) {
    const ::testing::AssertionResult result = everyTextParses(
        Dialect::TSql, {"SELECT 1", "SELECT FROM WHERE", "SELECT 2", "DELETE FROM"});
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("text 1, line 1, column 7"), std::string::npos) << message;
    EXPECT_NE(message.find("SELECT FROM WHERE"), std::string::npos) << message;
    EXPECT_NE(message.find("text 3, line 1"), std::string::npos) << message;
    // Texts that parse must not appear in the failure message.
    EXPECT_EQ(message.find("text 0"), std::string::npos) << message;
    EXPECT_EQ(message.find("text 2"), std::string::npos) << message;
    EXPECT_TRUE(everyTextParses(Dialect::TSql, {"SELECT 1", "SELECT 2"}));
    // An empty batch succeeds because check returns no verdicts for it.
    EXPECT_TRUE(everyTextParses(Dialect::TSql, {}));
}

}  // namespace
}  // namespace sqlgrammar
