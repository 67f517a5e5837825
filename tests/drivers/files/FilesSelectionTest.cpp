// Selections on the flat-file store through the engine: conditions of every
// kind select exactly the matching objects, sort orders of every type merge
// the two concrete classes of the abstract Item in order (ties: the earlier
// class first, then ascending id), faults raise SELFAIL, and cursors stay
// sound across commits, rollbacks, collections and a closed model.
//
// The store, filled once per process (ids in creation order):
//
//   id class    Title   Code        Pages Copies Serial      Price Weight Avail Published         Notes
//   1  Book     Dune    7           412   3      -5          9.5   0.75   true  1965-08-01 12:30  classic
//   2  RareBook Folio   7           120   1      -20         900   2.5    true  1623-11-08        first folio
//   3  Book     Émile   3           300   0      10          4     0.5    false 1762-05-01        pédagogie
//   4  RareBook Atlas   1           412   2      0           250   4      false 1570-05-20        maps
//   5  Book     beowulf 3           90    5      2147483647  9.5   0.25   true  1965-08-01 12:30  (empty)
//   6  RareBook Codex   4294967295  90    0      -2147483648 9.5   0.75   true  1965-08-01 00:00  100%_sure
//   Folio's Estimate is 1e6, Atlas's and Codex's 0.
//   Members Ann (borrows Codex) and Bob (borrows Dune and Atlas; Ann is his
//   mentor); authors Frank (Dune, Folio), Mary (Émile, Atlas) and Anon;
//   shelves A-1 (linked in the order beowulf, Dune, Folio) and B-2 (Atlas);
//   tags t1 (active), t2, t3 (active), t4.
#include "FieldAccess.h"
#include "LibraryModel.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string label(Instance* anInstance) {
    const String& kind = anInstance->getClass()->getName();
    const char* field = "Name";
    if (kind == "Book" || kind == "RareBook") field = "Title";
    if (kind == "Shelf") field = "Label";
    return static_cast<const char*>(kovtest::getField<String>(anInstance, field));
}

// The labels of what a selection delivers, in order.
std::string run(Selection& aSelection) {
    std::string labels;
    while (aSelection.next()) {
        if (!labels.empty()) labels += " ";
        labels += label(aSelection.value());
    }
    return labels;
}

// The first object of aClass whose String attribute aField is aValue.
Instance* findOne(Class* aClass, const char* aField, const char* aValue) {
    Selection selection(aClass);
    selection.where(selection[aField] == aValue);
    if (!selection.next()) throw std::logic_error(std::string("no ") + aValue);
    return selection.value();
}

