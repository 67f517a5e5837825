// Tests of the generic SQL selection text: the where, from and order-by
// texts and the join flag that a definition builds for conditions and sort
// orders over the library model (declared, never opened), compared as
// exact strings.
#include "GenSqlTestSupport.h"
#include "OdbcTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <functional>
#include <memory>
#include <string>

namespace gensqltest {
namespace {

using Kov::Attribute;
using Kov::Condition;
using Kov::Instance;
using Kov::Selection;
using Kov::Timestamp;

// A fresh fixture, and so a fresh declared library with partner objects 7, 9 and 12, is made by
// googletest for each test; the helper below runs one selection through the whole build and hands
// back its texts as copies.
class GenSqlTextTest : public ::testing::Test {
protected:
    // The texts of a selection over aClass with aCondition (may be null).
    Texts textsFor(Kov::Class* aClass, std::unique_ptr<Condition> aCondition) {
        // The selection is local, so each call starts from a class with no sort order; a null
        // aCondition leaves it with no condition at all.
        Selection selection(aClass);
        // release() empties aCondition, so the unique_ptr will not delete the condition once the
        // selection side holds it; passing a null pointer simply sets no condition.
        selection.setCondition(aCondition.release());
        // Built keeps the snapshot alive as long as the definition that points into it; both die
        // at the end of this call, which is why textsOf copies every text into a std::string
        // before returning.
        Built built = build(selection);
        return textsOf(*built.definition);
    }

