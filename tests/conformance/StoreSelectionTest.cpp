// Selections in every store: conditions of every kind select exactly the
// matching objects, sort orders of every type merge the concrete classes
// of the abstract Item in order, the objects delivered are the cached
// instances, and cursors stay sound across collections and a closed model.
//
// The store (ids in creation order; titles in plain capitalised ASCII and
// whole numbers within 32 bits, so that every store compares and orders
// them alike):
//
//   id class    Title   Code        Pages Copies Serial      Price Weight Avail Published         Notes
//   1  Book     Dune    7           412   3      -5          9.5   0.75   true  1965-08-01 12:30  classic
//   2  RareBook Folio   7           120   1      -20         900   2.5    true  1623-11-08        first folio
//   3  Book     Emile   3           300   0      10          4     0.5    false 1762-05-01        pedagogy
//   4  RareBook Atlas   1           412   2      0           250   4      false 1570-05-20        maps
//   5  Book     Beowulf 3           90    5      2147483647  9.5   0.25   true  1965-08-01 12:30  (empty)
//   6  RareBook Codex   2147483647  90    0      -2147483648 9.5   0.75   true  1965-08-01 00:00  100%_sure
//   Folio's Estimate is 1e6, Atlas's and Codex's 0.
//   Members Ann (borrows Codex) and Bob (borrows Dune and Atlas; Ann is his
//   mentor); authors Frank (Dune, Folio), Mary (Emile, Atlas) and Anon;
//   shelves A-1 (Beowulf, Dune, Folio) and B-2 (Atlas); tags t1 (active),
//   t2, t3 (active), t4.
#include "StoreTest.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace conformance {
namespace {

// Picks the attribute that names an object: Title for Book and RareBook, Label for Shelf, and Name
// for every other class (Member, Author, Tag).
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
    // Each next() moves the cursor and value() gives the object it reached. Labels are joined by
    // single spaces, and an empty selection gives "".
    while (aSelection.next()) {
        if (!labels.empty()) labels += " ";
        labels += label(aSelection.value());
    }
    return labels;
}

