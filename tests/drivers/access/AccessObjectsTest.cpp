// Objects and links on the Access store through the engine: the statements
// of each class prepared once and traced when prepared, a statement that
// failed taken out of its cache and prepared afresh, the conflicts of
// links whose objects another model removed, and refresh.  (What every
// store must show, versions and removals included, is in the conformance
// suite.)
#include "AccessModels.h"
#include "AccessTestSupport.h"

#include "tests/drivers/files/FieldAccess.h"

#include <db/Listener.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using accesstest::AccessTest;

template <class T>
T* make(Class* aClass) {
    T* object = static_cast<T*>(aClass->newInstance());
    kovtest::clearFields(object);
    return object;
}

const char* const tagInsert =
    "INSERT INTO Tag(KovObjectID, KovVersion, [Name], Active) VALUES(?unsigned?, ?unsigned?, "
    "?char[30]?, ?bool?)";
// Before every insert: which class's table holds the new object's id.
const char* const libraryIdHolder =
    "SELECT 'Author' FROM Author WHERE KovObjectID = ?unsigned? UNION ALL SELECT 'Book' FROM "
    "Book WHERE KovObjectID = ?unsigned? UNION ALL SELECT 'Member' FROM Member WHERE "
    "KovObjectID = ?unsigned? UNION ALL SELECT 'RareBook' FROM RareBook WHERE KovObjectID = "
    "?unsigned? UNION ALL SELECT 'Shelf' FROM Shelf WHERE KovObjectID = ?unsigned? UNION ALL "
    "SELECT 'Tag' FROM Tag WHERE KovObjectID = ?unsigned?";

TEST_F(AccessTest, AClassesInsertIsPreparedAndTracedOnceThenReused) {
    Library library;
    openModel(library);
    traced();
    library.startTransaction();
    make<Tag>(library.getTagClass())->setName("t1");
    make<Tag>(library.getTagClass())->setName("t2");
    library.commit();
    library.startTransaction();
    make<Tag>(library.getTagClass())->setName("t3");
    library.commit();
    EXPECT_EQ(traced(), (std::vector<std::string>{libraryIdHolder, tagInsert}));
    library.close();
}

TEST_F(AccessTest, AStatementThatFailedIsPreparedAfreshForItsNextUse) {
    Notes notes;
    openModel(notes);
    notes.startTransaction();
    kovtest::setField<String>(notes.myNoteClass->newInstance(), "Tiny", "x");
    notes.commit();
    traced();
    // The unique index on Tiny refuses the second "x": the INSERT fails
    // half-way through its values.
    notes.startTransaction();
    kovtest::setField<String>(notes.myNoteClass->newInstance(), "Tiny", "x");
    EXPECT_THROW(notes.commit(), Kov::Exception);
    const std::vector<std::string> failed = traced();
    ASSERT_EQ(failed.size(), 0u) << failed[0];
    // The next insert of a note prepares the text anew, and it works.
    notes.startTransaction();
    kovtest::setField<String>(notes.myNoteClass->newInstance(), "Tiny", "y");
    notes.commit();
    const std::vector<std::string> next = traced();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].rfind("INSERT INTO [Note](", 0), 0u) << next[0];
    notes.close();

    Notes reader;
    openModel(reader, false);
    Selection all(reader.myNoteClass);
    int count = 0;
    while (all.next()) ++count;
    EXPECT_EQ(count, 2);
    reader.close();
}

// Two models on one file: what the second one removed, the first one can
// neither link nor take a link back from, and the refusal names the object
// that is gone and the link.  A link's partner is held first, made or
// taken back alike; the holder of a one-link is checked by the write of its
// own column.
class AccessLinkTest : public AccessTest {
protected:
    // What the first model made: Plain 1, Bob 2, Frank 3, Dune 4, an empty
    // shelf 5, a shelf 6 holding Book 7, Zed 8 the author of Plain.
    struct Scene {
        Pointer<Book> plain;
        Pointer<Member> bob;
        Pointer<Author> frank;
        Pointer<Book> dune;
        Pointer<Shelf> shelf;
        Pointer<Shelf> corner;
        Pointer<Book> shelved;
        Pointer<Author> zed;
    };