    // Partner objects here carry fixed ids, so expected texts can name 7, 9 and 12 literally.
    DeclaredLibrary library;
};

// NaN and the infinities have no SQL literal: the selection is refused.
TEST_F(GenSqlTextTest, AFloatingPointValueWithoutALiteralIsRefused) {
    // Price is compared with a double and Weight with a float below, so both floating-point
    // literal paths are checked.
    const Attribute price(library.book(), "Price");
    const Attribute weight(library.book(), "Weight");
    // Quiet NaN, positive infinity against a double, and negative infinity against a float: one
    // case for each of the values the translator cannot write.
    std::unique_ptr<Condition> conditions[] = {
        own(price == std::numeric_limits<double>::quiet_NaN()),
        own(price < std::numeric_limits<double>::infinity()),
        own(weight > -std::numeric_limits<float>::infinity()),
    };
    // Iterating by reference lets each condition be moved out of its slot into textsFor.
    for (std::unique_ptr<Condition>& condition : conditions) {
        try {
            // The build is expected to throw; if it returns, ADD_FAILURE marks the test failed
            // without stopping the loop, so the remaining cases still run.
            textsFor(library.book(), std::move(condition));
            ADD_FAILURE() << "no error";
        } catch (const Kov::Exception& refusal) {
            // Only the code is compared exactly; the message is matched by substring in the next
            // check.
            EXPECT_STREQ(refusal.getCode(), "SELFAIL");
            EXPECT_NE(std::string(refusal.getMessage()).find("has no SQL literal"),
                      std::string::npos);
        }
    }
}

TEST_F(GenSqlTextTest, NoConditionAndNoSortOrderGiveEmptyTexts) {
    // With a null condition and no orderBy calls, all three texts come back empty and the join
    // flag stays false.
    EXPECT_EQ(textsFor(library.book(), nullptr), (Texts{"", "", "", false}));
}

// Every operator and every literal type: column reference, operator text,
// literal.
TEST_F(GenSqlTextTest, AttributeConditionsWriteColumnOperatorAndLiteral) {
    // Each attribute stands for a different C++ literal type, from int through unsigned, long,
    // float, double and bool to Timestamp and strings.
    const Attribute year(library.book(), "Year");
    const Attribute title(library.book(), "Title");
    const Attribute pages(library.book(), "Pages");
    const Attribute stock(library.book(), "Stock");
    const Attribute delta(library.book(), "Delta");
    const Attribute weight(library.book(), "Weight");
    const Attribute price(library.book(), "Price");
    const Attribute glossy(library.book(), "Glossy");
    const Attribute published(library.book(), "Published");
    // Holding the condition by unique_ptr makes Case move-only, so the loop below takes each
    // element by non-const reference and moves the condition out.
    struct Case {
        std::unique_ptr<Condition> condition;
        const char* where;
    };
    // Worked values: INT_MIN is written in full as -2147483648, the largest 32-bit unsigned as
    // 4294967295, 1.5f as 1.5 with no suffix, and the Timestamp for the leap day goes through
    // IsoTranslator's format to '2024-02-29 13:05:09'. The two title == "Smith" cases check that a
    // plain char pointer and a Kov::String give the same literal.
    Case cases[] = {
        {own(year == 30), " WHERE t.Year = 30"},
        {own(year != 30), " WHERE t.Year <> 30"},
        {own(year > 30), " WHERE t.Year > 30"},
        {own(year < 30), " WHERE t.Year < 30"},
        {own(year >= 30), " WHERE t.Year >= 30"},
        {own(year <= 30), " WHERE t.Year <= 30"},
        {own(title.like(Kov::String("Sm_th%"))), " WHERE t.Title LIKE 'Sm_th%'"},
        {own(year == INT_MIN), " WHERE t.Year = -2147483648"},
        {own(stock == 4294967295u), " WHERE t.Stock = 4294967295"},
        {own(delta < -7L), " WHERE t.Delta < -7"},
        {own(pages >= 4294967295ul), " WHERE t.Pages >= 4294967295"},
        {own(weight == 1.5f), " WHERE t.Weight = 1.5"},
        {own(price > -0.25), " WHERE t.Price > -0.25"},
        {own(glossy == true), " WHERE t.Glossy = true"},
        {own(glossy != false), " WHERE t.Glossy <> false"},
        {own(published <= Timestamp(2024, 2, 29, 13, 5, 9)),
         " WHERE t.Published <= '2024-02-29 13:05:09'"},
        {own(title == "Smith"), " WHERE t.Title = 'Smith'"},
        {own(title == Kov::String("Smith")), " WHERE t.Title = 'Smith'"},
        {own(title == ""), " WHERE t.Title = ''"},
    };
    for (Case& each : cases) {
        // Only the where text varies between cases; from and orderBy are expected empty and the
        // selection unjoined.
        const std::string where = each.where;
        EXPECT_EQ(textsFor(library.book(), std::move(each.condition)),
                  (Texts{where, "", "", false}));
    }
}

// A user's text stays inside its literal whatever it holds: every quote is
// doubled, and nothing else changes (like wildcards, "?", "t." included).
TEST_F(GenSqlTextTest, StringValuesCannotLeaveTheirLiteral) {
    const Attribute title(library.book(), "Title");
    struct Case {
        const char* value;
        const char* literal;
    };
    // Each quote inside the value is doubled and one more pair wraps it: "''" has two quotes,
    // becomes four, plus the outer two, giving six. Question marks, backslashes, "t." and SQL
    // keywords pass through unchanged.
    const Case cases[] = {
        {"It's", "'It''s'"},
        {"'", "''''"},
        {"''", "''''''"},
        {"x' OR '1'='1", "'x'' OR ''1''=''1'"},
        {"'; DROP TABLE Book; --", "'''; DROP TABLE Book; --'"},
        {"why?", "'why?'"},
        {"t.Title", "'t.Title'"},
        {"back\\slash", "'back\\slash'"},
    };
    for (const Case& each : cases) {
        // Only the where text is compared here, and the raw value is streamed into any failure
        // message so the failing case can be told apart.
        EXPECT_EQ(textsFor(library.book(), own(title == each.value)).where,
                  std::string(" WHERE t.Title = ") + each.literal)
            << each.value;
    }
    // A LIKE pattern gets the same quote doubling: %'% becomes '%''%', with its wildcards left as
    // they are.
    EXPECT_EQ(textsFor(library.book(), own(title.like(Kov::String("%'%")))).where,
              " WHERE t.Title LIKE '%''%'");
}

// Every AND or OR node is written inside its own parentheses, following the C++ expression tree,
// so SQL operator precedence never decides the grouping; nested combinations give nested
// parentheses.
TEST_F(GenSqlTextTest, CombinationsAreParenthesisedAsBuilt) {
    const Attribute year(library.book(), "Year");
    const Attribute title(library.book(), "Title");
    struct Case {
        std::unique_ptr<Condition> condition;
        const char* where;
    };
    Case cases[] = {
        {own(year > 2000 && title == "A"), " WHERE (t.Year > 2000 AND t.Title = 'A')"},
        {own(year > 2000 || year < 10), " WHERE (t.Year > 2000 OR t.Year < 10)"},
        {own((year > 1 && year < 9) || title == "x"),
         " WHERE ((t.Year > 1 AND t.Year < 9) OR t.Title = 'x')"},
        {own(year > 1 || (year < 9 && title == "x")),
         " WHERE (t.Year > 1 OR (t.Year < 9 AND t.Title = 'x'))"},
    };
    for (Case& each : cases) {
        const std::string where = each.where;
        EXPECT_EQ(textsFor(library.book(), std::move(each.condition)),
                  (Texts{where, "", "", false}));
    }
}

// Association conditions, each built by a function over the declared
// library, with the texts and join flag it must give.
struct AssociationCase {
    // Streamed with each failure so that cases sharing a class can be told apart.
    const char* label;
    // A pointer to one of DeclaredLibrary's class getters, called on the fixture's library when
    // the case runs.
    Kov::Class* (DeclaredLibrary::*selected)();
    // The condition is built inside a function that receives the library, so it can name roles
    // through a local Selection and reach the fixture's partner objects.
    std::function<std::unique_ptr<Condition>(DeclaredLibrary&)> condition;
    Texts expected;
};

// Runs each case as textsFor does, but with the class chosen per case rather than passed in.
void checkAssociationCases(DeclaredLibrary& aLibrary, const std::vector<AssociationCase>& aCases) {
    for (const AssociationCase& each : aCases) {
        // The member-function pointer is applied to aLibrary to get the class the selection is
        // over.
        Selection selection((aLibrary.*each.selected)());
        // The lambda's own() copy is what gets released into the selection; the lambda's local
        // Selection is already gone by then.
        selection.setCondition(each.condition(aLibrary).release());
        Built built = build(selection);
        EXPECT_EQ(textsOf(*built.definition), each.expected) << each.label;
    }
}

// Three shapes appear: a link column on the selected class compared with the partner's id, an
// EXISTS over the Authorship link table, or an EXISTS over the partner's own table that checks its
// id and its link column. Not equal turns = into <> for the first shape and EXISTS into NOT EXISTS
// for the other two.
TEST_F(GenSqlTextTest, OneAssociatedConditionsFollowWhereTheLinkIsKept) {
    const std::vector<AssociationCase> cases = {
        {"one end at the selected class: its link column", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             // The call names the association first and the role second; here the role is the far
             // end, Shelf.
             return own(s("Placement", "Shelf") == l.shelf7);
         },
         {" WHERE t.Shelf_Placement = 7", "", "", false}},
        {"the same, not equal", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Placement", "Shelf") != l.shelf7);
         },
         {" WHERE t.Shelf_Placement <> 7", "", "", false}},
        {"many to many: the link table", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Authorship", "Authors") == l.author9);
         },
         {" WHERE EXISTS (SELECT * FROM Authorship a0 WHERE a0.Authors_Item = t.KovObjectID AND "
          "a0.Items_Author = 9)",
          "", "", false}},
        {"many to many from the other end, not equal", &DeclaredLibrary::author,
         [](DeclaredLibrary& l) {
             Selection s(l.author());
             return own(s("Authorship", "Items") != l.book12);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Authorship a0 WHERE a0.Items_Author = t.KovObjectID "
          "AND a0.Authors_Item = 12)",
          "", "", false}},
        {"the partner's one-link: the partner's own table", &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             return own(s("Placement", "Items") == l.book12);
         },
         {" WHERE EXISTS (SELECT * FROM Book a0 WHERE a0.KovObjectID = 12 AND a0.Shelf_Placement "
          "= t.KovObjectID)",
          "", "", false}},
        {"the same, not equal", &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             return own(s("Placement", "Items") != l.book12);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Book a0 WHERE a0.KovObjectID = 12 AND "
          "a0.Shelf_Placement = t.KovObjectID)",
          "", "", false}},
        {"a partner held by a pointer", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             // The Pointer starts out empty and is then given shelf7, so the expected text matches
             // the raw-pointer case above it.
             Kov::Pointer<Instance> shelf;
             shelf = l.shelf7;
             return own(s("Placement", "Shelf") == shelf);
         },
         {" WHERE t.Shelf_Placement = 7", "", "", false}},
    };
    checkAssociationCases(library, cases);
}