// The labels sorted: what a selection without sort orders delivers, in
// whatever order its store reads them.
std::string sorted(const std::string& someLabels) {
    // Splits on whitespace, so "Folio Dune Atlas" becomes "Atlas Dune Folio". A label holding a
    // space, such as "Dune, changed", splits too, but both sides of a comparison are split alike.
    std::istringstream words(someLabels);
    std::vector<std::string> all;
    for (std::string word; words >> word;) all.push_back(word);
    std::sort(all.begin(), all.end());
    std::string text;
    for (const std::string& word : all) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The first object of aClass whose String attribute aField is aValue.
Instance* findOne(Class* aClass, const char* aField, const char* aValue) {
    // Throws std::logic_error when nothing matches. When several objects match, the one returned
    // depends on the store's read order.
    Selection selection(aClass);
    selection.where(selection[aField] == aValue);
    if (!selection.next()) throw std::logic_error(std::string("no ") + aValue);
    return selection.value();
}

void fillSelectionStore(Library& aLibrary) {
    aLibrary.startTransaction();
    // make<Book> is also used with the RareBook class, so one lambda sets the shared attributes of
    // both classes.
    auto item = [&](Class* aClass, const char* aTitle, unsigned long aCode, int aPages,
                    unsigned int aCopies, long aSerial, double aPrice, float aWeight,
                    bool anAvailable, const Timestamp& aPublished, const char* aNotes) {
        Book* book = make<Book>(aClass);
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
    Class* books = aLibrary.getBookClass();
    Class* rare = aLibrary.getRareBookClass();
    const Timestamp launch(1965, 8, 1, 12, 30, 0);
    // Items are created first, so they take ids 1 to 6 in the order of the table above.
    Book* dune = item(books, "Dune", 7, 412, 3, -5, 9.5, 0.75f, true, launch, "classic");
    // The cast reaches the RareBook-only Estimate.
    auto* folio = (RareBook*)item(rare, "Folio", 7, 120, 1, -20, 900, 2.5f, true,
                                  Timestamp(1623, 11, 8, 0, 0, 0), "first folio");
    folio->setEstimate(1e6);
    Book* emile = item(books, "Emile", 3, 300, 0, 10, 4, 0.5f, false,
                       Timestamp(1762, 5, 1, 0, 0, 0), "pedagogy");
    Book* atlas = item(rare, "Atlas", 1, 412, 2, 0, 250, 4.0f, false,
                       Timestamp(1570, 5, 20, 0, 0, 0), "maps");
    // Beowulf and Codex take the largest and smallest 32-bit Serial values, which the "long at its
    // largest/smallest" cases select.
    Book* beowulf = item(books, "Beowulf", 3, 90, 5, 2147483647L, 9.5, 0.25f, true, launch, "");
    Book* codex = item(rare, "Codex", 2147483647UL, 90, 0, -2147483647L - 1, 9.5, 0.75f, true,
                       Timestamp(1965, 8, 1, 0, 0, 0), "100%_sure");

    // Gives an instance of any class its Name through kovtest after clearing its fields, and
    // returns it so the caller can cast it.
    auto named = [](Instance* anInstance, const char* aName) {
        kovtest::clearFields(anInstance);
        kovtest::setField<String>(anInstance, "Name", aName);
        return anInstance;
    };
    auto* ann = (Member*)named(aLibrary.getMemberClass()->newInstance(), "Ann");
    auto* bob = (Member*)named(aLibrary.getMemberClass()->newInstance(), "Bob");
    auto* frank = (Author*)named(aLibrary.getAuthorClass()->newInstance(), "Frank");
    auto* mary = (Author*)named(aLibrary.getAuthorClass()->newInstance(), "Mary");
    // Anon is given no works, so an inner selection of all authors still matches only the items
    // that have an author.
    named(aLibrary.getAuthorClass()->newInstance(), "Anon");
    Shelf* shelfA = make<Shelf>(aLibrary.getShelfClass());
    shelfA->setLabel("A-1");
    Shelf* shelfB = make<Shelf>(aLibrary.getShelfClass());
    shelfB->setLabel("B-2");
    // t1 and t3 are active, and t2 and t4 are not.
    for (const auto& [name, active] :
         std::vector<std::pair<const char*, bool>>{{"t1", true}, {"t2", false}, {"t3", true},
                                                   {"t4", false}}) {
        auto* tag = (Tag*)named(aLibrary.getTagClass()->newInstance(), name);
        tag->setActive(active);
    }

    // These links are exactly the ones the table lists. They are committed together with the
    // objects in one transaction.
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
    aLibrary.commit();
}

class StoreSelectionTest : public StoreTest {
public:
    // The lookups run against myLibrary and throw if the object is missing, which fails the
    // condition case through the catch in the loop.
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

    // Opened in SetUp on the filled store and shared by everything a test does.
    Library myLibrary;
    // An object that was never stored: its object id is 0.
    std::unique_ptr<Instance> myUnstored;

protected:
    // A separate model writes the store and is closed before myLibrary opens on it.
    void SetUp() override {
        StoreTest::SetUp();
        {
            Library writer;
            open(writer);
            fillSelectionStore(writer);
            writer.close();
        }
        open(myLibrary);
        // The dummy is owned here and reset in TearDown before the model closes.
        myUnstored.reset(myLibrary.getMemberClass()->getDummy());
    }
    void TearDown() override {
        myUnstored.reset();
        // Some tests close myLibrary themselves, so it is closed here only if still open.
        if (myLibrary.isOpen()) myLibrary.close();
        StoreTest::TearDown();
    }
};

using Where = std::function<void(StoreSelectionTest&, Selection&)>;
using ClassOf = Class* (Library::*)() const;

// selected is a Library getter called on myLibrary to pick the class to select from.
// comparesTimestamps marks cases that stores without timestamp comparison skip.
struct ConditionCase {
    const char* name;
    ClassOf selected;
    Where where;
    // The labels of the selected objects, in any order.
    const char* expected;
    bool comparesTimestamps = false;
};

const ConditionCase theConditionCases[] = {
    // Whole numbers of every width against each other.
    {"ulong == int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7); }, "Dune Folio"},
    {"ulong == ulong", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7UL); }, "Dune Folio"},
    {"ulong > unsigned int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] > 3U); }, "Dune Folio Codex"},
    {"ulong >= its largest value", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] >= 2147483647UL); }, "Codex"},
    {"ulong > negative int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] > -1); },
     "Dune Emile Beowulf Folio Atlas Codex"},
    {"int ==", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] == 412); },
     "Dune Atlas"},
    {"int !=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] != 412); },
     "Emile Beowulf Folio Codex"},
    {"int <", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] < 100); },
     "Beowulf Codex"},
    {"int <=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] <= 120); },
     "Beowulf Folio Codex"},
    {"int >=", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Pages"] >= 300); },
     "Dune Emile Atlas"},
    {"int > double", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Pages"] > 299.5); }, "Dune Emile Atlas"},
    {"unsigned int == unsigned int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Copies"] == 0U); }, "Emile Codex"},
    {"long < long", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] < 0L); }, "Dune Folio Codex"},
    {"long at its largest", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] >= 2147483647L); }, "Beowulf"},
    {"long at its smallest", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Serial"] <= -2147483647L - 1); }, "Codex"},
    // Floating point.
    {"double ==", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] == 9.5); },
     "Dune Beowulf Codex"},
    {"double >", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] > 100.0); },
     "Folio Atlas"},
    {"double == int", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Price"] == 9); }, ""},
    {"double < int", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Price"] < 10); },
     "Dune Emile Beowulf Codex"},
    {"float == float", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Weight"] == 0.75f); }, "Dune Codex"},
    {"float <= double", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Weight"] <= 0.5); }, "Emile Beowulf"},
    {"double of one class", &Library::getRareBookClass,
     [](auto&, Selection& s) { s.where(s["Estimate"] == 1e6); }, "Folio"},
    // Bool.
    {"bool == true", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] == true); }, "Dune Beowulf Folio Codex"},
    {"bool != true", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] != true); }, "Emile Atlas"},
    {"bool == 1", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Available"] == 1); }, "Dune Beowulf Folio Codex"},
    {"bool of a class of its own", &Library::getTagClass,
     [](auto&, Selection& s) { s.where(s["Active"] == false); }, "t2 t4"},
    // Timestamp: day, then second.
    {"timestamp ==", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] == Timestamp(1965, 8, 1, 12, 30, 0)); },
     "Dune Beowulf", true},
    {"timestamp <", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] < Timestamp(1700, 1, 1, 0, 0, 0)); },
     "Folio Atlas", true},
    {"timestamp > on the same day", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] > Timestamp(1965, 8, 1, 0, 0, 0)); },
     "Dune Beowulf", true},
    {"timestamp >=", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Published"] >= Timestamp(1965, 8, 1, 0, 0, 0)); },
     "Dune Beowulf Codex", true},
    // Strings.
    {"string == text", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == "Dune"); }, "Dune"},
    {"string == String", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == String("Atlas")); }, "Atlas"},
    {"string with a quote", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == "Dune' OR 'x' = 'x"); }, ""},
    {"string !=", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] != "Dune"); },
     "Emile Beowulf Folio Atlas Codex"},
    {"string >", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Title"] > "D"); },
     "Dune Emile Folio"},
    {"string <", &Library::getItemClass, [](auto&, Selection& s) { s.where(s["Title"] < "C"); },
     "Atlas Beowulf"},
    {"empty string", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Notes"] == ""); }, "Beowulf"},
    {"like %x%", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("%o%")); }, "Beowulf Folio Codex"},
    {"like x%", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("D%")); }, "Dune"},
    {"like _ at the start", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("_mile")); }, "Emile"},
    {"like _ inside", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("At_as")); }, "Atlas"},
    {"like % alone", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("%")); },
     "Dune Emile Beowulf Folio Atlas Codex"},
    {"like an empty pattern", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Notes"].like("")); }, "Beowulf"},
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
         // The parentheses group the or. Code 3 or 1 gives Emile (300 pages), Beowulf (90) and
         // Atlas (412), and Pages > 200 keeps Emile and Atlas.
         s.where((s["Code"] == 3 || s["Code"] == 1) && s["Pages"] > 200);
     },
     "Emile Atlas"},
    {"and inside or", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Code"] == 7 || (s["Code"] == 3 && s["Pages"] < 100)); },
     "Dune Beowulf Folio"},
    // A role compared with one object.
    {"one-end == partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") == t.member("Bob")); },
     "Dune Atlas"},
    {"one-end != partner", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") != t.member("Bob")); },
     "Emile Beowulf Folio Codex"},
    {"one-end == none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Loans", "borrower") == (Instance*)nullptr); },
     "Emile Beowulf Folio"},
    {"one-end != none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Loans", "borrower") != (Instance*)nullptr); },
     "Dune Atlas Codex"},
    {"one-end == an object never stored", &Library::getItemClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "borrower") == t.myUnstored.get()); },
     "Emile Beowulf Folio"},
    {"one-end == partner, and an attribute", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Bob borrows Dune (9.5) and Atlas (250), and Price < 100 keeps only Dune.
         s.where(s("Loans", "borrower") == t.member("Bob") && s["Price"] < 100.0);
     },
     "Dune"},
    {"one-end == partner, or another one-end", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Bob's loans (Dune, Atlas) joined with what A-1 holds (Beowulf, Dune, Folio) give four
         // items, with Dune listed once.
         s.where(s("Loans", "borrower") == t.member("Bob") ||
                 s("Holds", "shelf") == t.shelf("A-1"));
     },
     "Dune Beowulf Folio Atlas"},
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
     "Emile Beowulf Atlas Codex"},
    {"many-end == none", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s("Writes", "authors") == (Instance*)nullptr); },
     "Beowulf Codex"},
    {"many-end != partner, the partner's end one", &Library::getMemberClass,
     [](auto& t, Selection& s) { s.where(s("Loans", "loans") != t.item("Codex")); }, "Bob"},
    {"many-to-many == partner, or an attribute", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Frank's works are Dune and Folio, and Code 2147483647 adds Codex.
         s.where(s("Writes", "authors") == t.author("Frank") || s["Code"] == 2147483647UL);
     },
     "Dune Folio Codex"},
    // A role compared with an inner selection, nested as deep as wanted.
    {"inner selection ==", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Only Mary's name starts with M, so her works Emile and Atlas match.
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Name"].like("M%"));
         s.where(s("Writes", "authors") == authors);
     },
     "Emile Atlas"},
    {"inner selection !=", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Items with no author in the inner set match, including Beowulf and Codex, which have no
         // author at all.
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors["Name"].like("M%"));
         s.where(s("Writes", "authors") != authors);
     },
     "Dune Beowulf Folio Codex"},
    {"inner selection without a condition", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // With no condition, the inner selection holds every author, Anon too. Only items that
         // have some author match, so Beowulf and Codex drop out.
         Selection authors(t.myLibrary.getAuthorClass());
         s.where(s("Writes", "authors") == authors);
     },
     "Dune Emile Folio Atlas"},
    {"inner selection on a one-end", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Members named Bob borrow Dune and Atlas.
         Selection members(t.myLibrary.getMemberClass());
         members.where(members["Name"] == "Bob");
         s.where(s("Loans", "borrower") == members);
     },
     "Dune Atlas"},
    {"inner selection over an abstract class", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         // Code 1 is Atlas alone, and Bob borrows it.
         Selection first(t.myLibrary.getItemClass());
         first.where(first["Code"] == 1);
         s.where(s("Loans", "loans") == first);
     },
     "Bob"},
    {"inner selection over a subclass", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         // The rare books are Folio, Atlas and Codex. Bob borrows Atlas and Ann borrows Codex,
         // while Folio is lent to no one.
         Selection rare(t.myLibrary.getRareBookClass());
         s.where(s("Loans", "loans") == rare);
     },
     "Ann Bob"},
    {"inner selection inside an inner selection", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Dune gives its author Frank, and Frank's works are Dune and Folio.
         Selection dune(t.myLibrary.getItemClass());
         dune.where(dune["Title"] == "Dune");
         Selection authors(t.myLibrary.getAuthorClass());
         authors.where(authors("Writes", "works") == dune);
         s.where(s("Writes", "authors") == authors);
     },
     "Dune Folio"},
    {"inner selection of an inner one-end", &Library::getMemberClass,
     [](auto& t, Selection& s) {
         // B-2 holds Atlas, and Bob borrows Atlas.
         Selection shelves(t.myLibrary.getShelfClass());
         shelves.where(shelves["Label"] == "B-2");
         Selection items(t.myLibrary.getItemClass());
         items.where(items("Holds", "shelf") == shelves);
         s.where(s("Loans", "loans") == items);
     },
     "Bob"},
    {"inner selection and an attribute", &Library::getItemClass,
     [](auto& t, Selection& s) {
         // Frank's works cost 9.5 (Dune) and 900 (Folio), and Price > 100 keeps Folio.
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
         // Ann is a Member, so her id belongs to no Item and nothing matches.
         s.where(s["KovObjectID"] == t.member("Ann")->getObjectID());
     },
     ""},
    {"KovObjectID >", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["KovObjectID"] > 3); }, "Beowulf Atlas Codex"},
};

