// Tests of selections run through the in-memory driver: the order in which
// the cursors of several concrete classes are delivered and merged, the
// driver calls a selection makes, the conditions a lazy fetch and an object
// lookup build, association conditions over inner selections, and the
// errors a selection raises.  Stores are filled directly through the
// driver's control, so the tests need no commit.
#include <db/AssociatedClass.h>
#include <db/Class.h>
#include <db/Model.h>
#include <db/Selection.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <limits>
#include <vector>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"
#include "tests/core/engine/RecordingTranslator.h"

using namespace kovtest;

// A second model: an abstract class nothing derives from, and a class
// associated with itself.
class Ghost : public Instance
{
public:
  Ghost(Class* aClass) : Instance(aClass) {;}

  // Factory handed to addClass at 174; the model calls it to make a Ghost for aClass.
  static Instance* getInstance(Class* aClass) {
    return NEW1(Ghost,aClass);
  }

  // Only forwards to Instance::handle, so Ghost adds no attributes or association ends of its own.
  void handle(Handler* h) {
    Instance::handle(h);
  }
};

class Note : public Instance
{
private:
  // The two ends of the recursive "Reply" association, registered in handle under the roles
  // "Replies" and "Parent"; both ends sit on Note, which is why a role must be named when
  // selecting on it.
  AssociatedList<Note> myReplies;
  OneAssociated<Note> myParent;
public:
  Note(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Note,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleManyAssociated("Reply","Replies",&myReplies);
    // The Parent end carries the Cascading consistency rule; the Replies end is registered without
    // one.
    h->handleOneAssociated("Reply","Parent",&myParent,Association::Cascading);
  }
};

class Notes : public Model
{
public:
  Notes() : Model("Notes") {;}

  void defineModel() {
    setVersion(1);
    // Abstract, and no class declares itself a subclass of it, so a selection on Ghost has no
    // concrete class to open a cursor for.
    addClass("Ghost",1,Ghost::getInstance)->setAbstract();
    addClass("Note",1,Note::getInstance);
  }
};

// A third model: two concrete kinds of an abstract reading that carries one
// attribute of every sortable type.
class Reading : public Instance
{
private:
  // One attribute per sortable type: unsigned long, long, unsigned int, double, float and
  // Timestamp; handle registers each under the name the tests' fields use.
  unsigned long myCount;
  long myOffset;
  unsigned int mySmall;
  double myLevel;
  float myRatio;
  Timestamp myTaken;
public:
  Reading(Class* aClass) : Instance(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Reading,aClass);
  }

  void handle(Handler* h) {
    Instance::handle(h);
    h->handleULong("Count",myCount);
    h->handleLong("Offset",myOffset);
    h->handleUInt("Small",mySmall);
    h->handleDouble("Level",myLevel);
    h->handleFloat("Ratio",myRatio);
    h->handleTimestamp("Taken",myTaken);
  }
};

class Probe : public Reading
{
public:
  Probe(Class* aClass) : Reading(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Probe,aClass);
  }
};

class Gauge : public Reading
{
public:
  Gauge(Class* aClass) : Reading(aClass) {;}

  static Instance* getInstance(Class* aClass) {
    return NEW1(Gauge,aClass);
  }
};

class Readings : public Model
{
public:
  Readings() : Model("Readings") {;}

  void defineModel() {
    setVersion(1);
    // Reading is abstract, so a selection on it runs over Probe and Gauge; the tests treat Probe,
    // declared first, as the earlier class that wins ties.
    Class* reading = addClass("Reading",1,Reading::getInstance);
    reading->setAbstract();
    addClass("Probe",1,Probe::getInstance)->subclassOf(reading);
    addClass("Gauge",1,Gauge::getInstance)->subclassOf(reading);
  }
};