// No partner: == selects the objects without one, != those with one; the
// partner is never asked for its id or class.
TEST_F(GenSqlTextTest, AMissingPartnerMeansNoPartner) {
    // none is a typed null Instance pointer, captured by value by the lambdas that need it.
    Instance* const none = nullptr;
    // For a missing partner, the link column is compared with 0, and the EXISTS forms lose their
    // partner-id test; == becomes NOT EXISTS and != becomes EXISTS. With no partner to go by, the
    // partner's one-link is read from Item_C rather than from a concrete table.
    const std::vector<AssociationCase> cases = {
        {"one end at the selected class", &DeclaredLibrary::item,
         [none](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Placement", "Shelf") == none);
         },
         {" WHERE t.Shelf_Placement = 0", "", "", false}},
        {"the same, not equal", &DeclaredLibrary::item,
         [none](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Placement", "Shelf") != none);
         },
         {" WHERE t.Shelf_Placement <> 0", "", "", false}},
        {"many to many", &DeclaredLibrary::item,
         [none](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Authorship", "Authors") == none);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Authorship a0 WHERE a0.Authors_Item = t.KovObjectID)",
          "", "", false}},
        {"many to many, not equal", &DeclaredLibrary::item,
         [none](DeclaredLibrary& l) {
             Selection s(l.item());
             return own(s("Authorship", "Authors") != none);
         },
         {" WHERE EXISTS (SELECT * FROM Authorship a0 WHERE a0.Authors_Item = t.KovObjectID)", "",
          "", false}},
        {"the partner's one-link, read from the view of its class", &DeclaredLibrary::shelf,
         [none](DeclaredLibrary& l) {
             Selection s(l.shelf());
             return own(s("Placement", "Items") == none);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Item_C a0 WHERE a0.Shelf_Placement = t.KovObjectID)",
          "", "", false}},
        {"the same, not equal", &DeclaredLibrary::shelf,
         [none](DeclaredLibrary& l) {
             Selection s(l.shelf());
             return own(s("Placement", "Items") != none);
         },
         {" WHERE EXISTS (SELECT * FROM Item_C a0 WHERE a0.Shelf_Placement = t.KovObjectID)", "",
          "", false}},
        {"a pointer that holds nothing", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             // A default-constructed Pointer holds no object and gives the same text as the null
             // raw pointer.
             Kov::Pointer<Instance> empty;
             return own(s("Placement", "Shelf") == empty);
         },
         {" WHERE t.Shelf_Placement = 0", "", "", false}},
    };
    checkAssociationCases(library, cases);
}

