// Runs the generic SQL selection text on real databases (SQLite and
// PostgreSQL through their ODBC drivers): the library model's tables and
// view are made by hand in the drivers' storage names, filled with a few
// objects and links, and each selection is run the way the database
// drivers run it, one SELECT per concrete class, in the plain form or, for
// a joined definition, in the subquery form.  The texts must be valid SQL
// and select each qualifying object exactly once.
#include "BackendTest.h"
#include "GenSqlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gensqltest {
namespace {

using Kov::Selection;
using Kov::Timestamp;

// The SELECT of one concrete class as the drivers form it; the order-by
// text of a joined selection stands after the subquery, where it orders
// the outer rows.
std::string selectText(const Kov::GenSqlSelectionDefinition& aDefinition, Kov::Class* aClass) {
    // Trace for Book: the plain form is "SELECT t.KovObjectID FROM Book t" plus the definition's
    // FROM and WHERE texts; the joined form keeps the outer alias t and moves those texts into an
    // IN subquery over alias d, with WHERE written against d; both then add a space and the ORDER
    // BY text.
    const std::string name(aClass->getName());
    std::string sql = "SELECT t.KovObjectID FROM " + name + " t";
    if (aDefinition.isJoined()) {
        sql += " WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM " + name + " d" +
               std::string(aDefinition.getFrom()) + std::string(aDefinition.getWhere("d")) + " )";
    } else {
        sql += std::string(aDefinition.getFrom()) + std::string(aDefinition.getWhere());
    }
    return sql + " " + std::string(aDefinition.getOrderBy());
}

// Fixture that gives each backend an autocommit connection and the library tables and view, filled
// with fixed rows.
class GenSqlQueryTest : public odbctest::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (HasFatalFailure()) return;
        myConnection = connect(true);
        createLibrary();
    }

    // The ids a selection delivers, class after class.
    std::vector<int> idsOf(Selection& aSelection) {
        // build comes from the support header; only its definition is used here, to form one
        // SELECT per concrete class.
        Built built = build(aSelection);
        std::vector<int> ids;
        Kov::PtrList<Kov::Class> concrete = aSelection.getClass()->getConcreteClasses();
        Kov::PtrListIterator<Kov::Class> each(concrete);
        // ids are appended class after class, e.g. books before magazines for an item selection,
        // which is why unordered cases are sorted before they are compared.
        while (each.next()) {
            const std::string sql = selectText(*built.definition, each.value());
            // Each failure is reported together with the SQL text that produced it.
            SCOPED_TRACE(sql);
            SQLStatement statement = myConnection->execute(sql.c_str());
            while (statement.fetch()) {
                int id = 0;
                statement.get(id);
                ids.push_back(id);
            }
        }
        return ids;
    }

    SQLConnection& connection() { return *myConnection; }

    DeclaredLibrary library;