namespace {

using Calls = std::vector<std::string>;

// MemoryValue is built in place as exactly T, so the literal's type picks the stored alternative:
// 1ul stores an unsigned long, while field("Year", aYear) stores an int.
template <class T>
MemoryField field(const char* aName, const T& aValue) {
    return MemoryField{aName, MemoryValue(std::in_place_type<T>, aValue)};
}

// The ids a selection delivers, to the end.
std::vector<unsigned long> ids(Kov::Selection& aSelection) {
    // Drains the selection, so a later next() on it returns false.
    std::vector<unsigned long> found;
    while (aSelection.next()) found.push_back(aSelection.value()->getObjectID());
    return found;
}

// Fixture that opens a Library on the memory driver's "shelves" database and fills its committed
// store directly, so objects are visible to selections without a transaction.
class SelectionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        model.open(memoryDriverName, "reader", "secret", "shelves", "");
    }
    void TearDown() override {
        model.close();
        EngineTest::TearDown();
    }

    // Every helper below writes into this committed store of the database opened in SetUp.
    MemoryStore& store() { return driver().databases["shelves"].committed; }

    // The KovObjectID field repeats anID, and KovVersion is 1 for each record the fixture writes.
    void book(unsigned long anID, const char* aTitle, int aYear) {
        store().objects[anID] = MemoryObject{
            "Book",
            {field("KovObjectID", anID), field("KovVersion", 1ul), field("Title", Kov::String(aTitle)),
             field("Year", aYear), field("Pages", 100ul)}};
    }
    void magazine(unsigned long anID, const char* aTitle, int aYear) {
        store().objects[anID] = MemoryObject{
            "Magazine",
            {field("KovObjectID", anID), field("KovVersion", 1ul), field("Title", Kov::String(aTitle)),
             field("Year", aYear), field("Issue", 7), field("Glossy", true)}};
    }
    void author(unsigned long anID, const char* aName) {
        store().objects[anID] = MemoryObject{
            "Author", {field("KovObjectID", anID), field("KovVersion", 1ul), field("Name", Kov::String(aName))}};
    }
    void shelf(unsigned long anID, const char* aLabel) {
        store().objects[anID] = MemoryObject{
            "Shelf", {field("KovObjectID", anID), field("KovVersion", 1ul), field("Label", Kov::String(aLabel))}};
    }
    // One stored link with both ends and their roles; link("Placement", 1, "Shelf", 10, "Items")
    // puts item 1 on shelf 10.
    void link(const char* anAssociation, unsigned long anItem, const char* anItemRole,
              unsigned long aPartner, const char* aPartnerRole) {
        store().links.push_back(MemoryLink{anAssociation, anItem, anItemRole, aPartner, aPartnerRole});
    }

    Library model;
};

TEST_F(SelectionTest, WithoutSortOrdersTheConcreteClassesComeOneAfterTheOther) {
    magazine(1, "M1", 2001);
    book(2, "B2", 2002);
    magazine(3, "M3", 2003);
    book(4, "B4", 2004);
    driver().recording = true;
    Kov::Selection items(model.getItemClass());
    // Without a sort order each class's cursor is drained in turn: Books 2 and 4, then Magazines 1
    // and 3, whatever the ids.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{2, 4, 1, 3}));
    EXPECT_EQ(driver().callsStartingWith({"defineSelection", "fetch"}),
              (Calls{"defineSelection(Item)", "fetch(Book)", "fetch(Magazine)"}));
}

TEST_F(SelectionTest, SortedCursorsAreMergedTiesGoingToTheEarlierClass) {
    book(1, "B1", 1);
    book(2, "B3", 3);
    magazine(3, "M2", 2);
    magazine(4, "M3", 3);
    struct Case {
        bool ascending;
        std::vector<unsigned long> expected;
    };
    // Years are B1 1, M2 2, B3 3, M3 3; ascending gives 1, 3, then the tie at 3 goes to the Book
    // (id 2) before the Magazine (id 4); descending puts that tie first, giving 2, 4, 3, 1.
    for (const Case& each : {Case{true, {1, 3, 2, 4}}, Case{false, {2, 4, 3, 1}}}) {
        Kov::Selection items(model.getItemClass());
        items.orderBy(items["Year"], each.ascending);
        EXPECT_EQ(ids(items), each.expected) << (each.ascending ? "ascending" : "descending");
    }
}