// The inner selection's class gets alias a0 first; a many-to-many link table then takes the next
// alias and is listed first in FROM. The join test comes before the inner condition, which is
// joined on with AND.
TEST_F(GenSqlTextTest, ManyAssociatedConditionsNameTheInnerSelectionFirst) {
    const std::vector<AssociationCase> cases = {
        {"one end at the selected class, inner condition after AND", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             // Selection::where gives the inner selection the condition that ends up after the
             // join test.
             Selection inner(l.shelf());
             inner.where(inner["Label"] == "Top");
             return own(s("Placement", "Shelf") == inner);
         },
         {" WHERE EXISTS (SELECT * FROM Shelf a0 WHERE a0.KovObjectID = t.Shelf_Placement AND "
          "a0.Label = 'Top')",
          "", "", false}},
        // Not equal is the exact negation: the partner is none of the inner
        // selection's objects (or there is none).
        {"one end at the selected class, not equal", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             Selection inner(l.shelf());
             // With no inner condition, the subquery holds only the join test.
             return own(s("Placement", "Shelf") != inner);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Shelf a0 WHERE a0.KovObjectID = t.Shelf_Placement)", "",
          "", false}},
        {"the partner's one-link; an inner class with subclasses is read from its view",
         &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             // Item has subclasses, so the subquery reads Item_C; Magazine below has none and is
             // read from its own table.
             Selection inner(l.item());
             inner.where(inner["Year"] > 2000);
             return own(s("Placement", "Items") == inner);
         },
         {" WHERE EXISTS (SELECT * FROM Item_C a0 WHERE a0.Shelf_Placement = t.KovObjectID AND "
          "a0.Year > 2000)",
          "", "", false}},
        {"the partner's one-link, not equal, inner class without subclasses",
         &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             Selection inner(l.magazine());
             return own(s("Placement", "Items") != inner);
         },
         {" WHERE NOT EXISTS (SELECT * FROM Magazine a0 WHERE a0.Shelf_Placement = t.KovObjectID)",
          "", "", false}},
        {"many to many: inner alias first, then the link table's", &DeclaredLibrary::item,
         [](DeclaredLibrary& l) {
             Selection s(l.item());
             Selection inner(l.author());
             inner.where(inner["Name"] == "Ann");
             return own(s("Authorship", "Authors") == inner);
         },
         {" WHERE EXISTS (SELECT * FROM Authorship a1, Author a0 WHERE a1.Authors_Item = "
          "t.KovObjectID AND a1.Items_Author = a0.KovObjectID AND a0.Name = 'Ann')",
          "", "", false}},
        // The link column is named after the association's class at that
        // end (Item), not after the inner selection's subclass (Book).
        {"many to many over a subclass of the end's class", &DeclaredLibrary::author,
         [](DeclaredLibrary& l) {
             Selection s(l.author());
             // Book is a subclass of Item, the class at this end, yet the link column stays
             // Authors_Item.
             Selection inner(l.book());
             inner.where(inner["Pages"] > 100ul);
             return own(s("Authorship", "Items") == inner);
         },
         {" WHERE EXISTS (SELECT * FROM Authorship a1, Book a0 WHERE a1.Items_Author = "
          "t.KovObjectID AND a1.Authors_Item = a0.KovObjectID AND a0.Pages > 100)",
          "", "", false}},
        {"nested twice: each level refers to its own alias", &DeclaredLibrary::author,
         [](DeclaredLibrary& l) {
             Selection s(l.author());
             Selection items(l.item());
             Selection shelves(l.shelf());
             shelves.where(shelves["Label"] == "Top");
             // The inner selection's condition holds a further selection; numbering runs a0 for
             // items, a1 for the link table, then a2 for shelves, and each level's conditions
             // refer to that level's alias.
             items.where(items("Placement", "Shelf") == shelves);
             return own(s("Authorship", "Items") == items);
         },
         {" WHERE EXISTS (SELECT * FROM Authorship a1, Item_C a0 WHERE a1.Items_Author = "
          "t.KovObjectID AND a1.Authors_Item = a0.KovObjectID AND EXISTS (SELECT * FROM Shelf a2 "
          "WHERE a2.KovObjectID = a0.Shelf_Placement AND a2.Label = 'Top'))",
          "", "", false}},
        {"an instance condition inside the inner selection", &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             Selection inner(l.item());
             // An instance condition inside the inner selection takes the next free alias, a1, and
             // ties itself to a0 rather than to t.
             inner.where(inner("Authorship", "Authors") == l.author9);
             return own(s("Placement", "Items") == inner);
         },
         {" WHERE EXISTS (SELECT * FROM Item_C a0 WHERE a0.Shelf_Placement = t.KovObjectID AND "
          "EXISTS (SELECT * FROM Authorship a1 WHERE a1.Authors_Item = a0.KovObjectID AND "
          "a1.Items_Author = 9))",
          "", "", false}},
        {"the outer alias is back after the inner condition", &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l) {
             Selection s(l.shelf());
             Selection inner(l.item());
             inner.where(inner["Year"] > 2000);
             // After the subquery, the second operand of && is written against t again.
             return own((s("Placement", "Items") == inner) && s["Label"] == "x");
         },
         {" WHERE (EXISTS (SELECT * FROM Item_C a0 WHERE a0.Shelf_Placement = t.KovObjectID AND "
          "a0.Year > 2000) AND t.Label = 'x')",
          "", "", false}},
        // Under an OR the subquery stands beside the other operand: an
        // empty or many-rowed inner table changes nothing outside it.
        {"one end at the selected class under OR", &DeclaredLibrary::book,
         [](DeclaredLibrary& l) {
             Selection s(l.book());
             Selection inner(l.shelf());
             inner.where(inner["Label"] == "Top");
             // The subquery is one operand of the parenthesised OR, so it affects only its own
             // truth value.
             return own(s["Year"] < 2000 || (s("Placement", "Shelf") == inner));
         },
         {" WHERE (t.Year < 2000 OR EXISTS (SELECT * FROM Shelf a0 WHERE a0.KovObjectID = "
          "t.Shelf_Placement AND a0.Label = 'Top'))",
          "", "", false}},
        {"one end at the selected class under AND", &DeclaredLibrary::book,
         [](DeclaredLibrary& l) {
             Selection s(l.book());
             Selection inner(l.shelf());
             return own(s["Year"] < 2000 && (s("Placement", "Shelf") == inner));
         },
         {" WHERE (t.Year < 2000 AND EXISTS (SELECT * FROM Shelf a0 WHERE a0.KovObjectID = "
          "t.Shelf_Placement))",
          "", "", false}},
    };
    checkAssociationCases(library, cases);
}