void fillStore(const std::string& aDatabase) {
    Library library;
    library.open("kovflsm13", "u1", "pw", aDatabase.c_str(), "");
    library.startTransaction();
    auto item = [&](Class* aClass, const char* aTitle, unsigned long aCode, int aPages,
                    unsigned int aCopies, long aSerial, double aPrice, float aWeight,
                    bool anAvailable, const Timestamp& aPublished, const char* aNotes) {
        Book* book = (Book*)aClass->newInstance();
        kovtest::clearFields(book);
        book->setTitle(aTitle);
        book->setCode(aCode);
        book->setPages(aPages);
        book->setCopies(aCopies);
        book->setSerial(aSerial);
        book->setPrice(aPrice);
        book->setWeight(aWeight);
        book->setAvailable(anAvailable);
        book->setPublished(aPublished);
        book->setNotes(aNotes);
        return book;
    };
    Class* books = library.getBookClass();
    Class* rare = library.getRareBookClass();
    const Timestamp launch(1965, 8, 1, 12, 30, 0);
    Book* dune = item(books, "Dune", 7, 412, 3, -5, 9.5, 0.75f, true, launch, "classic");
    auto* folio = (RareBook*)item(rare, "Folio", 7, 120, 1, -20, 900, 2.5f, true,
                                  Timestamp(1623, 11, 8, 0, 0, 0), "first folio");
    folio->setEstimate(1e6);
    Book* emile = item(books, "Émile", 3, 300, 0, 10, 4, 0.5f, false,
                       Timestamp(1762, 5, 1, 0, 0, 0), "pédagogie");
    Book* atlas = item(rare, "Atlas", 1, 412, 2, 0, 250, 4.0f, false,
                       Timestamp(1570, 5, 20, 0, 0, 0), "maps");
    Book* beowulf = item(books, "beowulf", 3, 90, 5, 2147483647L, 9.5, 0.25f, true, launch, "");
    Book* codex = item(rare, "Codex", 4294967295UL, 90, 0, -2147483648L, 9.5, 0.75f, true,
                       Timestamp(1965, 8, 1, 0, 0, 0), "100%_sure");

    auto named = [](Instance* anInstance, const char* aName) {
        kovtest::clearFields(anInstance);
        kovtest::setField<String>(anInstance, "Name", aName);
        return anInstance;
    };
    auto* ann = (Member*)named(library.getMemberClass()->newInstance(), "Ann");
    auto* bob = (Member*)named(library.getMemberClass()->newInstance(), "Bob");
    auto* frank = (Author*)named(library.getAuthorClass()->newInstance(), "Frank");
    auto* mary = (Author*)named(library.getAuthorClass()->newInstance(), "Mary");
    named(library.getAuthorClass()->newInstance(), "Anon");
    auto* shelfA = (Shelf*)library.getShelfClass()->newInstance();
    kovtest::clearFields(shelfA);
    shelfA->setLabel("A-1");
    auto* shelfB = (Shelf*)library.getShelfClass()->newInstance();
    kovtest::clearFields(shelfB);
    shelfB->setLabel("B-2");
    for (const auto& [name, active] :
         std::vector<std::pair<const char*, bool>>{{"t1", true}, {"t2", false}, {"t3", true},
                                                   {"t4", false}}) {
        auto* tag = (Tag*)named(library.getTagClass()->newInstance(), name);
        tag->setActive(active);
    }

    dune->setborrower(bob);
    atlas->setborrower(bob);
    codex->setborrower(ann);
    ann->addmentees(bob);
    frank->addworks(dune);
    frank->addworks(folio);
    mary->addworks(emile);
    mary->addworks(atlas);
    shelfA->additems(beowulf);
    shelfA->additems(dune);
    shelfA->additems(folio);
    shelfB->additems(atlas);
    library.commit();
    library.close();
}

class FilesSelectionTest : public ::testing::Test {
public:
    Instance* member(const char* aName) {
        return findOne(myLibrary.getMemberClass(), "Name", aName);
    }
    Instance* author(const char* aName) {
        return findOne(myLibrary.getAuthorClass(), "Name", aName);
    }
    Instance* shelf(const char* aLabel) {
        return findOne(myLibrary.getShelfClass(), "Label", aLabel);
    }
    Instance* item(const char* aTitle) {
        return findOne(myLibrary.getItemClass(), "Title", aTitle);
    }

    Library myLibrary;
    // An object that was never stored: its object id is 0.
    std::unique_ptr<Instance> myUnstored;

protected:
    static void SetUpTestSuite() {
        // New stores need not pay for a full-strength password hash here.
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        theDirectory = new kovtest::TempDirectory();
        fillStore(database());
    }
    static void TearDownTestSuite() {
        delete theDirectory;
        theDirectory = nullptr;
    }
    static std::string database() { return theDirectory->file("database.kov"); }

    void SetUp() override {
        open(myLibrary);
        myUnstored.reset(myLibrary.getMemberClass()->getDummy());
    }
    void TearDown() override {
        if (myLibrary.isOpen()) myLibrary.close();
    }

    static void open(Library& aLibrary) {
        aLibrary.open("kovflsm13", "u1", "pw", database().c_str(), "");
    }

    static kovtest::TempDirectory* theDirectory;
};

kovtest::TempDirectory* FilesSelectionTest::theDirectory = nullptr;

