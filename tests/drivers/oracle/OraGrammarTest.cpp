// Every SQL and PL/SQL text the driver sends, parsed by the PL/SQL grammar:
// the bootstrap, the storage of every class and association of the archive
// model on a new and on an existing schema, versions, every object and
// link call, the id call and the selections.
#include "OraTexts.h"

#include "tests/sqlgrammar/SqlGrammar.h"

#include <db/AssociationMembers.h>

#include <set>

namespace oratest {
namespace {

class OraGrammarTest : public OraFixture {};

TEST_F(OraGrammarTest, EveryTextTheDriverSendsParses) {
    NamedTexts named = archiveTexts(backend, driver, model, traceStream);
    std::vector<std::string> texts;
    for (const auto& each : named) {
        if (each.first.rfind("select ", 0) != 0) continue;
        std::istringstream lines(each.second);
        std::string line;
        while (std::getline(lines, line)) texts.push_back(line);
    }

    // The same schema again: every table exists, so it is rebuilt.
    ScriptedBackend existing;
    OraDriver rebuilding(existing);
    // Columns whose types change: each table's values are checked first.
    existing.rows("user_tab_columns",
                  {{textValue("KOVOBJECTID"), textValue("NUMBER"), integerValue(10),
                    integerValue(0), integerValue(0)},
                   {textValue("TITLE"), textValue("VARCHAR2"), nullValue(), nullValue(),
                    integerValue(100)},
                   {textValue("NOTES"), textValue("NUMBER"), integerValue(10), integerValue(0),
                    integerValue(0)},
                   {textValue("RANK"), textValue("FLOAT"), integerValue(126), nullValue(),
                    integerValue(0)},
                   {textValue("RATIO"), textValue("FLOAT"), integerValue(126), nullValue(),
                    integerValue(0)},
                   {textValue("NAME"), textValue("CLOB"), nullValue(), nullValue(),
                    integerValue(0)}});
    existing.rows("user_indexes", {{textValue("OLD_PK")}});
    for (const char* table : {"Document", "Letter", "Clerk", "Desk", "Topic", "Interest"}) {
        for (const char* suffix : {"_kovn", "_kovo"}) {
            existing.fails(std::string("=select 1 from ") + table + suffix, 942, "ORA-00942");
        }
    }
    ASSERT_TRUE(rebuilding.open("scott", "tiger", "", ""));
    for (Class* each : {model.document, model.letter, model.clerk, model.desk, model.topic}) {
        ASSERT_TRUE(rebuilding.createClass(each)) << static_cast<const char*>(each->getName())
                                                 << static_cast<const char*>(rebuilding.getErrorMessage());
    }
    ASSERT_TRUE(rebuilding.createView(model.document));
    ASSERT_TRUE(rebuilding.createAssociation(model.getAssociation("Interest")));
    ASSERT_TRUE(rebuilding.setVersion("ArchiveModel", "MODEL", 1));
    existing.rows("SELECT version", {{integerValue(1)}});
    ASSERT_TRUE(rebuilding.setVersion("ArchiveModel", "MODEL", 2));
    rebuilding.newObjectID();

    // Every object and link call.
    auto letter = make<Archive::Letter>(model.letter, 10, 1);
    letter->notes = "notes";
    auto clerk = make<Archive::Clerk>(model.clerk, 11, 1);
    auto topic = make<Archive::Topic>(model.topic, 12, 1);
    existing.outputs("Letter_pkg.refresh",
                     {integerValue(1), integerValue(1), textValue("t"), lobValue("n"),
                      integerValue(1), textValue("01-01-2001 00:00:00"), lobValue("s"),
                      integerValue(0), textValue("s"), lobValue("e")});
    rebuilding.add(letter.get());
    rebuilding.update(letter.get());
    rebuilding.refresh(letter.get());
    rebuilding.remove(clerk.get());
    rebuilding.lock(clerk.get());
    rebuilding.commit();
    rebuilding.add(letter.get(), "Keeper", clerk.get(), "Records", model.getAssociation("Custody"),
                   false);
    rebuilding.add(clerk.get(), "Topics", topic.get(), "Clerks", model.getAssociation("Interest"),
                   false);
    rebuilding.remove(clerk.get(), "Topics", topic.get(), "Clerks",
                      model.getAssociation("Interest"), false);
    auto desk = make<Archive::Desk>(model.desk, 13, 1);
    rebuilding.add(clerk.get(), "Desk", desk.get(), "Clerk", model.getAssociation("Seating"),
                   true);
    rebuilding.remove(clerk.get(), "Desk", desk.get(), "Clerk", model.getAssociation("Seating"),
                      true);
    // A partner this commit wrote whole: the link steps its version alone.
    rebuilding.update(desk.get());
    rebuilding.add(clerk.get(), "Desk", desk.get(), "Clerk", model.getAssociation("Seating"),
                   false);
    // A row written whole whose member names another partner than the
    // links left: set as they say at the commit.
    rebuilding.commit();
    rebuilding.add(letter.get(), "Keeper", clerk.get(), "Records", model.getAssociation("Custody"),
                   true);
    rebuilding.update(letter.get());
    rebuilding.commit();
    // A value a new type cannot keep: the refusal reads an example.
    existing.rows("SELECT COUNT(*) FROM Topic", {{integerValue(1)}});
    existing.rows("SELECT kovobjectid, DBMS_LOB.SUBSTR(Name, 41, 1) FROM Topic",
                  {{integerValue(12), textValue("a name longer than thirty characters")}});
    EXPECT_FALSE(rebuilding.createClass(model.topic));
    // A package that does not compile: the compiler's errors are read.
    existing.fails("CREATE OR REPLACE PACKAGE BODY Desk_pkg", 24344,
                   "ORA-24344: success with compilation error");
    existing.rows("user_errors", {{integerValue(1), integerValue(1), textValue("PLS-00103")}});
    EXPECT_FALSE(rebuilding.createClass(model.desk));

    std::set<std::string> seen;
    for (ScriptedBackend* each : {&backend, &existing}) {
        for (const ScriptedRun& run : each->runs) {
            if (seen.insert(run.text).second) texts.push_back(serverText(run.text));
        }
    }
    // The grammar reads a script, whose SQL statements end with ";"; the
    // driver sends each statement alone, where Oracle wants none (PL/SQL
    // blocks and package texts end with their own).
    for (std::string& each : texts) {
        std::size_t end = each.find_last_not_of(" \n");
        if (end != std::string::npos && each[end] != ';') each = each.substr(0, end + 1) + ";";
    }
    EXPECT_GT(texts.size(), 100u);
    EXPECT_TRUE(sqlgrammar::everyTextParses(sqlgrammar::Dialect::PlSql, texts));
}

}  // namespace
}  // namespace oratest