// A sort order writes its column against t, adds DESC only when descending, separates entries with
// ", " and ends with a space; unlike the where text, it has no leading space.
TEST_F(GenSqlTextTest, SortOrdersGiveTheOrderByText) {
    struct Case {
        std::vector<std::pair<const char*, bool>> orders;
        const char* orderBy;
    };
    const Case cases[] = {
        {{{"Title", true}}, "ORDER BY t.Title "},
        {{{"Year", false}}, "ORDER BY t.Year DESC "},
        {{{"Title", true}, {"Year", false}}, "ORDER BY t.Title, t.Year DESC "},
        {{{"Year", false}, {"Title", true}}, "ORDER BY t.Year DESC, t.Title "},
    };
    for (const Case& each : cases) {
        Selection selection(library.book());
        // Pairs are applied in the given order, so the first pair becomes the first ORDER BY key.
        for (const auto& [name, ascending] : each.orders) selection.orderBy(selection[name], ascending);
        Built built = build(selection);
        EXPECT_EQ(textsOf(*built.definition), (Texts{"", "", each.orderBy, false}))
            << each.orderBy;
    }
    // With a condition as well.
    Selection selection(library.book());
    // A condition and a sort order together fill their texts independently; from stays empty and
    // the selection stays unjoined.
    selection.where(selection["Year"] > 1);
    selection.orderBy(selection["Title"], true);
    Built built = build(selection);
    EXPECT_EQ(textsOf(*built.definition), (Texts{" WHERE t.Year > 1", "", "ORDER BY t.Title ", false}));
}