using Where = std::function<void(FilesSelectionTest&, Selection&)>;
using ClassOf = Class* (Library::*)() const;

struct ConditionCase {
    const char* name;
    ClassOf selected;
    Where where;
    const char* expected;
};

// Without sort orders a selection over Item delivers the Books (Dune 1,
// Émile 3, beowulf 5) before the RareBooks (Folio 2, Atlas 4, Codex 6), each
// in ascending id order.
const ConditionCase theConditionCases[] = {
    // Integers of every width against each other; values beyond the stored
    // 32 bits are compared, never cut.
    {"ulong == int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7); }, "Dune Folio"},
    {"ulong == ulong", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7UL); }, "Dune Folio"},
    {"ulong > unsigned int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] > 3U); }, "Dune Folio Codex"},
    {"ulong >= its largest value", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] >= 4294967295UL); }, "Codex"},
    {"ulong > negative int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] > -1); },
     "Dune Émile beowulf Folio Atlas Codex"},
    {"ulong == 2^32 + 7 is not 7", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 4294967303UL); }, ""},
    {"ulong < 2^32", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] < 4294967296UL); },
     "Dune Émile beowulf Folio Atlas Codex"},
    {"int ==", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] == 412); },
     "Dune Atlas"},
    {"int !=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] != 412); },
     "Émile beowulf Folio Codex"},
    {"int <", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] < 100); },
     "beowulf Codex"},
    {"int <=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] <= 120); },
     "beowulf Folio Codex"},
    {"int >=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] >= 300); },
     "Dune Émile Atlas"},
    {"int > double", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Pages"] > 299.5); }, "Dune Émile Atlas"},
    {"unsigned int == unsigned int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Copies"] == 0U); }, "Émile Codex"},
    {"long < long", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] < 0L); }, "Dune Folio Codex"},
    {"long at its largest", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] >= 2147483647L); }, "beowulf"},
    {"long at its smallest", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] <= -2147483648L); }, "Codex"},
    // Floating point.
    {"double ==", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] == 9.5); },
     "Dune beowulf Codex"},
    {"double >", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] > 100.0); },
     "Folio Atlas"},
    {"double == int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Price"] == 9); }, ""},
    {"double < int", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] < 10); },
     "Dune Émile beowulf Codex"},
    {"float == float", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Weight"] == 0.75f); }, "Dune Codex"},
    {"float <= double", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Weight"] <= 0.5); }, "Émile beowulf"},
    {"double of one class", &Library::getRareBookClass,
     [](auto&, Selection& s) { s.where(s["Estimate"] == 1e6); }, "Folio"},
    // Bool.
    {"bool == true", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] == true); }, "Dune beowulf Folio Codex"},
    {"bool != true", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] != true); }, "Émile Atlas"},
    {"bool == 1", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] == 1); }, "Dune beowulf Folio Codex"},
    {"bool of a class of its own", &Library::getTagClass,
     [](auto&, Selection& s) { s.where(s["Active"] == false); }, "t2 t4"},
    // Timestamp: day, then second.
    {"timestamp ==", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] == Timestamp(1965, 8, 1, 12, 30, 0)); },
     "Dune beowulf"},
    {"timestamp <", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] < Timestamp(1700, 1, 1, 0, 0, 0)); },
     "Folio Atlas"},
    {"timestamp > on the same day", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] > Timestamp(1965, 8, 1, 0, 0, 0)); },
     "Dune beowulf"},
    {"timestamp >=", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] >= Timestamp(1965, 8, 1, 0, 0, 0)); },
     "Dune beowulf Codex"},
    // Strings, byte by byte and case-sensitive.
    {"string == text", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == "Dune"); }, "Dune"},
    {"string == String is case-sensitive", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == String("dune")); }, ""},
    {"string !=", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] != "Dune"); },
     "Émile beowulf Folio Atlas Codex"},
    {"string > in byte order", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] > "D"); }, "Dune Émile beowulf Folio"},
    {"string <", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Title"] < "E"); },
     "Dune Atlas Codex"},
    {"empty string", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Notes"] == ""); }, "beowulf"},
    {"like %x%", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("%o%")); }, "beowulf Folio Codex"},
    {"like is case-sensitive", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("d%")); }, ""},
    {"like x%", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("D%")); }, "Dune"},
    {"like _ is one character", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("_mile")); }, "Émile"},
    {"like _ is one character, not one byte", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("__mile")); }, ""},
    {"like _ inside", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("At_as")); }, "Atlas"},
    {"like % alone", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("%")); },
     "Dune Émile beowulf Folio Atlas Codex"},
    {"like an empty pattern", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Notes"].like("")); }, "beowulf"},
    {"like with % and _ in the text", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Notes"].like("100%")); }, "Codex"},
    // And and or, && binding tighter than ||.
    {"and", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7 && s["Pages"] == 412); }, "Dune"},
    {"or", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7 || s["Pages"] == 412); },
     "Dune Folio Atlas"},
    {"or inside and", &Library::getItemClass,
     [](auto&, Selection& s) {
         s.where((s["Code"] == 3 || s["Code"] == 1) && s["Pages"] > 200);
     },
     "Émile Atlas"},
    {"and inside or", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7 || (s["Code"] == 3 && s["Pages"] < 100)); },
     "Dune beowulf Folio"},
    // A role compared with one object.
    {"one-end == partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") == t.member("Bob")); },
     "Dune Atlas"},
    {"one-end != partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") != t.member("Bob")); },
     "Émile beowulf Folio Codex"},
    {"one-end == none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Loans", "borrower") == (Instance*)nullptr); },
     "Émile beowulf Folio"},
    {"one-end != none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Loans", "borrower") != (Instance*)nullptr); },
     "Dune Atlas Codex"},
    {"one-end == an object never stored", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") == t.myUnstored.get()); },
     "Émile beowulf Folio"},
    {"one-end == partner, and an attribute", &Library::getItemClass,
     [](auto& t, Selection& s) {
         s.where(s("Loans", "borrower") == t.member("Bob") && s["Price"] < 100.0);
     },
     "Dune"},
    {"one-end == partner, or another one-end", &Library::getItemClass,
     [](auto& t, Selection& s) {
         s.where(s("Loans", "borrower") == t.member("Bob") ||
                 s("Holds", "shelf") == t.shelf("A-1"));
     },
     "Dune beowulf Folio Atlas"},
    {"recursive one-end == partner", &Library::getMemberClass,
     [](auto& t, Selection& s) { s.where(s("Mentoring", "mentor") == t.member("Ann")); }, "Bob"},
    {"recursive many-end == partner", &Library::getMemberClass,
     [](auto& t, Selection& s) { s.where(s("Mentoring", "mentees") == t.member("Bob")); },
     "Ann"},
    {"recursive one-end == none", &Library::getMemberClass,
     [](auto&, Selection& s) { s.where(s("Mentoring", "mentor") == (Instance*)nullptr); },
     "Ann"},
    {"many-to-many == partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Writes", "authors") == t.author("Frank")); },
     "Dune Folio"},
    {"many-to-many != partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Writes", "authors") != t.author("Frank")); },
     "Émile beowulf Atlas Codex"},
    {"many-end == none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Writes", "authors") == (Instance*)nullptr); },
     "beowulf Codex"},
    {"many-end != partner, the partner's end one", &Library::getMemberClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "loans") != t.item("Codex")); }, "Bob"},
    // A role compared with an inner selection, nested as deep as wanted.
    {"inner selection ==", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Name"].like("M%"));
         s.where(s("Writes", "authors") == authors);
     },
     "Émile Atlas"},
    {"inner selection !=", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Name"].like("M%"));
         s.where(s("Writes", "authors") != authors);
     },
     "Dune beowulf Folio Codex"},
    {"inner selection without a condition", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection authors(t.myLibrary.getAuthorClass());
         s.where(s("Writes", "authors") == authors);
     },
     "Dune Émile Folio Atlas"},
    {"inner selection on a one-end", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection members(t.myLibrary.getMemberClass());
         members.where(members["Name"] == "Bob");
         s.where(s("Loans", "borrower") == members);
     },
     "Dune Atlas"},
    {"inner selection over an abstract class", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         Selection dear(t.myLibrary.getItemClass());
         dear.where(dear["Price"] > 100.0);
         s.where(s("Loans", "loans") == dear);
     },
     "Bob"},
    {"inner selection over a subclass", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         Selection rare(t.myLibrary.getRareBookClass());
         s.where(s("Loans", "loans") == rare);
     },
     "Ann Bob"},
    {"inner selection inside an inner selection", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection dune(t.myLibrary.getItemClass());
         dune.where(dune["Title"] == "Dune");
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors("Writes", "works") == dune);
         s.where(s("Writes", "authors") == authors);
     },
     "Dune Folio"},
    {"inner selection of an inner one-end", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         Selection shelves(t.myLibrary.getShelfClass());
         shelves.where(shelves["Label"] == "B-2");
         Selection items(t.myLibrary.getItemClass());
         items.where(items("Holds", "shelf") == shelves);
         s.where(s("Loans", "loans") == items);
     },
     "Bob"},
    {"inner selection and an attribute", &Library::getItemClass,
     [](auto& t, Selection& s) {
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Name"] == "Frank");
         s.where(s("Writes", "authors") == authors && s["Price"] > 100.0);
     },
     "Folio"},
    // The object id.
    {"KovObjectID ==", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["KovObjectID"] == 4UL); }, "Atlas"},
    {"KovObjectID == an id of another class", &Library::getItemClass,
     [](auto& t, Selection& s) {
         s.where(s["KovObjectID"] == t.member("Ann")->getObjectID());
     },
     ""},
    {"KovObjectID >", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["KovObjectID"] > 3); }, "beowulf Atlas Codex"},
};