TEST_F(SelectionTest, TextsMergeInCaseSensitiveByteOrder) {
    book(1, "apple", 1);
    magazine(2, "Banana", 1);
    Kov::Selection items(model.getItemClass());
    items.orderBy(items["Title"], true);
    // 'B' sorts before 'a' in byte order, so the Magazine comes first although Book is the earlier
    // class.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{2, 1}));
}

TEST_F(SelectionTest, MergingOnABoolIsRefusedAndTheStepIsRepeated) {
    book(1, "B1", 1);
    magazine(2, "M2", 2);
    {
        // A single concrete class: the bool goes to the driver, no merge.
        Kov::Selection magazines(model.getMagazineClass());
        magazines.orderBy(magazines["Glossy"], true);
        EXPECT_EQ(ids(magazines), std::vector<unsigned long>{2});
    }
    Kov::Selection items(model.getItemClass());
    items.orderBy(items["Glossy"], true);
    // The merge across Book and Magazine, not the driver, refuses the bool; the failed next
    // delivers nothing, so the drain below still starts at id 1.
    Raised raised = expectThrown([&] { items.next(); }, "SORTFAIL");
    EXPECT_EQ(raised.context, "Selection::next");
    EXPECT_EQ(raised.message, "You can not sort on boolean attributes");
    // A handler that lets the merge go on: nothing is skipped, the bool
    // counts as equal and the earlier class comes first.
    RaisedLog log(true);
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{1, 2}));
    EXPECT_EQ(log.codes(), (std::vector<std::string>{"SORTFAIL"}));
}

TEST_F(SelectionTest, AnExhaustedSelectionAsksNothingAndKeepsItsLastValue) {
    book(1, "B1", 1);
    Kov::Selection books(model.getBookClass());
    ASSERT_TRUE(books.next());
    Kov::Instance* last = books.value();
    EXPECT_FALSE(books.next());
    driver().recording = true;
    EXPECT_FALSE(books.next());
    // Nothing is recorded: the exhausted selection reaches no driver call.
    EXPECT_EQ(driver().calls, Calls{});
    EXPECT_EQ(books.value(), last);
}

TEST_F(SelectionTest, AnAbstractClassWithoutSubclassesIsDefinedButNeverFetched) {
    Notes notes;
    notes.open(memoryDriverName, "reader", "secret", "notes", "");
    driver().recording = true;
    Kov::Selection ghosts(notes.getClass("Ghost"));
    EXPECT_FALSE(ghosts.next());
    // With nothing fetched, value() stays null.
    EXPECT_EQ(ghosts.value(), nullptr);
    EXPECT_EQ(driver().callsStartingWith({"defineSelection", "fetch"}), Calls{"defineSelection(Ghost)"});
    notes.close();
}

TEST_F(SelectionTest, TheConditionGoesToTheSnapshotAndOnlyTheLastWhereCounts) {
    book(1, "B1", 1990);
    book(2, "B2", 2010);
    Kov::Selection books(model.getBookClass());
    books.where(books["Year"] < 2000);
    books.where(books["Year"] > 2000);
    // The condition is still held before the first next; after the run it has been handed away, so
    // getCondition returns null.
    ASSERT_NE(books.getCondition(), nullptr);
    EXPECT_EQ(ids(books), std::vector<unsigned long>{2});
    EXPECT_EQ(books.getCondition(), nullptr);
}

TEST_F(SelectionTest, DeliveredObjectsAreTheCachedOnes) {
    book(1, "B1", 1);
    Kov::Selection first(model.getBookClass());
    ASSERT_TRUE(first.next());
    Kov::Pointer<Kov::Instance> held(first.value());
    // The selected object is the one the model's cache returns for id 1, and a second selection by
    // object id delivers that same pointer.
    EXPECT_EQ(model.get(1), held);
    Kov::Selection second(model.getBookClass());
    second.where(second["KovObjectID"] == 1ul);
    ASSERT_TRUE(second.next());
    EXPECT_EQ(second.value(), held);
}