private:
    void createLibrary() {
        // Column types come from marker words, so each backend gets its own type for the same
        // column.
        const std::string text = database().columnTypeFor("char[80]");
        const std::string whole = database().columnTypeFor("int");
        const std::string unsignedType = database().columnTypeFor("unsigned");
        const std::string head = "(KovObjectID " + whole + ", KovVersion " + whole;
        const std::string item = head + ", Title " + text + ", Year " + whole +
                                 ", Shelf_Placement " + whole;
        // Rows that the cases rely on: shelf 3 holds nothing, book 12 has Shelf_Placement 0 (no
        // shelf), magazine 21 has no author, and Item_C joins the shared columns of Book and
        // Magazine with UNION ALL.
        const std::vector<std::string> statements = {
            "CREATE TABLE Book" + item + ", Pages " + unsignedType + ", Stock " + unsignedType +
                ", Delta " + whole + ", Weight " + database().columnTypeFor("float") +
                ", Price " + database().columnTypeFor("double") + ", Published " +
                database().columnTypeFor("timestamp") + ")",
            "CREATE TABLE Magazine" + item + ", Issue " + whole + ", Glossy " +
                database().columnTypeFor("bool") + ")",
            "CREATE TABLE Shelf" + head + ", Label " + text + ")",
            "CREATE TABLE Author" + head + ", Name " + text + ")",
            "CREATE TABLE Authorship (Authors_Item " + whole + ", Items_Author " + whole + ")",
            "CREATE VIEW Item_C AS SELECT KovObjectID, KovVersion, Title, Year, Shelf_Placement "
            "FROM Book UNION ALL SELECT KovObjectID, KovVersion, Title, Year, Shelf_Placement "
            "FROM Magazine",
            "INSERT INTO Shelf VALUES (1, 1, 'Top')",
            "INSERT INTO Shelf VALUES (2, 1, 'Bottom')",
            "INSERT INTO Shelf VALUES (3, 1, 'Empty')",
            "INSERT INTO Book VALUES (10, 1, 'It''s', 1999, 1, 100, 3, -2, 1.5, 9.5, "
            "'2024-02-29 13:05:09')",
            "INSERT INTO Book VALUES (11, 1, 'Why?', 2005, 1, 300, 0, 5, 0.75, 20.25, "
            "'2023-01-01 00:00:00')",
            "INSERT INTO Book VALUES (12, 1, 't.x', 2010, 0, 50, 1, 0, 2.0, 4.0, "
            "'2020-05-06 07:08:09')",
            "INSERT INTO Magazine VALUES (20, 1, 'Weekly', 2001, 2, 7, TRUE)",
            "INSERT INTO Magazine VALUES (21, 1, 'Monthly', 1998, 1, 8, FALSE)",
            "INSERT INTO Author VALUES (30, 1, 'Ann')",
            "INSERT INTO Author VALUES (31, 1, 'Bob')",
            "INSERT INTO Author VALUES (32, 1, 'Cy')",
            "INSERT INTO Authorship VALUES (10, 30)",
            "INSERT INTO Authorship VALUES (10, 31)",
            "INSERT INTO Authorship VALUES (20, 30)",
            "INSERT INTO Authorship VALUES (11, 31)",
            "INSERT INTO Authorship VALUES (12, 32)",
        };
        for (const std::string& sql : statements) odbctest::run(*myConnection, sql.c_str());
    }

    std::unique_ptr<SQLConnection> myConnection;
};

struct QueryCase {
    const char* label;
    // Pointer to the DeclaredLibrary member that returns the class the selection runs over.
    Kov::Class* (DeclaredLibrary::*selected)();
    // Adds the conditions or ordering to the selection; it gets the library so that it can build
    // inner selections.
    std::function<void(DeclaredLibrary&, Selection&)> shape;
    std::vector<int> ids;
    // False: the ids are compared as a set.
    bool ordered = false;
};