// Each case gets a fresh selection. Cases carry no sort order, so both sides are compared sorted.
TEST_P(StoreSelectionTest, ConditionsOfEveryKindSelectExactlyTheMatchingObjects) {
    for (const ConditionCase& condition : theConditionCases) {
        if (condition.comparesTimestamps && !backend().comparesTimestamps) continue;
        SCOPED_TRACE(condition.name);
        try {
            // Calls the case's getter on myLibrary through the member-function pointer.
            Selection selection((myLibrary.*condition.selected)());
            condition.where(*this, selection);
            EXPECT_EQ(sorted(run(selection)), sorted(condition.expected));
        } catch (const Kov::Exception& e) {
            // The failure is recorded and the loop goes on, so one failing case does not hide the
            // rest.
            ADD_FAILURE() << e.asString();
        }
    }
}

// Orders are applied in sequence, the first being the primary key.
struct SortCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> orders;  // attribute, ascending
    const char* expected;
};

// Every case ends in an order without ties, so that the result does not
// depend on how a store orders equal rows.
const SortCase theSortCases[] = {
    {"String ascending", {{"Title", true}}, "Atlas Beowulf Codex Dune Emile Folio"},
    {"String descending", {{"Title", false}}, "Folio Emile Dune Codex Beowulf Atlas"},
    {"unsigned long ascending", {{"Code", true}, {"Title", true}},
     "Atlas Beowulf Emile Dune Folio Codex"},
    {"unsigned long descending", {{"Code", false}, {"Title", false}},
     "Codex Folio Dune Emile Beowulf Atlas"},
    {"int ascending", {{"Pages", true}, {"Title", true}},
     "Beowulf Codex Folio Emile Atlas Dune"},
    {"int descending", {{"Pages", false}, {"Title", true}},
     "Atlas Dune Emile Folio Beowulf Codex"},
    {"unsigned int ascending", {{"Copies", true}, {"Title", true}},
     "Codex Emile Folio Atlas Dune Beowulf"},
    {"unsigned int descending", {{"Copies", false}, {"Title", true}},
     "Beowulf Dune Atlas Folio Codex Emile"},
    {"long ascending", {{"Serial", true}}, "Codex Folio Dune Atlas Emile Beowulf"},
    {"long descending", {{"Serial", false}}, "Beowulf Emile Atlas Dune Folio Codex"},
    {"double ascending", {{"Price", true}, {"Title", true}},
     "Emile Beowulf Codex Dune Atlas Folio"},
    {"double descending", {{"Price", false}, {"Title", false}},
     "Folio Atlas Dune Codex Beowulf Emile"},
    {"float ascending", {{"Weight", true}, {"Title", true}},
     "Beowulf Emile Codex Dune Folio Atlas"},
    {"float descending", {{"Weight", false}, {"Title", true}},
     "Atlas Folio Codex Dune Emile Beowulf"},
    {"Timestamp ascending", {{"Published", true}, {"Title", true}},
     "Atlas Folio Emile Codex Beowulf Dune"},
    {"Timestamp descending", {{"Published", false}, {"Title", false}},
     "Dune Beowulf Codex Emile Folio Atlas"},
    {"unlimited String ascending", {{"Notes", true}}, "Beowulf Codex Dune Folio Atlas Emile"},
    {"KovObjectID descending", {{"KovObjectID", false}}, "Codex Beowulf Atlas Emile Folio Dune"},
};

