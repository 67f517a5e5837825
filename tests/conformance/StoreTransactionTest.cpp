// Transactions in every store: a rollback leaves the store as it was and
// never hands its ids out again, undo and redo give back exactly what the
// store held before and after, and two models on one store meet as the
// store's versions say: a refresh reads what the other one committed, and
// (in the stores that check versions) a change or lock from a stale copy
// is refused.
#include "StoreTest.h"

#include <db/Listener.h>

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
    if (backend().marksGoneObjectsRemoved) {
        EXPECT_TRUE(mine->isRemoved());
    }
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