TEST_F(SelectionTest, ObjectIdAndPartnerConditionsFindTheirObjects) {
    book(1, "B1", 1);
    magazine(2, "M2", 2);
    book(3, "B3", 3);
    shelf(10, "upper");
    shelf(11, "lower");
    link("Placement", 1, "Shelf", 10, "Items");
    link("Placement", 2, "Shelf", 10, "Items");
    link("Placement", 3, "Shelf", 11, "Items");

    Kov::Selection byId(model.getItemClass());
    byId.where(byId["KovObjectID"] == 10ul);
    // Id 10 belongs to a Shelf, and the item selection only looks at Book and Magazine, so nothing
    // is found.
    EXPECT_EQ(ids(byId), std::vector<unsigned long>{});
    Kov::Selection shelves(model.getShelfClass());
    shelves.where(shelves["KovObjectID"] == 10ul);
    ASSERT_TRUE(shelves.next());
    Kov::Pointer<Kov::Instance> upper(shelves.value());

    // The condition a lazy fetch of the shelf's items builds.
    Kov::Selection onUpper(model.getItemClass());
    onUpper.where(onUpper("Placement", "Shelf") == upper);
    // Items 1 and 2 are linked to shelf 10; item 3, on shelf 11, is what the != condition below
    // leaves.
    EXPECT_EQ(ids(onUpper), (std::vector<unsigned long>{1, 2}));
    Kov::Selection elsewhere(model.getItemClass());
    elsewhere.where(elsewhere("Placement", "Shelf") != upper);
    EXPECT_EQ(ids(elsewhere), std::vector<unsigned long>{3});
}

TEST_F(SelectionTest, AnInnerSelectionPicksThePartners) {
    book(1, "B1", 1);
    book(2, "B2", 2);
    magazine(3, "M3", 3);
    author(20, "Ann");
    author(21, "Bob");
    link("Authorship", 1, "Authors", 20, "Items");
    link("Authorship", 2, "Authors", 21, "Items");
    link("Authorship", 3, "Authors", 20, "Items");

    Kov::Selection items(model.getItemClass());
    {
        Kov::Selection byAnn(model.getAuthorClass());
        byAnn.where(byAnn["Name"] == "Ann");
        byAnn.orderBy(byAnn["Name"], true);
        items.where(items("Authorship") == byAnn);
        // The inner selection gave its condition away and goes first.
        EXPECT_EQ(byAnn.getCondition(), nullptr);
    }
    // Ann is author 20, linked to items 1 and 3; they come Book first, then Magazine, by class
    // order.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{1, 3}));
}

TEST_F(SelectionTest, AnInnerSnapshotIsIndependentOfItsSelection) {
    std::unique_ptr<Kov::Condition> copy;
    {
        std::unique_ptr<Kov::Selection> inner(new Kov::Selection(model.getAuthorClass()));
        inner->where((*inner)["Name"].like(Kov::String("A%")));
        inner->orderBy((*inner)["Name"], false);
        Kov::Selection outer(model.getItemClass());
        Kov::ManyAssociatedCondition byInner = outer("Authorship") == *inner;
        // The inner selection is destroyed before the condition is copied; the copy and the
        // snapshot must not depend on it.
        inner.reset();
        copy.reset(byInner.getNew());
        Kov::AssociatedClass* snapshot = byInner.getAssociated();
        Kov::PtrList<Kov::SortOrder> orders = snapshot->getSortOrders();
        ASSERT_EQ(orders.size(), 1);
        EXPECT_EQ(orders.at(0)->getAttribute().getName(), "Name");
        EXPECT_FALSE(orders.at(0)->isAscending());
    }
    RecordingTranslator translator;
    EXPECT_EQ(translator.record(*copy), "many Authors 0 a0[String Name 6 A%]");
    // Nested inner selections each get their own alias.
    Kov::Selection outer(model.getItemClass());
    Kov::Selection shelves(model.getShelfClass());
    Kov::Selection authors(model.getAuthorClass());
    authors.where(authors["Name"] == "Ann");
    shelves.where(shelves["Label"] == "top");
    EXPECT_EQ(translator.record(outer("Authorship") == authors || outer("Placement") == shelves),
              "or(many Authors 0 a1[String Name 0 Ann], many Shelf 0 a2[String Label 0 top])");
}