TEST_F(FilesSelectionTest, ConditionsOfEveryKindSelectExactlyTheMatchingObjects) {
    for (const ConditionCase& condition : theConditionCases) {
        SCOPED_TRACE(condition.name);
        Selection selection((myLibrary.*condition.selected)());
        condition.where(*this, selection);
        EXPECT_EQ(run(selection), condition.expected);
    }
}

struct SortCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> orders;  // attribute, ascending
    const char* expected;
};

// Ties between the classes go to Book, the first concrete class; ties
// within a class to the lower id; both ways round.
const SortCase theSortCases[] = {
    {"String ascending, byte order", {{"Title", true}}, "Atlas Codex Dune Folio beowulf Émile"},
    {"String descending", {{"Title", false}}, "Émile beowulf Folio Dune Codex Atlas"},
    {"unsigned long ascending", {{"Code", true}}, "Atlas Émile beowulf Dune Folio Codex"},
    {"unsigned long descending", {{"Code", false}}, "Codex Dune Folio Émile beowulf Atlas"},
    {"int ascending", {{"Pages", true}}, "beowulf Codex Folio Émile Dune Atlas"},
    {"int descending", {{"Pages", false}}, "Dune Atlas Émile Folio beowulf Codex"},
    {"unsigned int ascending", {{"Copies", true}}, "Émile Codex Folio Atlas Dune beowulf"},
    {"unsigned int descending", {{"Copies", false}}, "beowulf Dune Atlas Folio Émile Codex"},
    {"long ascending", {{"Serial", true}}, "Codex Folio Dune Atlas Émile beowulf"},
    {"long descending", {{"Serial", false}}, "beowulf Émile Atlas Dune Folio Codex"},
    {"double ascending", {{"Price", true}}, "Émile Dune beowulf Codex Atlas Folio"},
    {"double descending", {{"Price", false}}, "Folio Atlas Dune beowulf Codex Émile"},
    {"float ascending", {{"Weight", true}}, "beowulf Émile Dune Codex Folio Atlas"},
    {"float descending", {{"Weight", false}}, "Atlas Folio Dune Codex Émile beowulf"},
    {"Timestamp ascending", {{"Published", true}}, "Atlas Folio Émile Codex Dune beowulf"},
    {"Timestamp descending", {{"Published", false}}, "Dune beowulf Codex Émile Folio Atlas"},
    {"unlimited String ascending", {{"Notes", true}}, "beowulf Codex Dune Folio Atlas Émile"},
    {"second order breaks ties", {{"Code", true}, {"Title", false}},
     "Atlas Émile beowulf Folio Dune Codex"},
    {"KovObjectID descending", {{"KovObjectID", false}}, "Codex beowulf Atlas Émile Folio Dune"},
};