    // A new file holding the scene, of which a second model then removed
    // Plain and both shelves (Book 7 with its shelf).
    Scene newScene(Library& aFirst, const std::string& aFile) {
        myFile = myDirectory.file(aFile);
        openModel(aFirst, false);
        aFirst.startTransaction();
        Scene scene;
        scene.plain = make<Book>(aFirst.getBookClass());
        scene.plain->setTitle("Plain");
        scene.bob = make<Member>(aFirst.getMemberClass());
        scene.bob->setName("Bob");
        scene.frank = make<Author>(aFirst.getAuthorClass());
        scene.frank->setName("Frank");
        scene.dune = make<Book>(aFirst.getBookClass());
        scene.dune->setTitle("Dune");
        scene.shelf = make<Shelf>(aFirst.getShelfClass());
        scene.corner = make<Shelf>(aFirst.getShelfClass());
        scene.shelved = make<Book>(aFirst.getBookClass());
        scene.shelved->setshelf(scene.corner);
        scene.zed = make<Author>(aFirst.getAuthorClass());
        scene.zed->addworks(scene.plain);
        aFirst.commit();

        Library second;
        openModel(second, false);
        second.startTransaction();
        const std::pair<unsigned long, Class*> gone[] = {
            {scene.plain->getObjectID(), second.getBookClass()},
            {scene.shelf->getObjectID(), second.getShelfClass()},
            {scene.corner->getObjectID(), second.getShelfClass()}};
        for (const auto& [id, ofClass] : gone) second.getInstance(id, ofClass)->remove();
        second.commit();
        second.close();
        return scene;
    }

    static std::string failedCommit(Library& aModel) {
        try {
            aModel.commit();
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL");
            return e.getMessage();
        }
        return "committed";
    }
};

TEST_F(AccessLinkTest, ALinkOfAnObjectSomeoneRemovedIsRefusedNamingIt) {
    const std::string made = " can not be made. The transaction will be aborted";
    const std::string takenBack = " can not be taken back. The transaction will be aborted";
    const struct {
        const char* what;
        std::function<void(Scene&)> change;
        std::string refusal;
    } cases[] = {
        {"a link table row to a book someone removed",
         [](Scene& s) { s.frank->addworks(s.plain); },
         "Someone else has removed Book 1 since you have read it, so the link Writes of Book 1 "
         "(authors) and Author 3 (works)" + made},
        {"a one-link of a holder someone removed", [](Scene& s) { s.bob->addloans(s.plain); },
         "Someone else has changed or removed Book 1 since you have read it, so the link Loans "
         "of Book 1 (borrower) and Member 2 (loans)" + made},
        {"a one-link to a partner someone removed", [](Scene& s) { s.dune->setshelf(s.shelf); },
         "Someone else has removed Shelf 5 since you have read it, so the link Holds of Book 4 "
         "(shelf) and Shelf 5 (items)" + made},
        {"a link table row taken back from a book someone removed",
         [](Scene& s) { s.zed->removeworks(s.plain); },
         "Someone else has removed Book 1 since you have read it, so the link Writes of Book 1 "
         "(authors) and Author 8 (works)" + takenBack},
        {"a one-link taken back from a partner someone removed (its holder with it)",
         [](Scene& s) { s.shelved->setshelf(nullptr); },
         "Someone else has removed Shelf 6 since you have read it, so the link Holds of Book 7 "
         "(shelf) and Shelf 6 (items)" + takenBack},
    };
    int number = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Library first;
        Scene scene = newScene(first, "case" + std::to_string(++number) + ".mdb");
        first.startTransaction();
        each.change(scene);
        EXPECT_EQ(failedCommit(first), "MSACCESS DRIVER: " + each.refusal);
        scene = Scene{};
        first.close();
    }
}

// Counts what a class's listeners hear.
class Heard : public Listener {
public:
    void instanceChanged(const InstanceEvent&) override { ++changed; }
    void instanceRemoved(const InstanceEvent&) override { ++removed; }
    int changed = 0;
    int removed = 0;
};

TEST_F(AccessTest, ACursorDeliversACachedObjectReadAnewAndTellsOfItsNewVersion) {
    Library first;
    openModel(first, false);
    first.startTransaction();
    Pointer<Tag> tag = make<Tag>(first.getTagClass());
    tag->setName("t1");
    first.commit();
    Heard heard;
    first.getTagClass()->addListener(&heard);

    Library second;
    openModel(second, false);
    second.startTransaction();
    ((Tag*)second.getInstance(tag->getObjectID(), second.getTagClass()))->setActive(true);
    second.commit();
    second.close();

    Selection tags(first.getTagClass());
    ASSERT_TRUE(tags.next());
    EXPECT_EQ(tags.value(), tag.getInstance());
    EXPECT_TRUE(tag->getActive());
    EXPECT_EQ(tag->getVersion(), 1u);
    EXPECT_EQ(heard.changed, 1);
    EXPECT_FALSE(tags.next());
    first.getTagClass()->removeListener(&heard);
    tag = nullptr;
    first.close();
}