TEST_P(StoreSelectionTest, SortOrdersOfEveryTypeMergeTheConcreteClassesInOrder) {
    for (const SortCase& sort : theSortCases) {
        SCOPED_TRACE(sort.name);
        try {
            Selection selection(myLibrary.getItemClass());
            for (const auto& [attribute, ascending] : sort.orders) {
                // Each call adds a further key. For "unsigned long ascending", Beowulf and Emile
                // both have Code 3 and are ordered by Title: Atlas Beowulf Emile Dune Folio Codex.
                selection.orderBy(selection[attribute], ascending);
            }
            // The order is compared exactly, so no sorting is done here.
            EXPECT_EQ(run(selection), sort.expected);
        } catch (const Kov::Exception& e) {
            ADD_FAILURE() << e.asString();
        }
    }
}

TEST_P(StoreSelectionTest, ConditionsAndSortOrdersGoTogether) {
    Selection cheap(myLibrary.getItemClass());
    // Dune, Beowulf and Codex cost 9.5, and they come back ordered by title.
    cheap.where(cheap["Price"] == 9.5);
    cheap.orderBy(cheap["Title"], true);
    EXPECT_EQ(run(cheap), "Beowulf Codex Dune");

    // Sorted and joined: the link table of a many-to-many condition.
    Selection franks(myLibrary.getItemClass());
    // Frank wrote Dune and Folio, and they come back by title, descending.
    franks.where(franks("Writes", "authors") == author("Frank"));
    franks.orderBy(franks["Title"], false);
    EXPECT_EQ(run(franks), "Folio Dune");

    // A class of its own sorts bools (there is nothing to merge).
    Selection tags(myLibrary.getTagClass());
    // Descending puts the active tags t1 and t3 first, and names then rise within each group.
    tags.orderBy(tags["Active"], false);
    tags.orderBy(tags["Name"], true);
    EXPECT_EQ(run(tags), "t1 t3 t2 t4");
    Selection rising(myLibrary.getTagClass());
    // Ascending puts the inactive tags first, with names falling within each group: t4 t2, then t3
    // t1.
    rising.orderBy(rising["Active"], true);
    rising.orderBy(rising["Name"], false);
    EXPECT_EQ(run(rising), "t4 t2 t3 t1");
}

