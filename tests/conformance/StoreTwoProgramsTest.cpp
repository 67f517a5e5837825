// Two programs on one store, in every store: each case is a sequence of
// reads and commits of two programs (two models in this process) in which
// one program decides from what it read while the other changed the store.
// The store is the referee: each commit is either acknowledged, or refused
// (COMFAIL) and then, as the refusal advises, retried after reading the
// objects again.  After every commit a fresh model reads the whole store
// (SharedStore.h): both ends of every link must agree, no desk may have two
// persons, no link may name an object the store does not hold, what was
// acknowledged must be stored, and a refused commit must change nothing.
//
// The Workplace model (WorkplaceModel.h): a person and a desk linked one to
// one ("Seating"), a shelf holding books ("Holding", removal cascades).
#include "SharedStore.h"
#include "StoreTest.h"

namespace conformance {
namespace {

using workplace::Book;
using workplace::Desk;
using workplace::Person;
using workplace::Shelf;

using Store = SharedStore;

Person* person(Store::Program& aProgram, const char* aNote) {
    return findNoted<Person>(aProgram.model->getPersonClass(), aNote);
}
Desk* desk(Store::Program& aProgram, const char* aNote) {
    return findNoted<Desk>(aProgram.model->getDeskClass(), aNote);
}
Shelf* shelf(Store::Program& aProgram, const char* aNote) {
    return findNoted<Shelf>(aProgram.model->getShelfClass(), aNote);
}
Book* book(Store::Program& aProgram, const char* aNote) {
    return findNoted<Book>(aProgram.model->getBookClass(), aNote);
}

// A reads shelf s with its books; B puts a new book on s and commits; A
// meets the new book through a selection and unlinks it, from the book's
// end or from the shelf's.
void unlinkABookAnotherProgramShelved(Store& aStore, bool aFromTheShelf) {
    aStore.setUp([](Workplace& m) { makeNoted<Shelf>(m.getShelfClass(), "s"); });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Shelf> s(shelf(a, "s"));
    s->getbooks();
    Pointer<Shelf> sInB(shelf(b, "s"));
    aStore.change(b, [&] { makeNoted<Book>(b.model->getBookClass(), "nb")->setshelf(sInB); });
    aStore.commit(b);
    aStore.endReading(a);
    Pointer<Book> nb(book(a, "nb"));
    if (nb == nullptr) return aStore.fault("A does not find the new book");
    aStore.commitOrRetry(a, {s, nb}, [&] {
        if (nb->isRemoved() || s->isRemoved()) return;
        if (aFromTheShelf) {
            s->removebooks(nb);
        } else {
            nb->setshelf(nullptr);
        }
    });
}

// A holds b on S1; B moves b to S3 and commits; A moves b to S3 as well
// and commits; B then unlinks b and commits.
void moveABookBothProgramsMoved(Store& aStore) {
    aStore.setUp([](Workplace& m) {
        Shelf* s1 = makeNoted<Shelf>(m.getShelfClass(), "S1");
        makeNoted<Shelf>(m.getShelfClass(), "S3");
        makeNoted<Book>(m.getBookClass(), "b")->setshelf(s1);
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Book> bookInA(book(a, "b"));
    Pointer<Shelf> s1InA(shelf(a, "S1"));
    Pointer<Shelf> s3InA(shelf(a, "S3"));
    bookInA->getshelf();
    s1InA->getbooks();
    s3InA->getbooks();
    Pointer<Book> bookInB(book(b, "b"));
    Pointer<Shelf> s3InB(shelf(b, "S3"));
    bookInB->getshelf();
    aStore.commitOrRetry(b, {bookInB, s3InB}, [&] { bookInB->setshelf(s3InB); });
    aStore.commitOrRetry(a, {bookInA, s3InA}, [&] {
        if (!bookInA->isRemoved() && !s3InA->isRemoved()) bookInA->setshelf(s3InA);
    });
    aStore.commitOrRetry(b, {bookInB}, [&] {
        if (!bookInB->isRemoved()) bookInB->setshelf(nullptr);
    });
}

// A links p1 and d1 and commits; B, which read d1 with no person, reads
// something else of the store (aBetween), then gives d1 to p2.
void giveADeskAnotherProgramGaveAway(Store& aStore,
                                     const std::function<void(Store::Program&)>& aBetween) {
    aStore.setUp([](Workplace& m) {
        makeNoted<Person>(m.getPersonClass(), "p1");
        makeNoted<Person>(m.getPersonClass(), "p2");
        makeNoted<Desk>(m.getDeskClass(), "d1");
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Desk> d1InB(desk(b, "d1"));
    Pointer<Person> p2InB(person(b, "p2"));
    d1InB->getoccupant();
    p2InB->getdesk();
    Pointer<Person> p1InA(person(a, "p1"));
    Pointer<Desk> d1InA(desk(a, "d1"));
    aStore.commitOrRetry(a, {p1InA, d1InA}, [&] { p1InA->setdesk(d1InA); });
    aBetween(b);
    aStore.commitOrRetry(b, {d1InB, p2InB}, [&] {
        if (!d1InB->isRemoved() && !p2InB->isRemoved()) p2InB->setdesk(d1InB);
    });
}

// B removes a shelf (or a desk) A holds; A reads it again and links
// something to it.
void linkToAnObjectAnotherProgramRemoved(Store& aStore, bool aDesk) {
    aStore.setUp([](Workplace& m) {
        makeNoted<Shelf>(m.getShelfClass(), "s");
        makeNoted<Book>(m.getBookClass(), "b");
        makeNoted<Desk>(m.getDeskClass(), "d");
        makeNoted<Person>(m.getPersonClass(), "p");
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Instance> removed(aDesk ? static_cast<Instance*>(desk(a, "d")) : shelf(a, "s"));
    Pointer<Instance> linked(aDesk ? static_cast<Instance*>(person(a, "p")) : book(a, "b"));
    Pointer<Instance> removedInB(aDesk ? static_cast<Instance*>(desk(b, "d")) : shelf(b, "s"));
    aStore.commitOrRetry(b, {removedInB}, [&] { removedInB->remove(); });
    aStore.read(a, [&] { removed->refresh(); });
    aStore.commitOrRetry(a, {removed, linked}, [&] {
        if (removed->isRemoved() || linked->isRemoved()) return;
        if (aDesk) {
            static_cast<Person*>(static_cast<Instance*>(linked))
                ->setdesk(static_cast<Desk*>(static_cast<Instance*>(removed)));
        } else {
            static_cast<Book*>(static_cast<Instance*>(linked))
                ->setshelf(static_cast<Shelf*>(static_cast<Instance*>(removed)));
        }
    });
}

// A reads shelf s; B puts a book on s and commits; A removes s, whose
// removal cascades to its books.
void removeAShelfAnotherProgramShelvedOn(Store& aStore) {
    aStore.setUp([](Workplace& m) { makeNoted<Shelf>(m.getShelfClass(), "s"); });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Shelf> s(shelf(a, "s"));
    s->getbooks();
    Pointer<Shelf> sInB(shelf(b, "s"));
    aStore.change(b, [&] { makeNoted<Book>(b.model->getBookClass(), "nb")->setshelf(sInB); });
    aStore.commit(b);
    aStore.commitOrRetry(a, {s}, [&] {
        if (!s->isRemoved()) s->remove();
    });
}

// p1 has d1.  A gives p2 a new desk; meanwhile B gives d1 to p2 and
// commits; A's commit is refused; A reads p2 again (only p2) and gives it
// a new desk again.
void giveAPersonANewDeskWhileAnotherProgramGaveItOne(Store& aStore) {
    aStore.setUp([](Workplace& m) {
        Person* p1 = makeNoted<Person>(m.getPersonClass(), "p1");
        makeNoted<Person>(m.getPersonClass(), "p2");
        p1->setdesk(makeNoted<Desk>(m.getDeskClass(), "d1"));
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Person> p1(person(a, "p1"));
    Pointer<Person> p2(person(a, "p2"));
    Pointer<Desk> d1(desk(a, "d1"));
    p1->getdesk();
    p2->getdesk();
    d1->getoccupant();
    aStore.change(a, [&] { p2->setdesk(makeNoted<Desk>(a.model->getDeskClass(), "nd")); });
    Pointer<Person> p2InB(person(b, "p2"));
    Pointer<Desk> d1InB(desk(b, "d1"));
    p2InB->getdesk();
    d1InB->getoccupant();
    aStore.commitOrRetry(b, {p2InB, d1InB}, [&] { p2InB->setdesk(d1InB); });
    if (!aStore.commit(a)) {
        aStore.retry(a, {p2}, [&] {
            if (!p2->isRemoved()) p2->setdesk(makeNoted<Desk>(a.model->getDeskClass(), "nd2"));
        });
    }
}

// A holds d2 with no person; B links p2 and d2 and commits; a selection in
// A reads p2 for the first time (with desk d2) while A's d2 still has no
// person; A gives d1 to p2.
void giveADeskToAPersonASelectionBroughtIn(Store& aStore) {
    aStore.setUp([](Workplace& m) {
        makeNoted<Person>(m.getPersonClass(), "p2");
        makeNoted<Desk>(m.getDeskClass(), "d1");
        makeNoted<Desk>(m.getDeskClass(), "d2");
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Desk> d1(desk(a, "d1"));
    Pointer<Desk> d2(desk(a, "d2"));
    d1->getoccupant();
    d2->getoccupant();
    Pointer<Person> p2InB(person(b, "p2"));
    Pointer<Desk> d2InB(desk(b, "d2"));
    aStore.commitOrRetry(b, {p2InB, d2InB}, [&] { p2InB->setdesk(d2InB); });
    aStore.endReading(a);
    Pointer<Person> p2(person(a, "p2"));
    if (p2 == nullptr) return aStore.fault("A does not find p2");
    aStore.commitOrRetry(a, {d1, p2, d2}, [&] {
        if (!d1->isRemoved() && !p2->isRemoved()) d1->setoccupant(p2);
    });
}

// A new shelf takes the id of a stored shelf S (the store's next id was
// set back below it); a book on S fetches its shelf in A, which finds the
// new one under that id.  The commit is refused; the book then lets its
// shelf go.
void unlinkABookFromARefusedShelf(Store& aStore) {
    aStore.setUp([](Workplace& m) {
        Shelf* s = makeNoted<Shelf>(m.getShelfClass(), "S");
        makeNoted<Book>(m.getBookClass(), "b")->setshelf(s);
    });
    aStore.backend().lowerNextObjectID(aStore.database(), aStore.idOf("S"));
    Store::Program& a = aStore.open("A");
    Pointer<Book> b(book(a, "b"));
    aStore.change(a, [&] {
        makeNoted<Shelf>(a.model->getShelfClass(), "new");
        b->getshelf();
    });
    if (!aStore.commit(a)) {
        aStore.retry(a, {}, [&] { b->setshelf(nullptr); });
    }
}

// A changes shelf s; B removes s and commits; A's commit is refused; A
// reads s again and sets a value again.
void changeAShelfAnotherProgramRemoved(Store& aStore) {
    aStore.setUp([](Workplace& m) { makeNoted<Shelf>(m.getShelfClass(), "s"); });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Shelf> s(shelf(a, "s"));
    aStore.change(a, [&] { s->setScore(17); });
    Pointer<Shelf> sInB(shelf(b, "s"));
    aStore.commitOrRetry(b, {sInB}, [&] { sInB->remove(); });
    if (!aStore.commit(a)) {
        aStore.retry(a, {s}, [&] {
            if (!s->isRemoved()) s->setScore(18);
        });
    }
}

// A program links (or unlinks) an object and reads the object again before
// it commits: what it commits is the link it made.
void readAgainBeforeTheCommit(Store& aStore, bool anUnlinking) {
    aStore.setUp([](Workplace& m) {
        Person* p = makeNoted<Person>(m.getPersonClass(), "p");
        makeNoted<Desk>(m.getDeskClass(), "d");
        makeNoted<Book>(m.getBookClass(), "b")->setreader(p);
    });
    Store::Program& a = aStore.open("A");
    Pointer<Person> p(person(a, "p"));
    Pointer<Desk> d(desk(a, "d"));
    Pointer<Book> b(book(a, "b"));
    aStore.change(a, [&] {
        if (anUnlinking) {
            b->setreader(nullptr);
            b->refresh();
        } else {
            p->setdesk(d);
            p->refresh();
        }
    });
    aStore.commit(a);
}

// A reads p1 without a desk; B gives p1 desk d2 and commits; A's removal
// of p1 is refused; A selects other persons and removes p1 again, without
// reading it again.
void removeAgainAPersonAnotherProgramSeated(Store& aStore) {
    aStore.setUp([](Workplace& m) {
        makeNoted<Person>(m.getPersonClass(), "p1");
        makeNoted<Person>(m.getPersonClass(), "p2");
        makeNoted<Desk>(m.getDeskClass(), "d2");
    });
    Store::Program& a = aStore.open("A");
    Store::Program& b = aStore.open("B");
    Pointer<Person> p1(person(a, "p1"));
    Pointer<Person> p1InB(person(b, "p1"));
    Pointer<Desk> d2InB(desk(b, "d2"));
    aStore.commitOrRetry(b, {p1InB, d2InB}, [&] { d2InB->setoccupant(p1InB); });
    aStore.change(a, [&] { p1->remove(); });
    if (aStore.commit(a)) return;
    aStore.read(a, [&] { person(a, "p2"); });
    aStore.change(a, [&] {
        if (!p1->isRemoved()) p1->remove();
    });
    aStore.commit(a);
}

struct Scenario {
    const char* name;
    std::function<void(Store&)> run;
    // Only on stores whose next object id the suite can set back.
    bool lowersTheNextID = false;
};

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> theScenarios = {
        {"a new book met through a selection, unlinked from its end",
         [](Store& s) { unlinkABookAnotherProgramShelved(s, false); }},
        {"a new book met through a selection, unlinked from the shelf's end",
         [](Store& s) { unlinkABookAnotherProgramShelved(s, true); }},
        {"a book moved by both programs, then unlinked", moveABookBothProgramsMoved},
        {"a desk given away, after looking up an id the store lacks",
         [](Store& s) {
             giveADeskAnotherProgramGaveAway(s, [](Store::Program& b) {
                 b.model->getInstance(999999, b.model->getDeskClass());
             });
         }},
        {"a desk given away, after a selection that finds nothing",
         [](Store& s) {
             giveADeskAnotherProgramGaveAway(s, [](Store::Program& b) {
                 desk(b, "no such desk");
             });
         }},
        {"a desk given away, with nothing read between",
         [](Store& s) { giveADeskAnotherProgramGaveAway(s, [](Store::Program&) {}); }},
        {"a book linked to a shelf another program removed",
         [](Store& s) { linkToAnObjectAnotherProgramRemoved(s, false); }},
        {"a person linked to a desk another program removed",
         [](Store& s) { linkToAnObjectAnotherProgramRemoved(s, true); }},
        {"a shelf removed after another program shelved a book on it",
         removeAShelfAnotherProgramShelvedOn},
        {"a person given a new desk while another program gave it one",
         giveAPersonANewDeskWhileAnotherProgramGaveItOne},
        {"a desk given to a person a selection brought in", giveADeskToAPersonASelectionBroughtIn},
        {"a book unlinked from a shelf whose commit was refused", unlinkABookFromARefusedShelf,
         true},
        {"a shelf changed that another program removed", changeAShelfAnotherProgramRemoved},
        {"a desk given, the person read again before the commit",
         [](Store& s) { readAgainBeforeTheCommit(s, false); }},
        {"a reader let go, the book read again before the commit",
         [](Store& s) { readAgainBeforeTheCommit(s, true); }},
        {"a person removed again, without reading it, after another program seated it",
         removeAgainAPersonAnotherProgramSeated},
    };
    return theScenarios;
}

std::string joined(const std::vector<std::string>& aLines) {
    std::string text;
    for (const std::string& line : aLines) text += "\n    " + line;
    return text;
}

class StoreTwoProgramsTest : public StoreTest {};

TEST_P(StoreTwoProgramsTest, EveryCommitLeavesTheWholeStoreConsistent) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        if (scenario.lowersTheNextID && backend().lowerNextObjectID == nullptr) continue;
        kovtest::TempDirectory directory;
        std::vector<std::string> faults;
        std::vector<std::string> steps;
        {
            SharedStore store(backend(), backend().newStore(directory.path()));
            scenario.run(store);
            faults = store.faults();
            steps = store.steps();
        }
        EXPECT_TRUE(faults.empty()) << "faults:" << joined(faults) << "\nsteps:" << joined(steps);
    }
}

KOV_ON_EVERY_STORE(StoreTwoProgramsTest);

}  // namespace
}  // namespace conformance