TEST_F(SelectionTest, RolesAreChosenByTheEngineUnlessTheAssociationIsRecursive) {
    Kov::Selection items(model.getItemClass());
    // Selecting items, the engine picks the far end of Authorship, "Authors"; from authors it
    // picks "Items".
    EXPECT_EQ(items("Authorship").getRole(), "Authors");
    Kov::Selection authors(model.getAuthorClass());
    EXPECT_EQ(authors("Authorship").getRole(), "Items");
    EXPECT_EQ(authors("Authorship").getAssociation(), model.getAssociation("Authorship"));

    Raised unknown = expectThrown([&] { authors("Nowhere"); }, "SELFAIL");
    EXPECT_EQ(unknown.context, "Selection::operator()");
    EXPECT_EQ(unknown.message, "The model Library has no association named Nowhere");
    expectThrown([&] { authors("Nowhere", "Items"); }, "SELFAIL");

    Notes notes;
    notes.open(memoryDriverName, "reader", "secret", "notes", "");
    Kov::Selection replies(notes.getClass("Note"));
    // Both ends of Reply are on Note, so the engine cannot choose and raises SELFAIL until the
    // role is given.
    Raised recursive = expectThrown([&] { replies("Reply"); }, "SELFAIL");
    EXPECT_EQ(recursive.message, "Please specify Role in recursive association condition");
    EXPECT_EQ(replies("Reply", "Parent").getRole(), "Parent");
    notes.close();
}


TEST_F(SelectionTest, ASubclassStandsAtItsAncestorsEndOfAnAssociation) {
    book(1, "B1", 1);
    book(2, "B2", 2);
    magazine(3, "M3", 3);
    shelf(10, "upper");
    link("Placement", 1, "Shelf", 10, "Items");
    link("Placement", 3, "Shelf", 10, "Items");
    Kov::Selection shelves(model.getShelfClass());
    ASSERT_TRUE(shelves.next());
    Kov::Pointer<Kov::Instance> upper(shelves.value());

    Kov::Selection books(model.getBookClass());
    EXPECT_EQ(books("Authorship").getRole(), "Authors");
    EXPECT_EQ(books("Placement").getRole(), "Shelf");
    // Book is not named in Placement's ends, yet stands at its ancestor Item's end; magazine 3 is
    // on the shelf too but outside a Book selection, leaving only 1.
    books.where(books("Placement") == upper);
    EXPECT_EQ(ids(books), std::vector<unsigned long>{1});
}

TEST_F(SelectionTest, RoleLookupsThatCannotBeAnsweredRaiseSelfail) {
    Kov::Selection authors(model.getAuthorClass());
    Kov::Selection shelves(model.getShelfClass());
    struct Case {
        std::function<void()> lookUp;
        const char* message;
    };
    // Each case fails a different check: an unknown association, an unknown role, and a class that
    // is in neither end.
    const Case cases[] = {
        {[&] { authors("Nowhere", "Items"); }, "The model Library has no association named Nowhere"},
        {[&] { authors("Authorship", "Writers"); },
         "The association Authorship has no role named Writers"},
        {[&] { shelves("Authorship"); }, "The class Shelf takes no part in the association Authorship"},
    };
    for (const Case& each : cases) {
        Raised raised = expectThrown(each.lookUp, "SELFAIL");
        EXPECT_EQ(raised.context, "Selection::operator()");
        EXPECT_EQ(raised.message, each.message);
    }
    // A handler that returns gets a role without an association, not a crash.
    RaisedLog log(true);
    // With a handler that returns, the lookup yields a role whose association is null.
    EXPECT_EQ(authors("Nowhere").getAssociation(), nullptr);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"SELFAIL"});
}

TEST_F(SelectionTest, TheDefinitionIsDeletedFirstAndEmptyCursorsAtOnce) {
    magazine(2, "M2", 2);
    magazine(3, "M3", 3);
    driver().recording = true;
    {
        Kov::Selection items(model.getItemClass());
        // Book has no records, so its cursor is fetched, found empty and deleted at once before
        // Magazine's opens; only one next(Magazine) runs, as the loop stops at id 2.
        ASSERT_TRUE(items.next());
    }
    // The definition reads its snapshot while it is deleted (the sanitizer
    // would catch a snapshot deleted before it); the cursors go last.
    EXPECT_EQ(driver().callsStartingWith({"fetch", "next", "delete"}),
              (Calls{"fetch(Book)", "next(Book)", "deleteCursor(Book)", "fetch(Magazine)",
                     "next(Magazine)", "deleteDefinition(Item)", "deleteCursor(Magazine)"}));
}