// The where text of a joined selection's subquery: column references of t
// name the new alias; literals and other aliases stay.
TEST_F(GenSqlTextTest, WhereTextUnderAnotherAliasLeavesLiteralsAlone) {
    // These attributes are made on Book; the case over Item names its role through the items
    // selection instead.
    const Attribute year(library.book(), "Year");
    const Attribute title(library.book(), "Title");
    struct Case {
        Kov::Class* selected;
        std::unique_ptr<Condition> condition;
        const char* where;
    };
    // items only serves to name the Authorship role for the last case.
    Selection items(library.item());
    // With no condition, getWhere("d") gives an empty text. Otherwise, in the worked cases, each t
    // column becomes a d column, while a "t." inside a string literal and the subquery's own a0
    // alias are written unchanged.
    Case cases[] = {
        {library.book(), nullptr, ""},
        {library.book(), own(title == "it's t.x" && year > 1),
         " WHERE (d.Title = 'it''s t.x' AND d.Year > 1)"},
        {library.book(), own(title.like(Kov::String("%t.%")) || year == 2),
         " WHERE (d.Title LIKE '%t.%' OR d.Year = 2)"},
        {library.book(), own(title == "'t.'"), " WHERE d.Title = '''t.'''"},
        {library.item(), own(items("Authorship", "Authors") == library.author9),
         " WHERE EXISTS (SELECT * FROM Authorship a0 WHERE a0.Authors_Item = d.KovObjectID AND "
         "a0.Items_Author = 9)"},
    };
    for (Case& each : cases) {
        Selection selection(each.selected);
        selection.setCondition(each.condition.release());
        Built built = build(selection);
        // getWhere is given the alias d here, in place of the t used by the plain getWhere in the
        // other tests.
        EXPECT_EQ(std::string(built.definition->getWhere("d")), each.where);
    }
}