// A refresh the store could not answer is neither a change nor a removal:
// the driver fails with status 0 and the database's text, and the object
// is not marked removed (the engine raises its refresh error on it).
TEST_F(AccessTest, ARefreshThatCannotReadTheStoreFailsWithoutStatus) {
    Library library;
    openModel(library, false);
    library.startTransaction();
    Pointer<Tag> tag = make<Tag>(library.getTagClass());
    library.commit();
    Kov::MsxsDriver& other = openDriver();
    ASSERT_TRUE(other.refresh(tag.getInstance())) << other.getErrorMessage();
    other.execute("DROP TABLE Tag", false);
    ASSERT_TRUE(other.commit());

    EXPECT_FALSE(other.refresh(tag.getInstance()));
    EXPECT_EQ(other.getStatus(), 0);
    EXPECT_NE(std::string(other.getErrorMessage()).find("Tag"), std::string::npos)
        << other.getErrorMessage();
    EXPECT_FALSE(tag->isRemoved());
    tag = nullptr;
    library.close();
}

// Another model changed a rare book (its title before the cover, its
// estimate after it), and its cover then became unreadable (a text where
// the bytes belong).  A refresh, a selection, or the rollback of a commit
// the store refused, reads that row into the cached book, fails at the
// cover and leaves the book as it was, at the version it was read at.
// Holding the row's version (or the refused commit's) with its own older
// estimate, the book's next change would pass the version check and write
// that estimate over the other model's.  That change is refused as stale
// instead.
TEST_F(AccessTest, ARowReadOnlyInPartLeavesTheCachedObjectAsItWas) {
    Library first;
    openModel(first, false);
    struct Case {
        const char* label;
        std::function<void(RareBook*)> read;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"a refresh", [](RareBook* aBook) { aBook->refresh(); }, "REFRFAIL"},
        {"a selection",
         [&](RareBook*) {
             Selection books(first.getRareBookClass());
             while (books.next()) {
             }
         },
         "SELFAIL"},
        {"a failed commit's rollback",
         [&](RareBook* aBook) {
             first.startTransaction();
             aBook->setSerial(2);
             first.commit();
         },
         "COMFAIL"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        first.startTransaction();
        Pointer<RareBook> book = make<RareBook>(first.getRareBookClass());
        book->setTitle("Mine");
        book->setEstimate(10.5);
        first.commit();
        const unsigned long id = book->getObjectID();
        const unsigned long version = book->getVersion();

        Library second;
        openModel(second, false);
        second.startTransaction();
        auto* theirs = (RareBook*)second.getInstance(id, second.getRareBookClass());
        theirs->setTitle("Theirs");
        theirs->setEstimate(99.5);
        second.commit();
        second.close();
        Kov::MsxsDriver& other = openDriver();
        const std::string where = " WHERE KovObjectID = " + std::to_string(id);
        other.execute(("UPDATE RareBook SET Cover = 'X''zz'''" + where).c_str(), false);
        ASSERT_TRUE(other.commit()) << other.getErrorMessage();

        try {
            each.read(book);
            ADD_FAILURE() << "the read did not fail";
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), each.code);
        }
        EXPECT_EQ(book->getVersion(), version);
        EXPECT_EQ(book->getTitle(), "Mine");
        EXPECT_EQ(book->getEstimate(), 10.5);

        first.startTransaction();
        book->setPages(3);
        try {
            first.commit();
            ADD_FAILURE() << "the stale change was committed";
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL");
        }
        other.execute(("UPDATE RareBook SET Cover = NULL" + where).c_str(), false);
        ASSERT_TRUE(other.commit()) << other.getErrorMessage();
        Library reader;
        openModel(reader, false);
        auto* stored = (RareBook*)reader.getInstance(id, reader.getRareBookClass());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->getTitle(), "Theirs");
        EXPECT_EQ(stored->getEstimate(), 99.5);
        EXPECT_EQ(stored->getPages(), 0);
        reader.close();
    }
    first.close();
}

// A model that has read, and so may hold the database's picture of that
// moment, writes from what is committed now: after another model's commit
// and after ids taken on the id connection, its changes and version checks
// see the store as it is.
TEST_F(AccessTest, AWriteAfterReadsAndOtherCommitsStartsFromWhatIsCommitted) {
    Library first;
    openModel(first, false);
    first.startTransaction();
    Pointer<Tag> mine = make<Tag>(first.getTagClass());
    Pointer<Tag> theirs = make<Tag>(first.getTagClass());
    first.commit();
    Selection tags(first.getTagClass());
    while (tags.next()) {
    }

    Library second;
    openModel(second, false);
    second.startTransaction();
    ((Tag*)second.getInstance(theirs->getObjectID(), second.getTagClass()))->setName("theirs");
    second.commit();
    second.close();

    first.startTransaction();
    mine->setName("mine");
    make<Tag>(first.getTagClass())->setName("new");
    EXPECT_NO_THROW(first.commit());
    // The copy of the other model's tag is stale: its change is refused.
    first.startTransaction();
    theirs->setActive(true);
    EXPECT_THROW(first.commit(), Kov::Exception);
    mine = nullptr;
    theirs = nullptr;
    first.close();
}

}  // namespace