TEST_F(SelectionTest, AFirstNextThatFailedOpensEveryCursorAgain) {
    book(1, "B1", 1);
    magazine(2, "M2", 2);
    book(3, "B3", 3);
    // The failure is set on "fetch" with a skip of 1, so the first next raises MEMFAIL before
    // every cursor is open.
    MemoryFailure failure;
    failure.skip = 1;
    failure.mode = MemoryFailure::RaiseError;
    driver().failOn("fetch", failure);
    driver().recording = true;
    Kov::Selection items(model.getItemClass());
    items.orderBy(items["Year"], true);
    expectThrown([&] { items.next(); }, "MEMFAIL");
    // The drain opens every cursor again and delivers all three in year order, while the
    // definition made for the first try is reused: only one defineSelection is recorded.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{1, 2, 3}));
    EXPECT_EQ(driver().callsStartingWith({"define"}), Calls{"defineSelection(Item)"});
}

TEST_F(SelectionTest, AMergeStepInterruptedBySortfailIsRepeatedNotSkipped) {
    book(1, "B1", 3);
    book(3, "B3", 5);
    magazine(2, "M2", 1);
    magazine(4, "M4", 4);
    Kov::Selection items(model.getItemClass());
    // Years are mag 2 at 1, book 1 at 3, mag 4 at 4, book 3 at 5; the bool second order makes
    // every merge step raise SORTFAIL.
    items.orderBy(items["Year"], true);
    items.orderBy(items["Glossy"], true);
    {
        RaisedLog log(true);
        ASSERT_TRUE(items.next());
        EXPECT_EQ(items.value()->getObjectID(), 2ul);
    }
    // The second step moved the magazines' cursor before the bool stopped
    // it; the selection keeps its last instance and repeats the step.
    expectThrown([&] { items.next(); }, "SORTFAIL");
    EXPECT_EQ(items.value()->getObjectID(), 2ul);
    RaisedLog log(true);
    // After 2 the year order gives 1, 4, 3; the interrupted step is repeated, not skipped, so 4 is
    // not lost.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{1, 4, 3}));
    // The bool is skipped, the year still decides; one failure per merge.
    EXPECT_EQ(log.codes(), (std::vector<std::string>{"SORTFAIL", "SORTFAIL"}));
}

TEST_F(SelectionTest, LaterSortOrdersDecideTiesBeforeTheClassOrder) {
    book(1, "b", 7);
    magazine(2, "a", 7);
    book(3, "c", 9);
    Kov::Selection items(model.getItemClass());
    items.orderBy(items["Year"], false);
    items.orderBy(items["Title"], true);
    // Book 3 (year 9) leads; at year 7 the Title order decides, "a" before "b", so Magazine 2
    // precedes Book 1 despite class order.
    EXPECT_EQ(ids(items), (std::vector<unsigned long>{3, 2, 1}));
}

// Fixture over the Readings model, opened on the "readings" database.
class ReadingSelectionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        model.open(memoryDriverName, "reader", "secret", "readings", "");
    }
    void TearDown() override {
        model.close();
        EngineTest::TearDown();
    }

    // A reading whose attributes are all zero but for one.
    void reading(const char* aClass, unsigned long anID, const MemoryField& aValue) {
        // Every attribute starts at zero, and the Timestamp at 2000-01-01 00:00:00.
        MemoryObject object{aClass,
                            {field("KovObjectID", anID), field("KovVersion", 1ul),
                             field("Count", 0ul), field("Offset", 0l), field("Small", 0u),
                             field("Level", 0.0), field("Ratio", 0.0f),
                             field("Taken", Kov::Timestamp(2000, 1, 1, 0, 0, 0))}};
        // Only the field whose name matches aValue's is replaced; a name matching none leaves the
        // record all zero.
        for (MemoryField& each : object.fields) {
            if (each.name == aValue.name) each.value = aValue.value;
        }
        driver().databases["readings"].committed.objects[anID] = object;
    }

    Readings model;
};

