// Removals in every store: a cascading association takes the partners
// along, a restricting one refuses the removal and the commit changes
// nothing, and a removed object is gone for a model opened afresh.
#include "StoreTest.h"

namespace conformance {
namespace {

// Adds nothing to StoreTest; the cases use its open, fill, fillStore, myHeld and readBack, so each
// case works on the store its fixture provides.
class StoreRemovalTest : public StoreTest {};

TEST_P(StoreRemovalTest, RemovingAShelfCascadesToItsItems) {
    Library library;
    open(library);
    fill(library);
    library.startTransaction();
    // Casts are needed because myHeld keeps untyped pointers; the first two are the books that the
    // removal at myHeld[6] must take along.
    Pointer<Book> dune = (Book*)myHeld[0].getInstance();
    Pointer<RareBook> folio = (RareBook*)myHeld[1].getInstance();
    // Free the books of their restricting loans first.
    dune->setborrower(nullptr);
    folio->setborrower(nullptr);
    // By the expected text below, this removal leaves no shelf, no Dune and no Folio, so the
    // cascade reaches both books.
    myHeld[6]->remove();
    library.commit();
    EXPECT_TRUE(dune->isRemoved());
    EXPECT_TRUE(folio->isRemoved());
    // Every held pointer is dropped before the model closes, so none of them outlives it.
    myHeld.clear();
    dune = nullptr;
    folio = nullptr;
    library.close();

    // Plain survives with shelf=-, and Frank keeps no works because both of his books went with
    // the cascade.
    EXPECT_EQ(readBack(),
              "Book 3 Title=Plain Code=0 borrower=- shelf=- authors=[] Pages=0 Copies=0 "
              "Serial=0 Price=0 Weight=0 Available=0 Published=0/0 Notes= Cover=\n"
              "Member 4 Name=Ann loans=[] mentor=- mentees=[5]\n"
              "Member 5 Name=Bob loans=[] mentor=4 mentees=[]\n"
              "Author 6 Name=Frank works=[]\n");
}

TEST_P(StoreRemovalTest, ARestrictedRemovalFailsTheCommitAndChangesNothing) {
    // The store is written directly, and its text is kept so the failed commit can be checked to
    // have changed nothing.
    fillStore();
    const std::string before = readBack();

    Library library;
    open(library);
    Pointer<Member> bob = (Member*)library.getInstance(5, library.getMemberClass());
    ASSERT_TRUE(bob != nullptr);
    library.startTransaction();
    // Bob still has loans, and those restrict his removal, so the commit must refuse it.
    bob->remove();
    try {
        library.commit();
        FAIL() << "the removal of a member with loans was committed";
    } catch (const Kov::Exception& e) {
        EXPECT_STREQ(e.getCode(), "COMFAIL");
        EXPECT_EQ(e.getMessage(),
                  driverText("There are still associated objects stored, that restrict the "
                             "removal of this object. The transaction will be aborted"));
    }
    // The refused commit leaves the in-memory object unremoved as well.
    EXPECT_FALSE(bob->isRemoved());
    bob = nullptr;
    library.close();
    EXPECT_EQ(readBack(), before);
}

TEST_P(StoreRemovalTest, AnObjectWithoutPartnersIsRemovedForGood) {
    Library library;
    open(library);
    fill(library);
    // Plain is object 3 and has no partners, so removing it neither cascades nor is restricted.
    Pointer<Book> plain = (Book*)myHeld[2].getInstance();
    myHeld.clear();
    library.startTransaction();
    plain->remove();
    library.commit();
    EXPECT_TRUE(plain->isRemoved());
    plain = nullptr;
    library.close();

    Library fresh;
    open(fresh);
    // A new model has to ask the store. Id 3 must be gone, while id 1 (Dune) must still be found
    // through the abstract Item class.
    EXPECT_EQ(fresh.getInstance(3, fresh.getItemClass()), nullptr);
    EXPECT_NE(fresh.getInstance(1, fresh.getItemClass()), nullptr);
    fresh.close();
}

KOV_ON_EVERY_STORE(StoreRemovalTest);

}  // namespace
}  // namespace conformance
