// Two programs on one store, in every store: the store referees every link
// and removal at commit against what it holds then, not against what the
// committing program read.  The first program reads its objects (and what
// they link to) and makes its change; another program then commits a
// change of the same objects; the first program's commit is refused
// (COMFAIL) naming the association, and the store keeps what the other
// program committed, whole.
#include "StoreTest.h"

#include <filesystem>
#include <functional>
#include <string>

namespace conformance {
namespace {

// The library's objects the cases use, found by name; Zed is an author of
// nothing, B-2 an empty shelf.
struct Shelving {
    Library* library;
    Pointer<Book> dune;
    Pointer<Book> plain;
    Pointer<Member> ann;
    Pointer<Author> frank;
    Pointer<Author> zed;
    Pointer<Shelf> a1;
    Pointer<Shelf> b2;
};

Shelving shelving(Library& aLibrary) {
    return Shelving{&aLibrary,
                    findNamed<Book>(aLibrary.getBookClass(), "Title", "Dune"),
                    findNamed<Book>(aLibrary.getBookClass(), "Title", "Plain"),
                    findNamed<Member>(aLibrary.getMemberClass(), "Name", "Ann"),
                    findNamed<Author>(aLibrary.getAuthorClass(), "Name", "Frank"),
                    findNamed<Author>(aLibrary.getAuthorClass(), "Name", "Zed"),
                    findNamed<Shelf>(aLibrary.getShelfClass(), "Label", "A-1"),
                    findNamed<Shelf>(aLibrary.getShelfClass(), "Label", "B-2")};
}

class StoreRefereeTest : public StoreTest {
protected:
    // A store of its own for each case: the library, an empty shelf B-2 and
    // an author Zed of nothing.
    void newShelving(int aCase) {
        const std::string directory = myDirectory.path() + "/case" + std::to_string(aCase);
        std::filesystem::create_directories(directory);
        myDatabase = backend().newStore(directory);
        fillStore();
        Library library;
        open(library);
        library.startTransaction();
        make<Shelf>(library.getShelfClass())->setLabel("B-2");
        make<Author>(library.getAuthorClass())->setName("Zed");
        library.commit();
        library.close();
    }
};

const char* const theRestrictedText =
    "There are still associated objects stored, that restrict the removal of this object. The "
    "transaction will be aborted";

TEST_P(StoreRefereeTest, AChangeMadeFromWhatAnotherProgramChangedSinceIsRefusedWhole) {
    const struct {
        const char* what;
        std::function<void(Shelving&)> mine;
        std::function<void(Shelving&)> theirs;
        // What the refusal names (the association), or the whole text
        // after the store's prefix.
        const char* named;
        bool whole;
    } cases[] = {
        {"a book is put on a shelf another program removed",
         [](Shelving& s) { s.plain->setshelf(s.b2); }, [](Shelving& s) { s.b2->remove(); },
         "Holds", false},
        {"an author another program removed is given a book",
         [](Shelving& s) { s.zed->addworks(s.plain); }, [](Shelving& s) { s.zed->remove(); },
         "Writes", false},
        {"a book another program put on a shelf is put on another",
         [](Shelving& s) { s.plain->setshelf(s.a1); },
         [](Shelving& s) { s.plain->setshelf(s.b2); }, "Holds", false},
        {"an author is given a book another program gave it",
         [](Shelving& s) { s.frank->addworks(s.plain); },
         [](Shelving& s) { s.frank->addworks(s.plain); }, "Writes", false},
        {"an author lets go of a book another program took from it",
         [](Shelving& s) { s.frank->removeworks(s.dune); },
         [](Shelving& s) { s.frank->removeworks(s.dune); }, "Writes", false},
        {"a shelf another program put a book on is removed with what it holds",
         [](Shelving& s) { s.b2->remove(); }, [](Shelving& s) { s.plain->setshelf(s.b2); },
         "Holds", false},
        {"an author another program gave a book is removed", [](Shelving& s) { s.zed->remove(); },
         [](Shelving& s) { s.zed->addworks(s.plain); }, "Writes", false},
        {"a member another program lent a book is removed", [](Shelving& s) { s.ann->remove(); },
         [](Shelving& s) { s.plain->setborrower(s.ann); }, theRestrictedText, true},
    };
    int number = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        newShelving(++number);
        Library library;
        open(library);
        Shelving mine = shelving(library);
        library.startTransaction();
        each.mine(mine);
        changeStored(&shelving, each.theirs);
        const std::string stored = readBack();
        try {
            library.commit();
            ADD_FAILURE() << "committed";
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL");
            const std::string message = text(e.getMessage());
            if (each.whole) {
                EXPECT_EQ(message, driverText(each.named));
            } else {
                EXPECT_EQ(message.rfind(backend().messagePrefix, 0), 0u) << message;
                EXPECT_NE(message.find(each.named), std::string::npos) << message;
            }
        }
        mine = Shelving{};
        library.close();
        EXPECT_EQ(readBack(), stored);
    }
}

// The engine queues each of two additions of one link; the second finds the
// link as the first left it, and the store holds it once.
TEST_P(StoreRefereeTest, ALinkMadeTwiceInOneCommitIsStoredOnce) {
    newShelving(1);
    Library library;
    open(library);
    Shelving mine = shelving(library);
    library.startTransaction();
    for (int twice = 0; twice < 2; ++twice) {
        mine.zed->addworks(mine.plain);
        mine.b2->additems(mine.plain);
    }
    library.commit();
    mine = Shelving{};
    library.close();
    const std::string stored = readBack();
    for (const char* expected :
         {"Book 3 Title=Plain Code=0 borrower=- shelf=8 authors=[9] ", "Author 9 Name=Zed works=[3]\n",
          "Shelf 8 Label=B-2 items=[3]\n"}) {
        EXPECT_NE(stored.find(expected), std::string::npos) << expected << "\n" << stored;
    }
}

// The store holds the links the commit reports, also of an object the
// program read again in the transaction after it linked the object and
// before it changed a value of it, whose copy may then name other partners
// than the links say; a later change of that object's values leaves its
// links as they are.
TEST_P(StoreRefereeTest, TheLinksACommitReportsAreStoredWhenItsObjectWasReadAgainMeanwhile) {
    newShelving(1);
    Library library;
    open(library);
    Shelving mine = shelving(library);
    struct Reported : Listener {
        void associationAdded(const AssociationEvent&) override { ++added; }
        int added = 0;
    } reported;
    library.getAssociation("Holds")->addListener(&reported);
    library.startTransaction();
    mine.plain->setshelf(mine.b2);
    mine.plain->refresh();
    mine.plain->setTitle("Plain again");
    library.commit();
    library.getAssociation("Holds")->removeListener(&reported);
    ASSERT_EQ(reported.added, 1);
    library.startTransaction();
    mine.plain->setTitle("Plainer");
    library.commit();
    mine = Shelving{};
    library.close();
    const std::string stored = readBack();
    EXPECT_NE(stored.find("Book 3 Title=Plainer Code=0 borrower=- shelf=8 "), std::string::npos)
        << stored;
    EXPECT_NE(stored.find("Shelf 8 Label=B-2 items=[3]\n"), std::string::npos) << stored;
}

KOV_ON_EVERY_STORE(StoreRefereeTest);

}  // namespace
}  // namespace conformance