TEST_P(StoreSelectionTest, ObjectsAreDeliveredAsTheCachedInstances) {
    // Running the cursor to Dune puts it in the cache.
    Pointer<Instance> dune = item("Dune");
    // Known to the cache once the cursor has reached it.
    EXPECT_EQ(myLibrary.get(dune->getObjectID()), dune.getInstance());

    myLibrary.startTransaction();
    ((Book*)dune.getInstance())->setTitle("Dune, changed");
    // A cached instance that the running transaction changed keeps its
    // values: it is selected by what the store holds and delivered as it is.
    Selection byCode(myLibrary.getItemClass());
    // Code 7 matches Dune and Folio, and Dune must come back with the title this transaction gave
    // it.
    byCode.where(byCode["Code"] == 7);
    EXPECT_EQ(sorted(run(byCode)), sorted("Dune, changed Folio"));
    // The rollback keeps the changed title out of the store for the rest of the test.
    myLibrary.rollback();
}

TEST_P(StoreSelectionTest, ACursorOfAClosedModelIsNotMovedAgain) {
    // One concrete class: one cursor, whose driver is gone after the close.
    // The selection refuses to move it.
    Selection all(myLibrary.getTagClass());
    // The first move works while the model is open.
    ASSERT_TRUE(all.next());
    myLibrary.close();
    EXPECT_THROW(all.next(), Exception);
    // A second attempt must be refused too.
    EXPECT_THROW(all.next(), Exception);
}