TEST_F(FilesSelectionTest, SortOrdersOfEveryTypeMergeTheConcreteClassesInOrder) {
    for (const SortCase& sort : theSortCases) {
        SCOPED_TRACE(sort.name);
        Selection selection(myLibrary.getItemClass());
        for (const auto& [attribute, ascending] : sort.orders) {
            selection.orderBy(selection[attribute], ascending);
        }
        EXPECT_EQ(run(selection), sort.expected);
    }
}

TEST_F(FilesSelectionTest, ConditionsAndSortOrdersGoTogether) {
    Selection cheap(myLibrary.getItemClass());
    cheap.where(cheap["Price"] == 9.5);
    cheap.orderBy(cheap["Title"], true);
    EXPECT_EQ(run(cheap), "Codex Dune beowulf");

    // A class of its own sorts bools (there is nothing to merge).
    Selection tags(myLibrary.getTagClass());
    tags.orderBy(tags["Active"], false);
    EXPECT_EQ(run(tags), "t1 t3 t2 t4");
    Selection rising(myLibrary.getTagClass());
    rising.orderBy(rising["Active"], true);
    rising.orderBy(rising["Name"], false);
    EXPECT_EQ(run(rising), "t4 t2 t3 t1");
}

TEST_F(FilesSelectionTest, AShelfsItemsComeInLinkOrderUnlessSorted) {
    Pointer<Instance> shelfA = shelf("A-1");
    Selection linked(myLibrary.getItemClass());
    linked.where(linked("Holds", "shelf") == shelfA);
    // beowulf and Dune from the Book cursor, in link order, then Folio.
    EXPECT_EQ(run(linked), "beowulf Dune Folio");

    Selection sorted(myLibrary.getItemClass());
    sorted.where(sorted("Holds", "shelf") == shelfA);
    sorted.orderBy(sorted["Title"], true);
    EXPECT_EQ(run(sorted), "Dune Folio beowulf");

    // The holder's lazy fetch walks the same list.
    const AssociatedList<Item>& items = ((Shelf*)shelfA.getInstance())->getitems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(label(items.at(0)), "beowulf");
    EXPECT_EQ(label(items.at(1)), "Dune");
    EXPECT_EQ(label(items.at(2)), "Folio");
}