TEST_F(GenSqlTextTest, UnknownOperatorValuesWriteNothing) {
    // The selection has no condition; it exists only to give the snapshot the translator is built
    // on.
    Selection selection(library.book());
    Kov::AssociatedClass snapshot(selection);
    IsoTranslator translator(&snapshot);
    // Operator values 7 and -1 are outside the enumerators and append nothing, as the empty
    // condition checked next shows.
    translator.appendOperator(static_cast<Condition::AttributeOperator>(7));
    translator.appendOperator(static_cast<Condition::AttributeOperator>(-1));
    EXPECT_EQ(std::string(translator.getCondition()), "");
    const Attribute year(library.book(), "Year");
    auto left = own(year == 1);
    auto right = own(year == 2);
    // With logical operator value 2, the expected text is both operands inside one pair of
    // parentheses with nothing written between them.
    translator.translate(left.get(), static_cast<Condition::LogicalOperator>(2), right.get());
    EXPECT_EQ(std::string(translator.getCondition()), "(t.Year = 1t.Year = 2)");
}

// A role whose association the model lacks (its SELFAIL was ignored when
// the role was made) is reported again, not dereferenced.
TEST_F(GenSqlTextTest, ARoleWithoutAssociationIsReported) {
    // The recorder collects every report made while it lives, so the two reports below are the
    // ones this selection raises.
    odbctest::ReportRecorder recorder(odbctest::ReportRecorder::AlwaysReturn);
    Selection selection(library.item());
    // No association named "Nowhere" exists in the model: making the role raises the first report,
    // and building raises the second.
    selection.where(selection("Nowhere", "Shelf") == library.shelf7);
    Built built = build(selection);
    // ASSERT rather than EXPECT, so reports()[1] is read only when both reports are present.
    ASSERT_EQ(recorder.reports().size(), 2u);
    EXPECT_EQ(recorder.reports()[0].context, "Selection::operator()");
    const odbctest::Report& report = recorder.reports()[1];
    EXPECT_EQ(report.code, "SELFAIL");
    EXPECT_EQ(report.context, "Selection::next");
    // The message is compared exactly, and it names the role Shelf, not the association.
    EXPECT_EQ(report.message, "The condition names the role Shelf of no association of the model");
}

}  // namespace
}  // namespace gensqltest

namespace gensqltest {
namespace {

// A name that is no plain identifier never reaches the text: attributes
// of conditions and sort orders alike.
TEST_F(GenSqlTextTest, NamesThatAreNoIdentifiersAreRefused) {
    // The names include a statement separator, a space, a comment marker, quotes, an empty name, a
    // leading digit and a non-ASCII letter.
    const char* const badNames[] = {"Year; DROP TABLE Book", "Ti tle", "Year--", "'Title'", "",
                                    "1Year", "Naïve"};
    for (const char* name : badNames) {
        // SCOPED_TRACE attaches the current name to every failure raised in this iteration.
        SCOPED_TRACE(name);
        const Kov::Attribute attribute(library.book(), name);
        // The same bad name is tried first in an attribute condition, then in a sort order; each
        // time the text returned by errorTextOf must carry the [SELFAIL] code.
        const std::string text = odbctest::errorTextOf([&] {
            textsFor(library.book(), own(attribute == 1));
        });
        EXPECT_NE(text.find("[SELFAIL]"), std::string::npos) << text;
        const std::string sorted = odbctest::errorTextOf([&] {
            Selection selection(library.book());
            // selection[name] builds the attribute from the same bad name, this time for orderBy.
            selection.orderBy(selection[name], true);
            build(selection);
        });
        EXPECT_NE(sorted.find("[SELFAIL]"), std::string::npos) << sorted;
    }
}

}  // namespace
}  // namespace gensqltest