TEST_P(GenSqlQueryTest, EachQualifyingObjectComesOnce) {
    // A null instance stands for no partner: == none selects objects without one, != none those
    // with one.
    Kov::Instance* const none = nullptr;
    // Each instance is made with the id of one of the rows inserted in createLibrary.
    Kov::Instance* const topShelf = library.make(library.shelf(), 1);
    Kov::Instance* const book10 = library.make(library.book(), 10);
    Kov::Instance* const ann = library.make(library.author(), 30);
    Kov::Instance* const cy = library.make(library.author(), 32);
    const std::vector<QueryCase> cases = {
        {"String with a quote", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Title"] == "It's"); }, {10}},
        {"String that tries to end its literal", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Title"] == "'; DROP TABLE Book; --"); },
         {}},
        {"like with a question mark", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Title"].like(Kov::String("%?%"))); },
         {11}},
        {"int", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Year"] > 2000); }, {11, 12}},
        {"unsigned long", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Pages"] >= 100ul); }, {10, 11}},
        {"unsigned int", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Stock"] != 0u); }, {10, 12}},
        {"long", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Delta"] <= -2L); }, {10}},
        {"float", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Weight"] == 1.5f); }, {10}},
        {"double", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Price"] < 10.0); }, {10, 12}},
        {"Timestamp", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) {
             s.where(s["Published"] == Timestamp(2024, 2, 29, 13, 5, 9));
         },
         {10}},
        {"bool", &DeclaredLibrary::magazine,
         [](DeclaredLibrary&, Selection& s) { s.where(s["Glossy"] == true); }, {20}},
        {"one-link to an instance, over a class with subclasses", &DeclaredLibrary::item,
         [topShelf](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Shelf") == topShelf); },
         {10, 11, 21}},
        {"the partner's one-link", &DeclaredLibrary::shelf,
         [book10](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Items") == book10); },
         {1}},
        {"many to many, to an instance", &DeclaredLibrary::item,
         [ann](DeclaredLibrary&, Selection& s) { s.where(s("Authorship", "Authors") == ann); },
         {10, 20}},
        {"no shelf", &DeclaredLibrary::item,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Shelf") == none); },
         {12}},
        {"some shelf", &DeclaredLibrary::item,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Shelf") != none); },
         {10, 11, 20, 21}},
        {"shelves without items", &DeclaredLibrary::shelf,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Items") == none); },
         {3}},
        {"shelves with items", &DeclaredLibrary::shelf,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Items") != none); },
         {1, 2}},
        {"items without authors", &DeclaredLibrary::item,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Authorship", "Authors") == none); },
         {21}},
        {"items with authors", &DeclaredLibrary::item,
         [none](DeclaredLibrary&, Selection& s) { s.where(s("Authorship", "Authors") != none); },
         {10, 11, 12, 20}},
        // Not equal is the exact negation of equal.
        {"a one-link on no shelf of a selection", &DeclaredLibrary::item,
         [](DeclaredLibrary& l, Selection& s) {
             // Every shelf is in this selection, so only book 12, which has no shelf, is on none
             // of them: objects with no partner count as outside it.
             Selection shelves(l.shelf());
             s.where(s("Placement", "Shelf") != shelves);
         },
         {12}},
        {"a one-link on no shelf of a selection that matches some", &DeclaredLibrary::item,
         [](DeclaredLibrary& l, Selection& s) {
             // Only shelf 1 is labeled Top; items not on it are 12 (no shelf) and 20 (shelf 2).
             Selection shelves(l.shelf());
             shelves.where(shelves["Label"] == "Top");
             s.where(s("Placement", "Shelf") != shelves);
         },
         {12, 20}},
        {"many to many, not linked to an instance", &DeclaredLibrary::item,
         [ann](DeclaredLibrary&, Selection& s) { s.where(s("Authorship", "Authors") != ann); },
         {11, 12, 21}},
        {"the partner's one-link, not that partner", &DeclaredLibrary::shelf,
         [book10](DeclaredLibrary&, Selection& s) { s.where(s("Placement", "Items") != book10); },
         {2, 3}},
        {"many to many, no partner in an inner selection", &DeclaredLibrary::author,
         [](DeclaredLibrary& l, Selection& s) {
             // Trace: only book 11 has more than 100 pages (book 10 has exactly 100); Bob (31)
             // wrote it, so Ann (30) and Cy (32) remain.
             Selection books(l.book());
             books.where(books["Pages"] > 100ul);
             s.where(s("Authorship", "Items") != books);
         },
         {30, 32}},
        {"the partner's one-link, no partner in an inner selection", &DeclaredLibrary::shelf,
         [](DeclaredLibrary& l, Selection& s) {
             // Items after 2000 are 11 on shelf 1, 20 on shelf 2 and 12 on no shelf, so only shelf
             // 3 lacks one.
             Selection items(l.item());
             items.where(items["Year"] > 2000);
             s.where(s("Placement", "Items") != items);
         },
         {3}},
        {"association conditions under OR and AND", &DeclaredLibrary::item,
         [ann, topShelf](DeclaredLibrary&, Selection& s) {
             // Trace: Ann wrote 10 (1999) and 20 (2001), so the AND gives 20; items not on shelf 1
             // are 12 and 20.
             s.where((s("Authorship", "Authors") == ann && s["Year"] > 2000) ||
                     s("Placement", "Shelf") != topShelf);
         },
         {12, 20}},
        {"an inner selection under OR", &DeclaredLibrary::book,
         [](DeclaredLibrary& l, Selection& s) {
             // No book lies on shelf 2 (Bottom); only the year operand selects anything, giving
             // book 10 from 1999.
             Selection shelves(l.shelf());
             shelves.where(shelves["Label"] == "Bottom");
             s.where(s["Year"] < 2000 || (s("Placement", "Shelf") == shelves));
         },
         {10}},
        {"many to many, inner selection over a subclass", &DeclaredLibrary::author,
         [](DeclaredLibrary& l, Selection& s) {
             Selection books(l.book());
             books.where(books["Pages"] > 100ul);
             s.where(s("Authorship", "Items") == books);
         },
         {31}},
        {"nested twice", &DeclaredLibrary::author,
         [](DeclaredLibrary& l, Selection& s) {
             // Trace: Top is shelf 1, which holds items 10, 11 and 21; Ann wrote 10 and Bob wrote
             // 10 and 11, so 30 and 31.
             Selection shelves(l.shelf());
             shelves.where(shelves["Label"] == "Top");
             Selection items(l.item());
             items.where(items("Placement", "Shelf") == shelves);
             s.where(s("Authorship", "Items") == items);
         },
         {30, 31}},
        {"joined, with a value that holds t.", &DeclaredLibrary::book,
         [cy](DeclaredLibrary&, Selection& s) {
             // A joined case whose literal holds the text "t.", which must come through unchanged
             // in the subquery that uses alias d.
             s.where(s["Title"] == "t.x" && (s("Authorship", "Authors") == cy));
         },
         {12}},
        {"sorted", &DeclaredLibrary::book,
         [](DeclaredLibrary&, Selection& s) { s.orderBy(s["Year"], false); }, {12, 11, 10}, true},
        {"joined and sorted", &DeclaredLibrary::book,
         [none](DeclaredLibrary&, Selection& s) {
             s.where(s("Authorship", "Authors") != none);
             s.orderBy(s["Year"], false);
         },
         {12, 11, 10}, true},
    };
    for (const QueryCase& each : cases) {
        SCOPED_TRACE(each.label);
        // Each case starts from a new selection over the class its member pointer returns.
        Selection selection((library.*each.selected)());
        each.shape(library, selection);
        std::vector<int> ids = idsOf(selection);
        std::vector<int> expected = each.ids;
        if (!each.ordered) {
            std::sort(ids.begin(), ids.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(ids, expected);
    }
    // The value that tried to end its literal ended nothing.
    EXPECT_EQ(odbctest::queryInt(connection(), "SELECT COUNT(*) FROM Book"), 3);
}

// An association condition under OR whose partner table holds no row:
// the other operand still selects (a table joined in the select's FROM
// list would have emptied the whole result).
TEST_P(GenSqlQueryTest, AnEmptyPartnerTableUnderOrTakesNothingFromTheOtherOperand) {
    // With Authorship empty, the Ann operand matches nothing, so the books come only from the year
    // condition: 11 (2005) and 12 (2010).
    odbctest::run(connection(), "DELETE FROM Authorship");
    Kov::Instance* const ann = library.make(library.author(), 30);
    Selection books(library.book());
    books.where(books["Year"] > 2000 || books("Authorship", "Authors") == ann);
    std::vector<int> ids = idsOf(books);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{11, 12}));

    Selection authors(library.author());
    Selection anyBook(library.book());
    // No author is linked to any book once Authorship is empty, so only Cy (32) is selected,
    // through the name operand.
    authors.where(authors["Name"] == "Cy" || authors("Authorship", "Items") == anyBook);
    EXPECT_EQ(idsOf(authors), (std::vector<int>{32}));
}

// Instantiates the selection tests on SQLite and on PostgreSQL.
KOV_ON_REAL_BACKENDS(GenSqlQueryTest);

}  // namespace
}  // namespace gensqltest