struct FaultCase {
    const char* name;
    Where where;
    std::vector<std::pair<const char*, bool>> orders;
    const char* message;
};

const FaultCase theFaultCases[] = {
    {"an attribute one concrete class lacks",
     [](auto&, Selection& s) { s.where(s["Estimate"] > 0.0); }, {},
     "FILES DRIVER: the class Book has no attribute Estimate"},
    {"a text compared with an int", [](auto&, Selection& s) { s.where(s["Pages"] == "300"); }, {},
     "FILES DRIVER: Book.Pages is of type int and can not be compared with a value of type "
     "String"},
    {"an int compared with a String", [](auto&, Selection& s) { s.where(s["Title"] == 3); }, {},
     "FILES DRIVER: Book.Title is of type String and can not be compared with a value of type "
     "int"},
    {"a number compared with a Timestamp",
     [](auto&, Selection& s) { s.where(s["Published"] > 5L); }, {},
     "FILES DRIVER: Book.Published is of type Timestamp and can not be compared with a value "
     "of type long"},
    {"a Blob compared with a text", [](auto&, Selection& s) { s.where(s["Cover"] == "x"); }, {},
     "FILES DRIVER: Book.Cover is of type Blob and can not be compared with a value of type "
     "String"},
    {"like on an int", [](auto&, Selection& s) { s.where(s["Pages"].like("3%")); }, {},
     "FILES DRIVER: like needs a String attribute and a String pattern; Book.Pages is of type "
     "int and the pattern of type String"},
    {"the partner's end instead of the class's own",
     [](auto& t, Selection& s) { s.where(s("Loans", "loans") == t.member("Bob")); }, {},
     "FILES DRIVER: the class Book has no association end Loans_loans"},
    {"a wrong end inside an or",
     [](auto& t, Selection& s) {
         s.where(s["Code"] == 7 || s("Mentoring", "mentor") == t.member("Bob"));
     },
     {}, "FILES DRIVER: the class Book has no association end Mentoring_mentor"},
    {"a fault inside an inner selection",
     [](auto& t, Selection& s) {
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Title"] == "x");
         s.where(s("Writes", "authors") == authors);
     },
     {}, "FILES DRIVER: the class Author has no attribute Title"},
    {"sorting on a Blob", [](auto&, Selection&) {}, {{"Cover", true}},
     "FILES DRIVER: Book.Cover is a Blob, which can not be sorted on"},
    {"sorting on an attribute the class lacks", [](auto&, Selection&) {}, {{"Shade", true}},
     "FILES DRIVER: the class Book has no attribute Shade to sort on"},
};

