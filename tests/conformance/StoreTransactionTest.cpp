// Transactions in every store: a rollback leaves the store as it was and
// never hands its ids out again, undo and redo give back exactly what the
// store held before and after, and two models on one store meet as the
// store's versions say: a refresh reads what the other one committed, and
// (in the stores that check versions) a change or lock from a stale copy
// is refused.
#include "StoreTest.h"

#include <db/Listener.h>

#include <functional>

namespace conformance {
namespace {

// Counts the events a class's listeners hear.
class EventCount : public Listener {
public:
    void instanceChanged(const InstanceEvent&) override { ++changed; }
    void instanceRemoved(const InstanceEvent&) override { ++removed; }
    int changed = 0;
    int removed = 0;
};

class StoreTransactionTest : public StoreTest {};

TEST_P(StoreTransactionTest, ARolledBackTransactionLeavesTheStoreAsItWas) {
    Library library;
    open(library);
    fill(library);
    const std::string before = readBack();
    library.startTransaction();
    ((Book*)myHeld[0].getInstance())->setTitle("Dune, changed");
    ((Member*)myHeld[4].getInstance())->addloans((Book*)myHeld[2].getInstance());
    myHeld[5]->remove();
    make<Tag>(library.getTagClass());
    library.rollback();
    // The id of the rolled back tag is not handed out again.
    library.startTransaction();
    Tag* next = make<Tag>(library.getTagClass());
    EXPECT_EQ(next->getObjectID(), 9u);
    library.rollback();
    EXPECT_EQ(((Book*)myHeld[0].getInstance())->getTitle(), String("Dune"));
    myHeld.clear();
    library.close();
    EXPECT_EQ(readBack(), before);
}

// A transaction that changes, moves, unlinks, removes and adds is undone and
// redone with the objects collected in between: each time a model opened
// afresh reads back exactly what the store held before the transaction, or
// after it, and so does the undoing model itself.
TEST_P(StoreTransactionTest, UndoAndRedoGiveBackWhatTheStoreHeldBeforeAndAfter) {
    Library library;
    open(library);
    fill(library);
    Book* dune = (Book*)myHeld[0].getInstance();
    Book* folio = (Book*)myHeld[1].getInstance();
    Book* plain = (Book*)myHeld[2].getInstance();
    Member* ann = (Member*)myHeld[3].getInstance();
    Shelf* shelf = (Shelf*)myHeld[6].getInstance();
    const std::string before = readBack();
    library.startTransaction();
    dune->setTitle("Dune Messiah");
    dune->setPrice(12.25);
    // From Bob to Ann: undo must give the loan back to Bob.
    dune->setborrower(ann);
    plain->setshelf(shelf);
    folio->setborrower(nullptr);
    folio->remove();
    Tag* tag = make<Tag>(library.getTagClass());
    tag->setName("new");
    library.commit();
    const std::string after = readBack();
    ASSERT_NE(after, before);

    myHeld.clear();
    library.garbageCollect();
    library.undo();
    EXPECT_EQ(readBack(), before);
    EXPECT_EQ(comparable(kovtest::dumpLibrary(library)), before);
    library.garbageCollect();
    library.redo();
    EXPECT_EQ(readBack(), after);
    EXPECT_EQ(comparable(kovtest::dumpLibrary(library)), after);
    library.close();
}

// A store whose next object id went back below the ids it holds (its
// header put back from an older copy) hands a new object the id of a
// stored one, of the new object's class or of another.  The commit is
// refused, naming the object the store keeps, with the same text in
// every store, and the refused object then stands for nothing stored: it has
// no id; the lookups, selections and lazy fetches of that id give the
// stored object, none refused as damage; and a change of the refused
// object writes nothing.
TEST_P(StoreTransactionTest, ARefusedNewObjectLeavesItsIDToTheStoredObject) {
    if (backend().lowerNextObjectID == nullptr) {
        GTEST_SKIP() << backend().name << ": the suite cannot set its next id back";
    }
    fillStore();
    const std::string before = readBack();
    const struct {
        const char* label;
        // The stored object's id, which the new Member is handed.
        unsigned long id;
        Class* (Library::*storedClass)() const;
        // Dune's one-member whose partner is that stored object.
        std::function<Instance*(Book*)> partnerOfDune;
    } cases[] = {
        {"a Member handed the id of a stored Member", 5, &Library::getMemberClass,
         [](Book* aDune) { return aDune->getborrower(); }},
        {"a Member handed the id of a stored Shelf", 7, &Library::getShelfClass,
         [](Book* aDune) { return aDune->getshelf(); }},
    };
    const auto refusal = [&](unsigned long anID, const char* aHolder) {
        const std::string id = std::to_string(anID);
        return std::string(backend().messagePrefix) + "the object id " + id +
               " of a new Member is taken: the store holds a " + aHolder + " " + id +
               " already, which is kept; the transaction will be aborted";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        backend().lowerNextObjectID(myDatabase, c.id);
        Library library;
        open(library);
        Class* storedClass = (library.*c.storedClass)();
        library.startTransaction();
        Pointer<Member> refused = make<Member>(library.getMemberClass());
        refused->setName("Refused");
        ASSERT_EQ(refused->getObjectID(), c.id);
        try {
            library.commit();
            ADD_FAILURE() << "the commit went through";
        } catch (const Kov::Exception& failure) {
            EXPECT_EQ(std::string(failure.getMessage()),
                      refusal(c.id, static_cast<const char*>(storedClass->getName())));
        }

        EXPECT_EQ(refused->getObjectID(), 0u);
        EXPECT_TRUE(refused->isRemoved());
        EXPECT_EQ(library.get(c.id), nullptr);
        Instance* stored = nullptr;
        try {
            Selection all(storedClass);
            while (all.next()) {
                if (all.value()->getObjectID() == c.id) stored = all.value();
            }
        } catch (const Kov::Exception& e) {
            ADD_FAILURE() << "the selection of " << storedClass->getName() << " raised "
                          << e.what();
        }
        ASSERT_NE(stored, nullptr);
        EXPECT_NE(stored, refused.getInstance());
        EXPECT_EQ(library.getInstance(c.id, storedClass), stored);
        library.garbageCollect();
        Pointer<Book> dune = (Book*)library.getInstance(1, library.getBookClass());
        ASSERT_TRUE(dune != nullptr);
        try {
            Instance* partner = c.partnerOfDune(dune);
            ASSERT_NE(partner, nullptr);
            EXPECT_NE(partner, refused.getInstance());
            EXPECT_EQ(partner->getObjectID(), c.id);
            EXPECT_EQ(partner->getClass(), storedClass);
        } catch (const Kov::Exception& e) {
            ADD_FAILURE() << "Dune's partner raised " << e.what();
        }

        // Changed through the pointer the application kept, it has nothing
        // to write over.
        library.startTransaction();
        refused->setName("Refused again");
        EXPECT_NO_THROW(library.commit());
        refused = nullptr;
        dune = nullptr;
        library.close();
        EXPECT_EQ(readBack(), before);
    }
}

TEST_P(StoreTransactionTest, ARefreshReadsWhatAnotherModelCommitted) {
    Library first;
    open(first);
    fill(first);
    Pointer<Book> mine = (Book*)myHeld[2].getInstance();
    myHeld.clear();
    EventCount events;
    first.getBookClass()->addListener(&events);

    Library second;
    open(second);
    Pointer<Book> theirs = (Book*)second.getInstance(3, second.getBookClass());
    ASSERT_TRUE(theirs != nullptr);
    second.startTransaction();
    theirs->setTitle("Plain, revised");
    second.commit();
    theirs = nullptr;
    second.close();

    mine->refresh();
    EXPECT_EQ(mine->getTitle(), String("Plain, revised"));
    EXPECT_EQ(mine->getVersion(), 1u);
    EXPECT_EQ(events.removed, 0);
    const int told = events.changed;
    EXPECT_EQ(told, 1) << "the listeners hear of the change";
    // Unchanged in the store since: nothing to tell.
    mine->refresh();
    EXPECT_EQ(mine->getTitle(), String("Plain, revised"));
    EXPECT_EQ(events.changed, told);
    EXPECT_EQ(events.removed, 0);
    first.getBookClass()->removeListener(&events);
    mine = nullptr;
    first.close();
}

TEST_P(StoreTransactionTest, ARefreshOfAnObjectAnotherModelRemovedTellsOfTheRemoval) {
    Library first;
    open(first);
    fill(first);
    Pointer<Book> mine = (Book*)myHeld[2].getInstance();
    myHeld.clear();
    EventCount events;
    first.getBookClass()->addListener(&events);

    Library second;
    open(second);
    Pointer<Book> theirs = (Book*)second.getInstance(3, second.getBookClass());
    ASSERT_TRUE(theirs != nullptr);
    second.startTransaction();
    theirs->remove();
    second.commit();
    theirs = nullptr;
    second.close();

    EXPECT_NO_THROW(mine->refresh());
    EXPECT_EQ(events.removed, 1);
    EXPECT_EQ(events.changed, 0);
    EXPECT_TRUE(mine->isRemoved());
    first.getBookClass()->removeListener(&events);
    mine = nullptr;
    first.close();
}

TEST_P(StoreTransactionTest, AChangeFromAStaleCopyIsRefusedAndTheOtherModelsChangeStays) {
    if (!backend().refusesStaleChanges) GTEST_SKIP() << backend().name << " refuses no stale change";
    Library first;
    open(first);
    fill(first);
    Pointer<Book> mine = (Book*)myHeld[0].getInstance();
    myHeld.clear();

    Library second;
    open(second);
    Pointer<Book> theirs = (Book*)second.getInstance(1, second.getBookClass());
    ASSERT_TRUE(theirs != nullptr);
    second.startTransaction();
    theirs->setTitle("Theirs");
    second.commit();
    theirs = nullptr;
    second.close();

    first.startTransaction();
    mine->setTitle("Mine");
    try {
        first.commit();
        ADD_FAILURE() << "a change from a stale copy was committed";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
        EXPECT_STREQ(e.getMessage(), backend().staleChangeMessage);
    }
    mine = nullptr;
    first.close();
    EXPECT_NE(readBack().find("Book 1 Title=Theirs "), std::string::npos) << readBack();
}

TEST_P(StoreTransactionTest, ALockHoldsOnlyWhileTheStoredVersionIsTheCopysOwn) {
    if (!backend().refusesStaleLocks) GTEST_SKIP() << backend().name << " refuses no stale lock";
    Library first;
    open(first);
    fill(first);
    Pointer<Book> mine = (Book*)myHeld[0].getInstance();
    myHeld.clear();
    first.startTransaction();
    EXPECT_NO_THROW(mine->lock());
    first.commit();

    Library second;
    open(second);
    Pointer<Book> theirs = (Book*)second.getInstance(1, second.getBookClass());
    ASSERT_TRUE(theirs != nullptr);
    second.startTransaction();
    theirs->setPages(1);
    second.commit();
    theirs = nullptr;
    second.close();

    first.startTransaction();
    try {
        mine->lock();
        ADD_FAILURE() << "a stale copy was locked";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "LOCKFAIL");
    }
    EXPECT_FALSE(first.transactionStarted());
    mine = nullptr;
    first.close();
}

KOV_ON_EVERY_STORE(StoreTransactionTest);

}  // namespace
}  // namespace conformance