// A cache of one object collects at nearly every insertion: whatever a
// cursor holds while the engine merges must survive that.
TEST_P(StoreSelectionTest, ACollectionDuringAMergeFreesNothingACursorHolds) {
    // myLibrary is closed first, and TearDown then skips closing it.
    myLibrary.close();
    constexpr int kEach = 40;
    {
        Library library;
        open(library);
        library.startTransaction();
        for (int i = 0; i < 2 * kEach; ++i) {
            // Even i makes a Book and odd i a RareBook, so the merge must interleave both classes.
            Class* kind = i % 2 == 0 ? library.getBookClass() : library.getRareBookClass();
            Book* book = make<Book>(kind);
            // Pages run from 1000 down to 921 and are all distinct. The six items from SetUp have
            // at most 412 pages, so the condition leaves exactly these 80.
            book->setPages(1000 - i);
            book->setTitle(String(i));
        }
        library.commit();
        library.close();
    }
    Library library(1);
    open(library);
    Selection all(library.getItemClass());
    all.where(all["Pages"] > 500);
    all.orderBy(all["Pages"], true);
    int count = 0;
    int previous = -1;
    while (all.next()) {
        // Pages are distinct, so an ascending merge must rise strictly.
        const int pages = kovtest::getField<int>(all.value(), "Pages");
        EXPECT_GT(pages, previous);
        previous = pages;
        ++count;
    }
    // 2 * kEach is 80, one for each created book.
    EXPECT_EQ(count, 2 * kEach);
    library.close();
}

KOV_ON_EVERY_STORE(StoreSelectionTest);

}  // namespace
}  // namespace conformance