TEST_F(ReadingSelectionTest, EverySortableTypeMergesInItsOwnOrder) {
    // The probe (the earlier class) holds the value that sorts after the
    // gauge's, so only a correct comparison puts the gauge first.
    struct Case {
        MemoryField probe;
        MemoryField gauge;
    };
    const Case cases[] = {
        {field("Count", 18446744073709551615ul), field("Count", 5ul)},
        {field("Offset", 3l), field("Offset", -5l)},
        {field("Small", 4000000000u), field("Small", 7u)},
        {field("Level", 2.25), field("Level", -0.5)},
        {field("Ratio", 1.5f), field("Ratio", -1.5f)},
        {field("Taken", Kov::Timestamp(2020, 3, 1, 0, 0, 0)),
         field("Taken", Kov::Timestamp(2019, 12, 31, 23, 59, 59))},
    };
    for (const Case& each : cases) {
        // Every case writes ids 1 and 2 again, and the zero attributes cannot reorder the pair.
        reading("Probe", 1, each.probe);
        reading("Gauge", 2, each.gauge);
        for (bool ascending : {true, false}) {
            Kov::Selection readings(model.getClass("Reading"));
            readings.orderBy(readings[each.probe.name.c_str()], ascending);
            // Ascending puts the gauge's smaller value first, 2 then 1; descending puts the probe
            // first.
            std::vector<unsigned long> expected = ascending ? std::vector<unsigned long>{2, 1}
                                                            : std::vector<unsigned long>{1, 2};
            EXPECT_EQ(ids(readings), expected)
                << each.probe.name << (ascending ? " ascending" : " descending");
        }
    }
}

}  // namespace

namespace {

TEST_F(ReadingSelectionTest, ANaNSortsBeforeEveryNumberWhicheverClassHoldsIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double probe;  // object 1, the earlier class
        double gauge;  // object 2
        std::vector<unsigned long> ascending;
        std::vector<unsigned long> descending;
    };
    // A NaN sorts below every number in both classes; two NaNs tie, so Probe's object 1 comes
    // first in both directions.
    const Case cases[] = {
        {nan, 1.0, {1, 2}, {2, 1}},
        {1.0, nan, {2, 1}, {1, 2}},
        // Two NaNs are equal: the earlier class comes first either way.
        {nan, nan, {1, 2}, {1, 2}},
    };
    for (const Case& each : cases) {
        reading("Probe", 1, field("Level", each.probe));
        reading("Gauge", 2, field("Level", each.gauge));
        for (bool ascending : {true, false}) {
            Kov::Selection readings(model.getClass("Reading"));
            readings.orderBy(readings["Level"], ascending);
            EXPECT_EQ(ids(readings), ascending ? each.ascending : each.descending)
                << each.probe << " / " << each.gauge << (ascending ? " ascending" : " descending");
        }
    }
}

TEST_F(SelectionTest, ASelectionDoesNotMoveItsCursorsAfterTheModelClosed) {
    book(1, "B1", 2001);
    magazine(2, "M2", 2002);
    Kov::Selection items(model.getItemClass());
    ASSERT_TRUE(items.next());
    // Closing the model hands its driver's cursors away while the selection still holds them.
    model.close();
    try {
        items.next();
        FAIL() << "next() after close must raise";
    } catch (const Kov::Exception& e) {
        // The selection raises NOTOPEN from Selection::next rather than reaching the closed
        // driver.
        EXPECT_STREQ(e.getCode(), "NOTOPEN");
        EXPECT_STREQ(e.getContext(), "Selection::next");
    }
    // Reopening does not revive cursors of the driver the close handed away.
    model.open(memoryDriverName, "reader", "secret", "shelves", "");
    // The selection still refers to cursors from before the close, so next keeps raising after the
    // model is reopened.
    EXPECT_THROW(items.next(), Kov::Exception);
}

}  // namespace