TEST_F(FilesSelectionTest, ConditionsAndSortOrdersThatDoNotFitRaiseSelfail) {
    for (const FaultCase& fault : theFaultCases) {
        SCOPED_TRACE(fault.name);
        Selection selection(myLibrary.getItemClass());
        fault.where(*this, selection);
        for (const auto& [attribute, ascending] : fault.orders) {
            selection.orderBy(selection[attribute], ascending);
        }
        try {
            selection.next();
            ADD_FAILURE() << "no exception";
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "SELFAIL");
            EXPECT_STREQ(e.getContext(), "Selection::next");
            EXPECT_STREQ(e.getMessage(), fault.message);
        }
    }
}

TEST_F(FilesSelectionTest, ObjectsAreDeliveredAsTheCachedInstances) {
    Pointer<Instance> dune = item("Dune");
    // Known to the cache once the cursor has reached it.
    EXPECT_EQ(myLibrary.get(dune->getObjectID()), dune.getInstance());

    myLibrary.startTransaction();
    ((Book*)dune.getInstance())->setTitle("Dune, changed");
    // A cached instance that the running transaction changed keeps its
    // values: it is selected by what the store holds and delivered as it is.
    Selection byCode(myLibrary.getItemClass());
    byCode.where(byCode["Code"] == 7);
    EXPECT_EQ(run(byCode), "Dune, changed Folio");
    myLibrary.rollback();
}

TEST_F(FilesSelectionTest, GetInstanceAnswersOnlyTheObjectWithThatID) {
    const unsigned long ann = member("Ann")->getObjectID();
    const unsigned long atlas = item("Atlas")->getObjectID();
    const unsigned long dune = item("Dune")->getObjectID();
    myLibrary.close();
    open(myLibrary);
    // Nothing cached: each answer comes from the store.
    EXPECT_EQ(myLibrary.getInstance(ann, myLibrary.getItemClass()), nullptr);
    EXPECT_EQ(myLibrary.getInstance(dune, myLibrary.getRareBookClass()), nullptr);
    Instance* found = myLibrary.getInstance(atlas, myLibrary.getItemClass());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getObjectID(), atlas);
    EXPECT_EQ(label(found), "Atlas");
    EXPECT_EQ(myLibrary.getInstance(1000, myLibrary.getItemClass()), nullptr);
}

