// Selections on the flat-file store through the engine, where this store
// has ways of its own (what every store must show about selections is in
// the conformance suite, tests/conformance): whole numbers beyond 31 bits,
// texts compared byte by byte and case-sensitively, like matching
// characters rather than bytes, the order of delivery without sort orders
// (the Books before the RareBooks, each in ascending id order) and of ties,
// the order of a holder's links, its own SELFAIL texts, a failed cursor's
// end, cursors kept sound across commits and rollbacks, and what a cursor
// tells the engine of the objects it delivers.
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

#include "tests/core/engine/EngineTestSupport.h"

#include <db/AssociatedClass.h>
#include <db/DBDriverSelection.h>
#include <db/SelectionDefinition.h>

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
    Instance* shelf(const char* aLabel) {
        return findOne(myLibrary.getShelfClass(), "Label", aLabel);
    }

    Library myLibrary;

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
    // Strings, byte by byte and case-sensitive.
    {"string == String is case-sensitive", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] == String("dune")); }, ""},
    {"string > in byte order", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"] > "D"); }, "Dune Émile beowulf Folio"},
    {"like is case-sensitive", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("d%")); }, ""},
    {"like _ is one character", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("_mile")); }, "Émile"},
    {"like _ is one character, not one byte", &Library::getItemClass,
     [](auto&, Selection& s) { s.where(s["Title"].like("__mile")); }, ""},
    // An inner selection over an abstract class may test an attribute
    // that every concrete class below it has.
    {"inner selection over an abstract class, on its subclasses' attribute",
     &Library::getMemberClass,
     [](auto& t, Selection& s) {
         Selection dear(t.myLibrary.getItemClass());
         dear.where(dear["Price"] > 100.0);
         s.where(s("Loans", "loans") == dear);
     },
     "Bob"},
};

TEST_F(FilesSelectionTest, ConditionsSelectWhatThisStoreHolds) {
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
    {"second order breaks ties", {{"Code", true}, {"Title", false}},
     "Atlas Émile beowulf Folio Dune Codex"},
};

TEST_F(FilesSelectionTest, SortOrdersMergeInByteOrderAndTiesGoToTheFirstClass) {
    for (const SortCase& sort : theSortCases) {
        SCOPED_TRACE(sort.name);
        Selection selection(myLibrary.getItemClass());
        for (const auto& [attribute, ascending] : sort.orders) {
            selection.orderBy(selection[attribute], ascending);
        }
        EXPECT_EQ(run(selection), sort.expected);
    }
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

// A cursor that raised SELFAIL (here at a record whose id the model caches
// for an object of another class, as a store that handed the id out twice
// would have it) is at its end, also when an installed handler returns: it
// hands out neither the object before again nor any later record.
TEST_F(FilesSelectionTest, AFailedCursorIsAtItsEndAlsoWhenTheHandlerReturns) {
    Pointer<Instance> member(myLibrary.getMemberClass()->getDummy());
    kovtest::clearFields(member.getInstance());
    member->setObjectID(3);  // Émile's
    myLibrary.set(member.getInstance());
    Selection books(myLibrary.getBookClass());
    AssociatedClass snapshot(books);
    std::unique_ptr<SelectionDefinition> definition(myLibrary.defineSelection(&snapshot));
    kovtest::RaisedLog log(true);
    std::unique_ptr<DBDriverSelection> cursor(
        myLibrary.fetch(myLibrary.getBookClass(), definition.get()));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(label(cursor->value()), "Dune");
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(cursor->value(), nullptr);
    EXPECT_FALSE(cursor->next()) << "the cursor is at its end";
    EXPECT_EQ(cursor->value(), nullptr);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"SELFAIL"});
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

}  // namespace

// A cursor tells how it came by each object: made from its record, or the
// cached object, read into or, at the engine's asking, left as it is.  Of
// a cached shelf it read into, a fetched member may hold other items than
// the record lists only when the record's list differs from what the
// member holds (in any order): here once another program moved Dune away.
TEST_F(FilesCursorChangeTest, ACursorTellsHowItCameByEachObjectAndWhichMembersMayHaveMoved) {
    Pointer<Shelf> a1 = (Shelf*)findOne(myLibrary.getShelfClass(), "Label", "A-1");
    const ManyAssociatedInstances& items = a1->getitems();
    ASSERT_EQ(a1->getitems().size(), 3);
    Selection shelves(myLibrary.getShelfClass());
    AssociatedClass snapshot(shelves);
    std::unique_ptr<SelectionDefinition> definition(myLibrary.defineSelection(&snapshot));
    struct Told {
        std::string label;
        DBDriverSelection::Delivery delivery;
        bool itemsMayHaveMoved;
    };
    auto tell = [&](const std::vector<const Instance*>* aLeftAlone) {
        std::vector<Told> told;
        std::unique_ptr<DBDriverSelection> cursor(
            myLibrary.fetch(myLibrary.getShelfClass(), definition.get()));
        cursor->setLeftAlone(aLeftAlone);
        while (cursor->next()) {
            const bool readInto = cursor->getDelivery() == DBDriverSelection::ReadInto;
            told.push_back(Told{label(cursor->value()), cursor->getDelivery(),
                                readInto && cursor->value() == a1 &&
                                    cursor->mayHoldOtherPartners(items)});
        }
        return told;
    };
    auto describe = [](const std::vector<Told>& aTold) {
        std::string text;
        for (const Told& each : aTold) {
            text += each.label + ":" + std::to_string(each.delivery) +
                    (each.itemsMayHaveMoved ? " moved" : "") + ";";
        }
        return text;
    };
    // 0: made anew, 1: read into, 2: as cached.
    EXPECT_EQ(describe(tell(nullptr)), "A-1:1;B-2:0;");
    const std::vector<const Instance*> leftAlone{a1.getInstance()};
    EXPECT_EQ(describe(tell(&leftAlone)), "A-1:2;B-2:1;");

    {
        Library other;
        other.open("kovflsm13", "u1", "pw", myDatabase.c_str(), "");
        other.startTransaction();
        ((Book*)findOne(other.getBookClass(), "Title", "Dune"))
            ->setshelf((Shelf*)findOne(other.getShelfClass(), "Label", "B-2"));
        other.commit();
        other.close();
    }
    EXPECT_EQ(describe(tell(nullptr)), "A-1:1 moved;B-2:1;");
}