TEST_F(FilesSelectionTest, ACursorOfAClosedModelIsNotMovedAgain) {
    // One concrete class: one cursor, whose driver is gone after the close.
    // The selection refuses to move it.
    Selection all(myLibrary.getTagClass());
    ASSERT_TRUE(all.next());
    myLibrary.close();
    EXPECT_THROW(all.next(), Exception);
    EXPECT_THROW(all.next(), Exception);
}

// Changes made while a cursor is open go to a store of their own, so that
// the shared one stays as the other tests expect it.
class FilesCursorChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        myDatabase = myDirectory.file("database.kov");
        fillStore(myDatabase);
        myLibrary.open("kovflsm13", "u1", "pw", myDatabase.c_str(), "");
    }
    void TearDown() override {
        if (myLibrary.isOpen()) myLibrary.close();
    }

    Book* book(const char* aTitle) {
        return (Book*)findOne(myLibrary.getBookClass(), "Title", aTitle);
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
    Library myLibrary;
};

TEST_F(FilesCursorChangeTest, ACursorOpenAcrossACommitDeliversWhatTheStoreHoldsNow) {
    Pointer<Book> emile = book("Émile");
    Pointer<Book> beowulf = book("beowulf");
    Selection books(myLibrary.getBookClass());
    ASSERT_TRUE(books.next());
    EXPECT_EQ(label(books.value()), "Dune");

    myLibrary.startTransaction();
    emile->setTitle("Émile, revised");
    beowulf->remove();
    Book* added = (Book*)myLibrary.getBookClass()->newInstance();
    kovtest::clearFields(added);
    added->setTitle("Added");
    myLibrary.commit();
    beowulf = nullptr;

    // The objects the cursor picked when it started, as they are now: the
    // removed one is passed over and the new one was not picked.
    std::string rest;
    while (books.next()) rest += label(books.value()) + ";";
    EXPECT_EQ(rest, "Émile, revised;Folio;Atlas;Codex;");
}

TEST_F(FilesCursorChangeTest, ACursorOpenAcrossARollbackReadsTheDroppedTableAgain) {
    Pointer<Book> emile = book("Émile");
    Pointer<Member> bob = (Member*)findOne(myLibrary.getMemberClass(), "Name", "Bob");
    Selection books(myLibrary.getBookClass());
    ASSERT_TRUE(books.next());
    EXPECT_EQ(label(books.value()), "Dune");

    // The title reaches the Book table, then the removal of a member who
    // still borrows fails: the driver rolls back and drops that table.
    myLibrary.startTransaction();
    emile->setTitle("Émile, never stored");
    bob->remove();
    EXPECT_THROW(myLibrary.commit(), Kov::Exception);

    std::string rest;
    while (books.next()) rest += label(books.value()) + ";";
    EXPECT_EQ(rest, "Émile;beowulf;Folio;Atlas;Codex;");
}

// A cache of one object collects at nearly every insertion: whatever a
// cursor holds while the engine merges must survive that.
TEST(FilesSelectionCollectionTest, ACollectionDuringAMergeFreesNothingACursorHolds) {
    ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
    kovtest::TempDirectory directory;
    const std::string database = directory.file("database.kov");
    constexpr int kEach = 60;
    {
        Library library;
        library.open("kovflsm13", "u1", "pw", database.c_str(), "");
        library.startTransaction();
        for (int i = 0; i < 2 * kEach; ++i) {
            Class* kind = i % 2 == 0 ? library.getBookClass() : library.getRareBookClass();
            Book* book = (Book*)kind->newInstance();
            kovtest::clearFields(book);
            book->setPages(1000 - i);
            book->setTitle(String(i));
        }
        library.commit();
        library.close();
    }
    Library library(1);
    library.open("kovflsm13", "u1", "pw", database.c_str(), "");
    Selection all(library.getItemClass());
    all.orderBy(all["Pages"], true);
    int count = 0;
    int previous = -1;
    while (all.next()) {
        const int pages = kovtest::getField<int>(all.value(), "Pages");
        EXPECT_GT(pages, previous);
        previous = pages;
        ++count;
    }
    EXPECT_EQ(count, 2 * kEach);
    library.close();
}

}  // namespace
