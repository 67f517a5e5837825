// Tests of the flat-file driver's object and link operations, commit and
// rollback: the bytes it writes, what it refuses, and what a commit leaves
// when one of its file operations fails.
#include "Bytes.h"
#include "StoreBytes.h"
#include "FaultyFileSystem.h"
#include "FilesDriverFixture.h"

#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>
#include <drivers/files/PasswordVerifier.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace {

using kovtest::Bytes;
using kovtest::FaultyFileSystem;
using kovtest::getField;
using kovtest::setField;

constexpr const char* kRestricted =
    "FILES DRIVER: There are still associated objects stored, that restrict the removal of "
    "this object. The transaction will be aborted";

// Every file of a directory by name, with its bytes.
std::map<std::string, std::string> snapshot(const std::string& aDirectory) {
    return kovtest::storeFiles(aDirectory);
}

void copyFiles(const std::string& aFrom, const std::string& aTo) {
    for (const auto& entry : std::filesystem::directory_iterator(aFrom)) {
        std::filesystem::copy_file(entry.path(), aTo / entry.path().filename());
    }
}

ino_t inodeOf(const std::string& aPath) {
    struct stat info;
    return ::stat(aPath.c_str(), &info) == 0 ? info.st_ino : 0;
}

class FilesDriverStoreTest : public kovtest::FilesDriverFixture {
protected:
    Kov::Association* association(const char* aName) { return myModel.getAssociation(aName); }

    // Through the engine: the ids of the items a selection delivers as the
    // works of the author with id 5, in delivery order.
    std::vector<unsigned long> selectedWorks() {
        Library library;
        library.open("kovflsm13", "u1", "pw", database().c_str(), "");
        std::vector<unsigned long> ids;
        Kov::Instance* author = library.getInstance(5, library.getAuthorClass());
        EXPECT_NE(author, nullptr);
        if (author != nullptr) {
            Kov::Selection works(library.getItemClass());
            works.where(works("Writes", "authors") == author);
            while (works.next()) ids.push_back(works.value()->getObjectID());
        }
        library.close();
        return ids;
    }

    // As the engine's commit links a to b: aWritten when a is added, changed
    // or removed by the same commit (a's own version step then is its
    // action's).
    bool link(Kov::FilesDriver& aDriver, Kov::Instance* a, const char* aRole, Kov::Instance* b,
              const char* bRole, const char* anAssociation, bool aWritten = false) {
        return aDriver.add(a, aRole, b, bRole, association(anAssociation), aWritten);
    }

    // The stored link of anAuthor's works and aWork's authors once more at
    // each end, as an earlier version of this library stored a link made
    // twice (the store makes none now): the classes rebuilt as they are
    // stored, to be written whole by the next commit.
    void storedTwice(Kov::FilesDriver& aDriver, Kov::Instance* anAuthor, Kov::Instance* aWork) {
        auto holdAgain = [&](Kov::Instance* anObject, const char* aRole, Kov::Instance* aPartner) {
            Kov::Class* of = anObject->getClass();
            Kov::FTable* table = aDriver.findTable(of);
            if (table == nullptr || !table->rebuilt()) {
                ASSERT_TRUE(aDriver.createClass(of)) << errorOf(aDriver);
                table = aDriver.findTable(of);
            }
            Kov::FObject* record = table->find(static_cast<uint32_t>(anObject->getObjectID()));
            ASSERT_NE(record, nullptr);
            record->ends()[static_cast<size_t>(table->layout().endIndex("Writes", aRole))].add(
                static_cast<uint32_t>(aPartner->getObjectID()));
        };
        holdAgain(anAuthor, "works", aWork);
        holdAgain(aWork, "authors", anAuthor);
    }

    // A second driver reads Anne (member 3) from what is stored, renames her
    // Annie and commits: the driver is returned still open.
    void renameAnneThroughAnotherDriver(std::unique_ptr<Kov::FilesDriver>& anOther) {
        anOther = openDriver();
        ASSERT_TRUE(anOther);
        Kov::Instance* ann = object(myModel.getMemberClass(), 3);
        ASSERT_TRUE(readInto(*anOther, ann)) << errorOf(*anOther);
        EXPECT_EQ(getField<String>(ann, "Name"), String("Anne"));
        setField<String>(ann, "Name", "Annie");
        ASSERT_TRUE(updateAsEngine(*anOther, ann));
        ASSERT_TRUE(anOther->commit()) << errorOf(*anOther);
    }

    // A driver opened afresh reads member 3 as aName.
    void expectMemberNameInAFreshDriver(const char* aName) {
        auto fresh = openDriver();
        ASSERT_TRUE(fresh);
        Kov::Instance* member = object(myModel.getMemberClass(), 3);
        ASSERT_TRUE(readInto(*fresh, member)) << errorOf(*fresh);
        EXPECT_EQ(getField<String>(member, "Name"), String(aName));
    }

    // The small library committed, then Ann renamed Anne by a commit that
    // goes to the journal.
    void journalAnne(Kov::FilesDriver& aDriver) {
        fillLibrary(aDriver);
        ASSERT_TRUE(aDriver.commit());
        setField<String>(myAnn, "Name", "Anne");
        ASSERT_TRUE(updateAsEngine(aDriver, myAnn));
        ASSERT_TRUE(aDriver.commit());
    }

    // The small library of the golden files, added and linked as the
    // engine's commit would (every link written with its object), not yet
    // committed.
    void fillLibrary(Kov::FilesDriver& aDriver) {
        for (int i = 0; i < 6; ++i) aDriver.newObjectID();
        myBook = object(myModel.getBookClass(), 1);
        setField<String>(myBook, "Title", "Dune");
        setField<unsigned long>(myBook, "Code", 7);
        setField<int>(myBook, "Pages", 412);
        setField<unsigned int>(myBook, "Copies", 3);
        setField<long>(myBook, "Serial", -5);
        setField<double>(myBook, "Price", 9.5);
        setField<float>(myBook, "Weight", 0.75f);
        setField<bool>(myBook, "Available", true);
        Timestamp published;
        published.setAllDays(730000);
        published.setAllSeconds(3600);
        setField<Timestamp>(myBook, "Published", published);
        setField<String>(myBook, "Notes", "first edition");
        setField<Blob>(myBook, "Cover", Blob("\x01\x00\x02", 3));
        myRareBook = object(myModel.getRareBookClass(), 2);
        setField<String>(myRareBook, "Title", String(std::string(45, 'r').c_str()));
        setField<unsigned long>(myRareBook, "Code", 8);
        setField<double>(myRareBook, "Estimate", 1e6);
        myAnn = object(myModel.getMemberClass(), 3);
        setField<String>(myAnn, "Name", "Ann");
        myBob = object(myModel.getMemberClass(), 4);
        setField<String>(myBob, "Name", "Bob");
        myAuthor = object(myModel.getAuthorClass(), 5);
        setField<String>(myAuthor, "Name", "Frank");
        myShelf = object(myModel.getShelfClass(), 6);
        setField<String>(myShelf, "Label", "A-1");
        for (Kov::Instance* o : {myBook, myRareBook, myAnn, myBob, myAuthor, myShelf}) {
            ASSERT_TRUE(aDriver.add(o)) << errorOf(aDriver);
        }
        ASSERT_TRUE(link(aDriver, myBook, "borrower", myBob, "loans", "Loans", true));
        ASSERT_TRUE(link(aDriver, myBook, "shelf", myShelf, "items", "Holds", true));
        ASSERT_TRUE(link(aDriver, myRareBook, "shelf", myShelf, "items", "Holds", true));
        ASSERT_TRUE(link(aDriver, myAuthor, "works", myBook, "authors", "Writes", true));
        ASSERT_TRUE(link(aDriver, myAuthor, "works", myRareBook, "authors", "Writes", true));
        ASSERT_TRUE(link(aDriver, myBob, "mentor", myAnn, "mentees", "Mentoring", true));
    }

    Kov::Instance* myBook = nullptr;
    Kov::Instance* myRareBook = nullptr;
    Kov::Instance* myAnn = nullptr;
    Kov::Instance* myBob = nullptr;
    Kov::Instance* myAuthor = nullptr;
    Kov::Instance* myShelf = nullptr;
};

TEST_F(FilesDriverStoreTest, TheClassFileOfTheFormatsExample) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    Kov::Instance* tag = object(myModel.getTagClass(), 5);
    setField<String>(tag, "Name", "abc");
    setField<bool>(tag, "Active", true);
    ASSERT_TRUE(driver->add(tag));
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Tag.cls")),
              Bytes().i32(1).i32(5).i32(0).string("abc").byte(1).str());
}

TEST_F(FilesDriverStoreTest, GoldenFilesOfASmallLibrary) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);

    EXPECT_EQ(myDirectory.names(),
              (std::vector<std::string>{"Author.cls", "Author.layout", "Book.cls", "Book.layout",
                                        "Member.cls", "Member.layout", "RareBook.cls",
                                        "RareBook.layout", "Shelf.cls", "Shelf.layout",
                                        "database.kov", "database.kov.journal"}));
    // The next object id is the end of the first block of ids reserved;
    // each class file written once, its size and checksum recorded.
    const std::string header = kovtest::readFile(database());
    const std::string verifier = header.substr(3, header.find('\0', 3) - 3);
    Bytes sums;
    sums.i32(5);
    for (const char* name : {"Author", "Book", "Member", "RareBook", "Shelf"}) {
        kovtest::fileSum(sums, name, kovtest::readFile(myDirectory.file(std::string(name) + ".cls")));
    }
    EXPECT_EQ(header, kovtest::checksummedHeader(
                          Bytes()
                              .text("u1").text(verifier).i32(17).i32(5)
                              .text("Author_FILE").i32(1).text("Book_FILE").i32(1)
                              .text("Member_FILE").i32(1).text("RareBook_FILE").i32(1)
                              .text("Shelf_FILE").i32(1)
                              .str(),
                          sums.str()));
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Shelf.layout")),
              kovtest::withChecksum(Bytes()
                                        .text("KOVLAYOUT").i32(4)
                                        .byte(0).text("KovObjectID").byte(0).text("KovVersion")
                                        .byte(2).text("Label").i32(10)
                                        .byte(11).text("Holds").text("items")
                                        .text("END")
                                        .str()));

    // Item's members (id, version, Title, Code, borrower, shelf, authors),
    // then Book's, then RareBook's.
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Book.cls")),
              Bytes()
                  .i32(1)
                  .i32(1).i32(0).string("Dune").i32(7).i32(4).i32(6).i32(5).i32(0)
                  .i32(412).i32(3).i32(static_cast<uint32_t>(-5)).f64(9.5).f32(0.75f).byte(1)
                  .i32(730000).i32(3600).string("first edition").i32(3).raw(std::string("\x01\x00\x02", 3))
                  .str());
    EXPECT_EQ(kovtest::readFile(myDirectory.file("RareBook.cls")),
              Bytes()
                  .i32(1)
                  .i32(2).i32(0).string(std::string(40, 'r')).i32(8).i32(0).i32(6).i32(5).i32(0)
                  .i32(0).i32(0).i32(0).f64(0).f32(0).byte(0).i32(0).i32(0).string("").i32(0)
                  .f64(1e6)
                  .str());
    // Two members of one class, linked to each other under two keys.
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Member.cls")),
              Bytes()
                  .i32(2)
                  .i32(3).i32(0).string("Ann").i32(0).i32(0).i32(4).i32(0)
                  .i32(4).i32(0).string("Bob").i32(1).i32(0).i32(3).i32(0)
                  .str());
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Author.cls")),
              Bytes().i32(1).i32(5).i32(0).string("Frank").i32(1).i32(2).i32(0).str());
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Shelf.cls")),
              Bytes().i32(1).i32(6).i32(0).string("A-1").i32(1).i32(2).i32(0).str());
}

TEST_F(FilesDriverStoreTest, AStoredObjectReadsBackIntoAFreshObject) {
    {
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        fillLibrary(*driver);
        ASSERT_TRUE(driver->commit());
    }
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    Kov::Instance* book = object(myModel.getBookClass(), 1);
    setField<unsigned long>(book, "borrower", 99);
    ASSERT_TRUE(driver->refresh(book)) << errorOf(*driver);
    EXPECT_EQ(driver->getStatus(), DBDriver::StatusNone);
    EXPECT_EQ(getField<String>(book, "Title"), String("Dune"));
    EXPECT_EQ(getField<unsigned long>(book, "Code"), 7u);
    EXPECT_EQ(getField<int>(book, "Pages"), 412);
    EXPECT_EQ(getField<unsigned int>(book, "Copies"), 3u);
    EXPECT_EQ(getField<long>(book, "Serial"), -5);
    EXPECT_EQ(getField<double>(book, "Price"), 9.5);
    EXPECT_EQ(getField<float>(book, "Weight"), 0.75f);
    EXPECT_TRUE(getField<bool>(book, "Available"));
    EXPECT_EQ(getField<Timestamp>(book, "Published").getAllDays(), 730000);
    EXPECT_EQ(getField<Timestamp>(book, "Published").getAllSeconds(), 3600);
    EXPECT_EQ(getField<String>(book, "Notes"), String("first edition"));
    EXPECT_EQ(getField<Blob>(book, "Cover"), Blob("\x01\x00\x02", 3));
    EXPECT_EQ(getField<unsigned long>(book, "borrower"), 4u);
    EXPECT_EQ(getField<unsigned long>(book, "shelf"), 6u);
}

TEST_F(FilesDriverStoreTest, AnUpdateReplacesValuesAndKeepsLinks) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    setField<String>(myBook, "Title", "Dune Messiah");
    ASSERT_TRUE(updateAsEngine(*driver, myBook)) << errorOf(*driver);
    ASSERT_TRUE(driver->commit());

    Kov::Instance* fresh = object(myModel.getBookClass(), 1);
    auto again = openDriver();
    // The stored version is not the one the object held: the engine is told
    // of a change (status 1), with the values loaded.
    EXPECT_FALSE(again->refresh(fresh));
    EXPECT_EQ(again->getStatus(), 1);
    EXPECT_EQ(getField<String>(fresh, "Title"), String("Dune Messiah"));
    EXPECT_EQ(getField<unsigned long>(fresh, "KovVersion"), 1u);
    EXPECT_EQ(getField<unsigned long>(fresh, "borrower"), 4u);
    // Read again at the same version: nothing to tell.
    EXPECT_TRUE(again->refresh(fresh)) << errorOf(*again);
    EXPECT_EQ(again->getStatus(), 0);
    const Kov::FObject* record = again->getTable(myModel.getBookClass())->find(1);
    EXPECT_EQ(record->ends()[2].partners(), std::vector<uint32_t>{5});
}

// Texts are read from the object's Strings while its record is made: the
// record keeps copies of its own, whatever the object does with its Strings
// later, and a text longer than its attribute's maximum is kept cut.
TEST_F(FilesDriverStoreTest, ARecordKeepsItsOwnTextsWhateverTheObjectDoesLater) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    Kov::FTable* books = driver->getTable(myModel.getBookClass());
    ASSERT_NE(books, nullptr);
    const auto& fields = books->layout().fields();
    const size_t title = static_cast<size_t>(
        std::find_if(fields.begin(), fields.end(),
                     [](const Kov::FField& aField) { return aField.name == "Title"; }) -
        fields.begin());
    ASSERT_LT(title, fields.size());
    auto storedTitle = [&] {
        return std::string(std::get<Kov::FText>(books->find(1)->value(title)).view());
    };

    setField<String>(myBook, "Title", "Children of Dune");
    EXPECT_EQ(storedTitle(), "Dune");
    setField<String>(myBook, "Title", String(std::string(45, 'x').c_str()));
    ASSERT_TRUE(updateAsEngine(*driver, myBook)) << errorOf(*driver);
    setField<String>(myBook, "Title", "Dune Messiah");
    EXPECT_EQ(storedTitle(), std::string(40, 'x'));
}

// The engine takes back an object's links before it removes the object,
// but for those to objects the same commit removes too: a many-end of a
// restricting association that holds partners refuses the removal at once;
// any other link left refuses the commit unless its partner goes too (it
// is a link this program did not read).
TEST_F(FilesDriverStoreTest, ARemovalIsRefusedWhileTheStoreHoldsALinkOfTheObject) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    const std::string linked = "FILES DRIVER: another program changed the store meanwhile: ";
    // Bob lends a book (Loans restricts), Ann mentors Bob (Mentoring
    // restricts); the shelf's items and the author's works cascade, and
    // Bob's mentor is a one-end.
    for (Kov::Instance* restricting : {myBob, myAnn}) {
        EXPECT_FALSE(driver->remove(restricting));
        EXPECT_EQ(driver->getStatus(), DBDriver::StatusRestricted);
        EXPECT_EQ(errorOf(*driver), kRestricted);
        ASSERT_TRUE(driver->rollback());
    }
    const struct {
        const char* what;
        std::function<void()> transaction;
        const char* refusal;  // null: committed
    } cases[] = {
        {"a shelf holding books",
         [&] { EXPECT_TRUE(driver->remove(myShelf)) << errorOf(*driver); },
         "Shelf 6 is linked to Book 1 at Holds_items"},
        {"an author of books",
         [&] { EXPECT_TRUE(driver->remove(myAuthor)) << errorOf(*driver); },
         "Author 5 is linked to Book 1 at Writes_works"},
        {"a member with a mentor, its loan taken back",
         [&] {
             ASSERT_TRUE(driver->remove(myBook, "borrower", myBob, "loans", association("Loans"),
                                        false));
             EXPECT_TRUE(driver->remove(myBob)) << errorOf(*driver);
         },
         "Member 4 is linked to Member 3 at Mentoring_mentor"},
        {"an author and the books it wrote, each taken from its other partners",
         [&] {
             ASSERT_TRUE(driver->remove(myBook, "borrower", myBob, "loans", association("Loans"),
                                        true));
             for (Kov::Instance* book : {myBook, myRareBook}) {
                 ASSERT_TRUE(driver->remove(book, "shelf", myShelf, "items", association("Holds"),
                                            true));
             }
             for (Kov::Instance* removed : {myBook, myAuthor, myRareBook}) {
                 EXPECT_TRUE(driver->remove(removed)) << errorOf(*driver);
             }
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto stored = snapshot(myDirectory.path());
        ASSERT_NO_FATAL_FAILURE(c.transaction());
        const bool committed = driver->commit();
        EXPECT_EQ(committed, c.refusal == nullptr) << errorOf(*driver);
        if (committed) break;
        EXPECT_EQ(driver->getStatus(), DBDriver::StatusChanged);
        EXPECT_EQ(errorOf(*driver), linked + c.refusal +
                                        ", which this program did not read; it can not be removed");
        EXPECT_EQ(snapshot(myDirectory.path()), stored);
        ASSERT_TRUE(driver->rollback());
    }
    auto reader = openDriver();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getTable(myModel.getBookClass())->size(), 0u);
    EXPECT_EQ(reader->getTable(myModel.getRareBookClass())->size(), 0u);
    EXPECT_EQ(reader->getTable(myModel.getAuthorClass())->size(), 0u);
    const Kov::FObject* shelf = reader->getTable(myModel.getShelfClass())->find(6);
    const Kov::FObject* bob = reader->getTable(myModel.getMemberClass())->find(4);
    ASSERT_TRUE(shelf != nullptr && bob != nullptr);
    EXPECT_TRUE(shelf->ends()[0].partners().empty());
    EXPECT_TRUE(bob->ends()[0].partners().empty());
}

// An id handed out twice (as a store whose files were damaged could) never
// replaces the object stored under it: the add fails and names the id.
TEST_F(FilesDriverStoreTest, AddingUnderAnIDItsClassStoresFailsAndReplacesNothing) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    const auto stored = snapshot(myDirectory.path());
    auto other = openDriver();
    ASSERT_TRUE(other);
    Kov::Instance* twin = object(myModel.getMemberClass(), 3);
    setField<String>(twin, "Name", "Twin");
    EXPECT_FALSE(other->add(twin));
    EXPECT_EQ(errorOf(*other),
              "FILES DRIVER: the object id 3 of a new Member is taken: the store holds a Member 3 "
              "already, which is kept; the transaction will be aborted");
    ASSERT_TRUE(other->rollback());
    ASSERT_TRUE(other->commit());
    EXPECT_EQ(snapshot(myDirectory.path()), stored);
    ASSERT_NO_FATAL_FAILURE(expectMemberNameInAFreshDriver("Ann"));
}

// Which class holds an id follows what the driver does: an id stays taken,
// in every class, while any class holds it, and is free again once the
// object holding it is removed, or the transaction that added it is rolled
// back.
TEST_F(FilesDriverStoreTest, AnIDIsTakenInEveryClassExactlyWhileAClassHoldsIt) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    Kov::Instance* book = object(myModel.getBookClass(), 60);
    ASSERT_TRUE(driver->add(book)) << errorOf(*driver);
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);
    const struct {
        const char* what;
        std::function<void()> before;
        Kov::Class* adding;
        unsigned long id;
        const char* holder;  // the object holding the id; null: the add succeeds
    } steps[] = {
        {"another class's object under a stored id", [] {}, myModel.getMemberClass(), 60,
         "a Book"},
        {"the same id in a subclass", [] {}, myModel.getRareBookClass(), 60, "a Book"},
        {"after an added object was rolled back",
         [&] {
             ASSERT_TRUE(driver->add(object(myModel.getTagClass(), 61)));
             ASSERT_TRUE(driver->rollback());
         },
         myModel.getShelfClass(), 61, nullptr},
        {"within the transaction that added it",
         [&] { ASSERT_TRUE(driver->add(object(myModel.getTagClass(), 62))); },
         myModel.getAuthorClass(), 62, "a Tag"},
        {"held by an object whose class name begins with a vowel",
         [&] { ASSERT_TRUE(driver->add(object(myModel.getAuthorClass(), 63))); },
         myModel.getTagClass(), 63, "an Author"},
        {"after the object holding it was removed",
         [&] {
             ASSERT_TRUE(driver->remove(book));
             ASSERT_TRUE(driver->commit()) << errorOf(*driver);
         },
         myModel.getMemberClass(), 60, nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(step.before());
        const bool added = driver->add(object(step.adding, step.id));
        EXPECT_EQ(added, step.holder == nullptr) << errorOf(*driver);
        if (step.holder != nullptr) {
            const std::string id = std::to_string(step.id);
            EXPECT_EQ(errorOf(*driver), "FILES DRIVER: the object id " + id + " of a new " +
                                            static_cast<const char*>(step.adding->getName()) +
                                            " is taken: the store holds " + step.holder + " " +
                                            id + " already, which is kept; the transaction will "
                                            "be aborted");
        }
        ASSERT_TRUE(driver->rollback());
    }
}

TEST_F(FilesDriverStoreTest, RefreshingARemovedObjectReportsItGoneAndMarksItRemoved) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    for (Kov::Instance* book : {myBook, myRareBook}) {
        ASSERT_TRUE(driver->remove(myAuthor, "works", book, "authors", association("Writes"), true));
    }
    ASSERT_TRUE(driver->remove(myAuthor));
    ASSERT_TRUE(driver->commit());
    Kov::Instance* author = object(myModel.getAuthorClass(), 5);
    EXPECT_FALSE(driver->refresh(author));
    EXPECT_EQ(driver->getStatus(), DBDriver::StatusGone);
    EXPECT_EQ(errorOf(*driver), "FILES DRIVER: This object is removed, refreshing removed instance??");
    EXPECT_TRUE(author->isRemoved());
    // What is gone can be neither changed nor removed again.
    const struct {
        const char* what;
        std::function<bool()> operation;
    } refused[] = {
        {"changed", [&] { return updateAsEngine(*driver, author); }},
        {"removed", [&] { return driver->remove(author); }},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(r.operation());
        EXPECT_EQ(driver->getStatus(), DBDriver::StatusGone);
        EXPECT_EQ(errorOf(*driver), std::string("FILES DRIVER: another program changed the store "
                                                "meanwhile: Author 5 is not stored (it may have "
                                                "been removed); it can not be ") + r.what);
    }
}

// The engine takes a one-end's former link back before it makes the new
// one: a one-end that holds another partner refuses a new link, naming it.
TEST_F(FilesDriverStoreTest, ANewPartnerOnAOneEndNeedsTheFormerLinkTakenBack) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    EXPECT_FALSE(link(*driver, myBook, "borrower", myAnn, "loans", "Loans"));
    EXPECT_EQ(errorOf(*driver),
              "FILES DRIVER: another program changed the store meanwhile: the link Loans between "
              "Book 1 (borrower) and Member 3 (loans) can not be made: Book 1 is linked to "
              "Member 4 at Loans_borrower");
    ASSERT_TRUE(driver->rollback());
    ASSERT_TRUE(driver->remove(myBook, "borrower", myBob, "loans", association("Loans"), false));
    ASSERT_TRUE(link(*driver, myBook, "borrower", myAnn, "loans", "Loans"));
    ASSERT_TRUE(driver->commit());
    Kov::FTable* members = driver->getTable(myModel.getMemberClass());
    EXPECT_EQ(members->find(3)->ends()[0].partners(), std::vector<uint32_t>{1});
    EXPECT_TRUE(members->find(4)->ends()[0].partners().empty());
    EXPECT_TRUE(driver->remove(myBob, "mentor", myAnn, "mentees", association("Mentoring"), false));
    EXPECT_TRUE(driver->remove(myBob)) << errorOf(*driver);
}

TEST_F(FilesDriverStoreTest, ARefreshReadsWhatAnotherDriverCommittedUnlessTheClassHasChanges) {
    auto first = openDriver();
    ASSERT_TRUE(first);
    fillLibrary(*first);
    ASSERT_TRUE(first->commit());
    auto second = openDriver();
    ASSERT_TRUE(second);
    Kov::Instance* theirs = object(myModel.getMemberClass(), 3);
    ASSERT_TRUE(second->refresh(theirs));
    setField<String>(theirs, "Name", "Annabel");
    ASSERT_TRUE(updateAsEngine(*second, theirs));
    ASSERT_TRUE(second->commit());

    Kov::Instance* mine = object(myModel.getMemberClass(), 3);
    ASSERT_TRUE(readInto(*first, mine));
    EXPECT_EQ(getField<String>(mine, "Name"), String("Annabel"));

    // A table with changes of this driver's own is not read again.
    setField<String>(mine, "Name", "Ann again");
    ASSERT_TRUE(updateAsEngine(*first, mine));
    setField<String>(theirs, "Name", "Anne");
    ASSERT_TRUE(updateAsEngine(*second, theirs));
    ASSERT_TRUE(second->commit());
    ASSERT_TRUE(readInto(*first, mine));
    EXPECT_EQ(getField<String>(mine, "Name"), String("Ann again"));

    // Removed by the other driver: gone for this one too.
    ASSERT_TRUE(first->rollback());
    Kov::Instance* author = object(myModel.getAuthorClass(), 5);
    for (Kov::Instance* book : {myBook, myRareBook}) {
        ASSERT_TRUE(second->remove(author, "works", book, "authors", association("Writes"), true));
    }
    ASSERT_TRUE(second->remove(author));
    ASSERT_TRUE(second->commit());
    EXPECT_FALSE(first->refresh(object(myModel.getAuthorClass(), 5)));
    EXPECT_EQ(first->getStatus(), DBDriver::StatusGone);
}

// The engine queues each of two additions of one link: the second finds
// the link as the first left it, and the store keeps it once.  A link an
// earlier version of this library stored twice loses one of its two
// places at each end when it is taken back.
TEST_F(FilesDriverStoreTest, ALinkMadeTwiceIsKeptOnceAndOneStoredTwiceLosesItsFirstPlace) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(link(*driver, myAuthor, "works", myBook, "authors", "Writes", true));
    ASSERT_TRUE(link(*driver, myBook, "authors", myAuthor, "works", "Writes", true));
    const auto partners = [&](Kov::Class* aClass, uint32_t anID) {
        return driver->getTable(aClass)->find(anID)->ends()[0].partners();
    };
    EXPECT_EQ(partners(myModel.getAuthorClass(), 5), (std::vector<uint32_t>{1, 2}));
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);

    ASSERT_NO_FATAL_FAILURE(storedTwice(*driver, myAuthor, myBook));
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);
    EXPECT_EQ(partners(myModel.getAuthorClass(), 5), (std::vector<uint32_t>{1, 2, 1}));
    ASSERT_TRUE(driver->remove(myAuthor, "works", myBook, "authors", association("Writes"), false));
    ASSERT_TRUE(driver->commit()) << errorOf(*driver);
    auto reader = openDriver();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->getTable(myModel.getAuthorClass())->find(5)->ends()[0].partners(),
              (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(reader->getTable(myModel.getBookClass())->find(1)->ends()[2].partners(),
              (std::vector<uint32_t>{5}));
}

TEST_F(FilesDriverStoreTest, AnObjectLinkedTwiceIsSelectedOnceThroughItsPartner) {
    {
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        fillLibrary(*driver);
        ASSERT_TRUE(driver->commit()) << errorOf(*driver);
        for (Kov::Instance* book : {myBook, myRareBook}) {
            ASSERT_NO_FATAL_FAILURE(storedTwice(*driver, myAuthor, book));
        }
        ASSERT_TRUE(driver->commit()) << errorOf(*driver);
        ASSERT_TRUE(driver->close());
    }
    // Stored works: 1, 2, 1, 2.
    EXPECT_EQ(selectedWorks(), (std::vector<unsigned long>{1, 2}));
}

// Past a few dozen links the repeated ones are found another way: still
// each object once, at its first place in link order.
TEST_F(FilesDriverStoreTest, ManyObjectsLinkedTwiceAreSelectedOnceAtTheirFirstPlace) {
    std::vector<unsigned long> expected{1, 2};
    {
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        fillLibrary(*driver);
        std::vector<Kov::Instance*> books;
        for (int i = 0; i < 40; ++i) {
            books.push_back(object(myModel.getBookClass(), driver->newObjectID()));
            ASSERT_TRUE(driver->add(books.back())) << errorOf(*driver);
        }
        // Linked from the last to the first, then each again.
        for (auto book = books.rbegin(); book != books.rend(); ++book) {
            ASSERT_TRUE(link(*driver, myAuthor, "works", *book, "authors", "Writes", true));
            expected.push_back((*book)->getObjectID());
        }
        ASSERT_TRUE(driver->commit()) << errorOf(*driver);
        for (Kov::Instance* book : books) {
            ASSERT_NO_FATAL_FAILURE(storedTwice(*driver, myAuthor, book));
        }
        ASSERT_NO_FATAL_FAILURE(storedTwice(*driver, myAuthor, myBook));
        ASSERT_TRUE(driver->commit()) << errorOf(*driver);
        ASSERT_TRUE(driver->close());
    }
    // The Book cursor delivers before the RareBook one.
    expected.erase(std::find(expected.begin(), expected.end(), 2ul));
    expected.push_back(2);
    EXPECT_EQ(selectedWorks(), expected);
}

TEST_F(FilesDriverStoreTest, RollbackForgetsChangedTablesAndKeepsObjectIDs) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    const std::string members = kovtest::readFile(myDirectory.file("Member.cls"));
    Kov::FTable* table = driver->getTable(myModel.getMemberClass());
    // After a commit a rollback drops nothing.
    ASSERT_TRUE(driver->rollback());
    EXPECT_EQ(driver->findTable(myModel.getMemberClass()), table);

    Kov::Instance* carl = object(myModel.getMemberClass(), driver->newObjectID());
    ASSERT_TRUE(driver->add(carl));
    Kov::Instance* tag = object(myModel.getTagClass(), driver->newObjectID());
    ASSERT_TRUE(driver->add(tag));
    ASSERT_TRUE(driver->rollback());
    EXPECT_EQ(driver->findTable(myModel.getMemberClass()), nullptr);
    EXPECT_EQ(driver->getTable(myModel.getMemberClass())->size(), 2u);
    EXPECT_EQ(driver->getTable(myModel.getTagClass())->size(), 0u);
    EXPECT_EQ(driver->newObjectID(), 9u);
    ASSERT_TRUE(driver->commit());
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Member.cls")), members);
    EXPECT_FALSE(kovtest::fileExists(myDirectory.file("Tag.cls")));
}

// A commit of record changes appends to the journal and replaces no file;
// closing folds the journal into the classes it changed, and only those.
TEST_F(FilesDriverStoreTest, ACommitOfChangedRecordsOnlyAppendsToTheJournal) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    fillLibrary(*driver);
    ASSERT_TRUE(driver->commit());
    const ino_t header = inodeOf(database());
    const ino_t books = inodeOf(myDirectory.file("Book.cls"));
    const ino_t members = inodeOf(myDirectory.file("Member.cls"));
    const ino_t layout = inodeOf(myDirectory.file("Member.layout"));
    const std::string journal = database() + ".journal";
    // Nothing changed, nothing written: the ids are in the header already.
    ASSERT_TRUE(driver->commit());
    EXPECT_EQ(inodeOf(database()), header);
    EXPECT_EQ(kovtest::readFile(journal), "");
    setField<String>(myAnn, "Name", "Anne");
    ASSERT_TRUE(updateAsEngine(*driver, myAnn));
    ASSERT_TRUE(driver->commit());
    EXPECT_EQ(inodeOf(database()), header);
    EXPECT_EQ(inodeOf(myDirectory.file("Book.cls")), books);
    EXPECT_EQ(inodeOf(myDirectory.file("Member.cls")), members);
    EXPECT_FALSE(kovtest::readFile(journal).empty());

    ASSERT_TRUE(driver->close());
    EXPECT_NE(inodeOf(database()), header);
    EXPECT_EQ(inodeOf(myDirectory.file("Book.cls")), books);
    EXPECT_NE(inodeOf(myDirectory.file("Member.cls")), members);
    EXPECT_EQ(inodeOf(myDirectory.file("Member.layout")), layout);
    EXPECT_EQ(kovtest::readFile(journal), "");
    EXPECT_NE(kovtest::readFile(myDirectory.file("Member.cls")).find("Anne"), std::string::npos);
}

// What a crash left of an append is ignored by every reader and cut off
// by the next commit, whose entry follows the last whole one.
TEST_F(FilesDriverStoreTest, AnAppendCutShortIsIgnoredAndCutOffByTheNextCommit) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    ASSERT_NO_FATAL_FAILURE(journalAnne(*driver));
    const std::string journal = database() + ".journal";
    const std::string whole = kovtest::readFile(journal);
    ASSERT_FALSE(whole.empty());
    // Half of what a second commit's entry would be.
    Kov::FilesJournal entries;
    std::string error;
    ASSERT_TRUE(Kov::decodeJournal(whole, entries, error)) << error;
    ASSERT_EQ(entries.entries.size(), 1u);
    Kov::FilesJournalEntry next = entries.entries[0];
    next.sequence = 2;
    std::string nextBytes;
    ASSERT_TRUE(Kov::encodeJournalEntry(next, nextBytes, error)) << error;
    const std::string torn = whole + nextBytes.substr(0, nextBytes.size() / 2);
    kovtest::writeFile(journal, torn);

    // A program that only reads leaves it as it is, closed or not.
    {
        auto reader = openDriver();
        ASSERT_TRUE(reader);
        ASSERT_NO_FATAL_FAILURE(expectMemberNameInAFreshDriver("Anne"));
        ASSERT_NE(reader->getTable(myModel.getMemberClass()), nullptr) << errorOf(*reader);
        ASSERT_TRUE(reader->close());
    }
    EXPECT_EQ(kovtest::readFile(journal), torn);

    std::unique_ptr<Kov::FilesDriver> other;
    ASSERT_NO_FATAL_FAILURE(renameAnneThroughAnotherDriver(other));

    ASSERT_TRUE(Kov::decodeJournal(kovtest::readFile(journal), entries, error)) << error;
    EXPECT_EQ(entries.entries.size(), 2u);
    EXPECT_EQ(entries.completeLength, kovtest::readFile(journal).size());
    ASSERT_NO_FATAL_FAILURE(expectMemberNameInAFreshDriver("Annie"));
}

// A commit's entry carries what it changed in the header, not the user
// and the password verifier.  A change no entry can carry (here the
// password field, as another program of the format may leave it, which
// becomes a verifier) rewrites the header instead, and folds the journal.
TEST_F(FilesDriverStoreTest, AnEntryCarriesWhatItsCommitChangedInTheHeader) {
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    ASSERT_NO_FATAL_FAILURE(journalAnne(*driver));
    driver.reset();  // not closed: the journal stays

    const std::string journal = database() + ".journal";
    Kov::FilesHeader header;
    Kov::FilesJournal entries;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(database()), header, error)) << error;
    ASSERT_TRUE(Kov::decodeJournal(kovtest::readFile(journal), entries, error)) << error;
    ASSERT_EQ(entries.entries.size(), 1u);
    const Kov::FilesJournalEntry& entry = entries.entries[0];
    EXPECT_EQ(entry.header.find(header.passwordField), std::string::npos);
    EXPECT_EQ(header.files["Member"], 1);
    ASSERT_TRUE(Kov::applyHeaderChange(entry.header, header, error)) << error;
    EXPECT_EQ(header.files["Member"], 2);

    header.passwordField = "pw";
    kovtest::writeFile(database(), Kov::encodeHeader(header));
    ASSERT_TRUE(kovtest::rebaseJournal(database()));
    const ino_t headerFile = inodeOf(database());
    std::unique_ptr<Kov::FilesDriver> other;
    ASSERT_NO_FATAL_FAILURE(renameAnneThroughAnotherDriver(other));
    EXPECT_NE(inodeOf(database()), headerFile);
    EXPECT_EQ(kovtest::readFile(journal), "");
    Kov::FilesHeader rewritten;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(database()), rewritten, error)) << error;
    EXPECT_EQ(rewritten.files["Member"], 3);
    EXPECT_TRUE(Kov::isPasswordVerifier(rewritten.passwordField)) << rewritten.passwordField;
    other.reset();
    ASSERT_NO_FATAL_FAILURE(expectMemberNameInAFreshDriver("Annie"));
}

// Folding writes the class file whole, as the class file format has it.
TEST_F(FilesDriverStoreTest, AddingOneObjectToAThousandRewritesTheWholeClassAtTheFold) {
    {
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(driver->add(object(myModel.getTagClass(), driver->newObjectID())));
        }
        ASSERT_TRUE(driver->commit());
    }
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    ASSERT_TRUE(driver->add(object(myModel.getTagClass(), driver->newObjectID())));
    ASSERT_TRUE(driver->commit());
    ASSERT_TRUE(driver->close());
    const std::string tags = kovtest::readFile(myDirectory.file("Tag.cls"));
    EXPECT_EQ(tags.substr(0, 4), Bytes().i32(1001).str());
    EXPECT_EQ(tags.size(), 4 + 1001 * (4 + 4 + 5 + 1));
    Kov::FilesHeader header;
    std::string error;
    ASSERT_TRUE(Kov::decodeHeader(kovtest::readFile(database()), header, error)) << error;
    EXPECT_EQ(header.files, (std::map<std::string, int32_t>{{"Tag", 2}}));
}

// A commit that changes a large part of a class (more than 1024 records
// and more than a quarter of the class) rewrites it rather than journal
// it; a smaller one goes to the journal.
TEST_F(FilesDriverStoreTest, ACommitChangingMuchOfAClassRewritesItInsteadOfJournaling) {
    const struct {
        int stored;  // tags in the class before
        int added;   // by the commit
        bool journaled;
    } cases[] = {
        {1, 1100, false},
        {1, 1024, true},
        {3000, 1100, false},
        {4000, 1100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.added) + " added to " + std::to_string(c.stored));
        kovtest::TempDirectory directory;
        const std::string database = directory.file("database.kov");
        Kov::FilesDriver driver;
        driver.setPasswordIterations(kovtest::kTestIterations);
        ASSERT_TRUE(driver.open("u1", "pw", database.c_str(), ""));
        for (int i = 0; i < c.stored; ++i) {
            ASSERT_TRUE(driver.add(object(myModel.getTagClass(), driver.newObjectID())));
        }
        ASSERT_TRUE(driver.commit());
        const ino_t tags = inodeOf(directory.file("Tag.cls"));
        for (int i = 0; i < c.added; ++i) {
            ASSERT_TRUE(driver.add(object(myModel.getTagClass(), driver.newObjectID())));
        }
        ASSERT_TRUE(driver.commit());
        const std::string journal = kovtest::fileExists(database + ".journal")
                                        ? kovtest::readFile(database + ".journal")
                                        : std::string();
        EXPECT_EQ(journal.size() > 1000, c.journaled);
        EXPECT_EQ(inodeOf(directory.file("Tag.cls")) == tags, c.journaled);
        ASSERT_TRUE(driver.close());
        EXPECT_EQ(kovtest::readFile(directory.file("Tag.cls")).substr(0, 4),
                  Bytes().i32(static_cast<uint32_t>(c.stored + c.added)).str());
    }
}

TEST_F(FilesDriverStoreTest, AClassWhoseFileCannotBeUsedIsRefusedAndNeverRewritten) {
    const std::string tag = Bytes().i32(1).i32(5).i32(0).string("abc").byte(1).str();
    struct Case {
        const char* what;
        std::string bytes;
        bool restricted;
        const char* message;
    };
    const Case cases[] = {
        {"cut short", tag.substr(0, tag.size() - 1), false, "is damaged"},
        {"empty", "", false, "is damaged"},
        {"longer than its records", tag + std::string(3, '\0'), false, "is damaged"},
        {"with a count beyond its size", Bytes().i32(5000).str() + tag.substr(4), false,
         "is damaged"},
        {"not both readable and writable", tag, true, "can not be both read and written"},
    };
    // A store to put the files into.
    ASSERT_TRUE(openDriver());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kovtest::writeFile(myDirectory.file("Tag.cls"), c.bytes);
        FaultyFileSystem files;
        if (c.restricted) files.restrict(myDirectory.file("Tag.cls"));
        auto driver = openDriver(files);
        ASSERT_TRUE(driver);
        EXPECT_EQ(driver->getTable(myModel.getTagClass()), nullptr);
        EXPECT_NE(errorOf(*driver).find(c.message), std::string::npos) << errorOf(*driver);
        EXPECT_FALSE(driver->add(object(myModel.getTagClass(), driver->newObjectID())));
        Kov::Instance* existing = object(myModel.getTagClass(), 5);
        EXPECT_FALSE(updateAsEngine(*driver, existing));
        EXPECT_FALSE(driver->remove(existing));
        EXPECT_FALSE(driver->refresh(existing));
        // The other classes work, and commits leave the file alone.
        EXPECT_TRUE(driver->add(object(myModel.getAuthorClass(), driver->newObjectID())));
        EXPECT_TRUE(driver->commit()) << errorOf(*driver);
        EXPECT_TRUE(driver->close());
        EXPECT_EQ(kovtest::readFile(myDirectory.file("Tag.cls")), c.bytes);
    }
}

TEST_F(FilesDriverStoreTest, ValuesBeyond32BitsAreRefusedNotCut) {
    struct Case {
        const char* what;
        void (*assign)(Kov::Instance*);
        bool stored;
    };
    const Case cases[] = {
        {"unsigned long 2^32", [](Kov::Instance* o) { setField<unsigned long>(o, "Code", 1ul << 32); }, false},
        {"unsigned long 2^32-1", [](Kov::Instance* o) { setField<unsigned long>(o, "Code", (1ul << 32) - 1); }, true},
        {"long 2^31", [](Kov::Instance* o) { setField<long>(o, "Serial", 1l << 31); }, false},
        {"long -2^31-1", [](Kov::Instance* o) { setField<long>(o, "Serial", -(1l << 31) - 1); }, false},
        {"long -2^31", [](Kov::Instance* o) { setField<long>(o, "Serial", -(1l << 31)); }, true},
        {"timestamp days 2^31", [](Kov::Instance* o) {
             Timestamp t;
             t.setAllDays(1l << 31);
             setField<Timestamp>(o, "Published", t);
         }, false},
        {"object id 2^32", [](Kov::Instance* o) { o->setObjectID(1ul << 32); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        Kov::Instance* stored = object(myModel.getBookClass(), driver->newObjectID());
        ASSERT_TRUE(driver->add(stored));
        ASSERT_TRUE(driver->commit());
        const std::string before = kovtest::readFile(myDirectory.file("Book.cls"));

        Kov::Instance* added = object(myModel.getBookClass(), driver->newObjectID());
        c.assign(added);
        EXPECT_EQ(driver->add(added), c.stored);
        if (!c.stored) {
            EXPECT_NE(errorOf(*driver).find("32 bits"), std::string::npos) << errorOf(*driver);
        }
        c.assign(stored);
        EXPECT_EQ(updateAsEngine(*driver, stored), c.stored);
        ASSERT_TRUE(driver->rollback());
        EXPECT_EQ(kovtest::readFile(myDirectory.file("Book.cls")), before);
        ASSERT_TRUE(driver->close());
        std::filesystem::remove(myDirectory.file("Book.cls"));
        std::filesystem::remove(myDirectory.file("Book.layout"));
        std::filesystem::remove(database());
        std::filesystem::remove(database() + ".journal");
    }
}

TEST_F(FilesDriverStoreTest, AClassNameThatIsNoFileNameIsRefused) {
    class Odd : public Model {
    public:
        Odd() : Model("Odd") {}
        void defineModel() override { addClass("../Tag", 1, Tag::getInstance); }
    } odd;
    odd.defineModel();
    auto driver = openDriver();
    ASSERT_TRUE(driver);
    Kov::Instance* tag = object(odd.getClass("../Tag"), driver->newObjectID());
    EXPECT_FALSE(driver->add(tag));
    EXPECT_NE(errorOf(*driver).find("can not name a file"), std::string::npos);
}

// The store as the next program finds it, with any journal folded into
// its class files: opened, recovered if need be, folded and closed.  An empty
// journal is the same store as none.
std::map<std::string, std::string> settled(const std::string& aDirectory) {
    Kov::FilesDriver driver;
    EXPECT_TRUE(driver.open("u1", "pw", (aDirectory + "/database.kov").c_str(), ""))
        << static_cast<const char*>(driver.getErrorMessage());
    EXPECT_TRUE(driver.foldJournal()) << static_cast<const char*>(driver.getErrorMessage());
    EXPECT_TRUE(driver.close());
    auto files = snapshot(aDirectory);
    auto journal = files.find("database.kov.journal");
    if (journal != files.end() && journal->second.empty()) files.erase(journal);
    return files;
}

// The names of the files in which two snapshots differ.
std::string differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != bytes) names += name + " ";
    }
    for (const auto& [name, bytes] : b) {
        if (a.find(name) == a.end()) names += name + " ";
    }
    return names;
}

// Each file operation of a commit fails in turn, once as a failure the
// process survives (the engine then rolls back) and once as the point
// where the process dies; a later open finds the old or the new store, and
// a commit reported done is always there.  So for a commit that writes
// whole files, one that appends to the journal, and the fold of the
// journal when the store is closed (which never loses the commits in it).
TEST_F(FilesDriverStoreTest, ACommitInterruptedAtAnyFileOperationKeepsTheStoreWhole) {
    const struct {
        const char* what;
        bool tagStored;  // every class the transaction touches has its files
        bool journaled;  // the old store has a commit in its journal
        bool atClose;    // the failures hit the fold at close
    } scenarios[] = {
        {"a commit that writes whole files", false, false, false},
        {"a commit that writes whole files and folds the journal", false, true, false},
        {"a commit that appends to the journal", true, false, false},
        {"the fold at close", true, true, true},
    };

    // One transaction of the engine: a change, a new object, a link moved
    // (the former one taken back first), a removal (after its unlinking).
    auto transaction = [this](Kov::FilesDriver& aDriver) {
        Kov::Instance* book = object(myModel.getBookClass(), 1);
        EXPECT_TRUE(aDriver.refresh(book));
        setField<String>(book, "Title", "Children of Dune");
        EXPECT_TRUE(updateAsEngine(aDriver, book));
        Kov::Instance* tag = object(myModel.getTagClass(), aDriver.newObjectID());
        setField<String>(tag, "Name", "classic");
        EXPECT_TRUE(aDriver.add(tag));
        Kov::Instance* ann = object(myModel.getMemberClass(), 3);
        Kov::Instance* bob = object(myModel.getMemberClass(), 4);
        EXPECT_TRUE(aDriver.remove(book, "borrower", bob, "loans", association("Loans"), true));
        EXPECT_TRUE(aDriver.add(book, "borrower", ann, "loans", association("Loans"), true));
        Kov::Instance* author = object(myModel.getAuthorClass(), 5);
        Kov::Instance* rare = object(myModel.getRareBookClass(), 2);
        EXPECT_TRUE(aDriver.remove(author, "works", book, "authors", association("Writes"), false));
        EXPECT_TRUE(aDriver.remove(author, "works", rare, "authors", association("Writes"), false));
        EXPECT_TRUE(aDriver.remove(author));
    };

    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        // The old store.
        kovtest::TempDirectory original;
        {
            Kov::FilesDriver driver;
            driver.setPasswordIterations(kovtest::kTestIterations);
            ASSERT_TRUE(driver.open("u1", "pw", original.file("database.kov").c_str(), ""));
            fillLibrary(driver);
            if (scenario.tagStored) {
                Kov::Instance* tag = object(myModel.getTagClass(), driver.newObjectID());
                setField<String>(tag, "Name", "first");
                ASSERT_TRUE(driver.add(tag));
            }
            ASSERT_TRUE(driver.commit());
            if (scenario.journaled) {
                setField<String>(myAnn, "Name", "Anne");
                ASSERT_TRUE(updateAsEngine(driver, myAnn));
                ASSERT_TRUE(driver.commit());
            }
            // Not closed: the journal stays.
        }
        ASSERT_EQ(!kovtest::readFile(original.file("database.kov.journal")).empty(),
                  scenario.journaled);

        // The store before the step and after it, and the operations the
        // step takes.  Before the commit the transaction has reserved its
        // object id; before the close the commit is done, but the ids are
        // not handed back.
        FaultyFileSystem counting;
        int operations;
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> after;
        {
            kovtest::TempDirectory directory;
            copyFiles(original.path(), directory.path());
            {
                Kov::FilesDriver driver(counting);
                ASSERT_TRUE(driver.open("u1", "pw", directory.file("database.kov").c_str(), ""));
                transaction(driver);
                if (scenario.atClose) {
                    ASSERT_TRUE(driver.commit());
                }
            }
            before = settled(directory.path());
        }
        {
            kovtest::TempDirectory directory;
            copyFiles(original.path(), directory.path());
            {
                Kov::FilesDriver driver(counting);
                ASSERT_TRUE(driver.open("u1", "pw", directory.file("database.kov").c_str(), ""));
                transaction(driver);
                counting.arm(FaultyFileSystem::Mode::Off, 0);
                if (scenario.atClose) {
                    ASSERT_TRUE(driver.commit());
                    counting.arm(FaultyFileSystem::Mode::Off, 0);
                    ASSERT_TRUE(driver.close());
                } else {
                    ASSERT_TRUE(driver.commit());
                }
                operations = counting.count();
            }
            const std::string journal = directory.file("database.kov.journal");
            EXPECT_EQ(kovtest::fileExists(journal) && !kovtest::readFile(journal).empty(),
                      scenario.tagStored && !scenario.atClose);
            after = settled(directory.path());
        }
        ASSERT_NE(before, after);
        ASSERT_GT(operations, scenario.tagStored && !scenario.atClose ? 4 : 20);

        for (auto mode : {FaultyFileSystem::Mode::FailOne, FaultyFileSystem::Mode::CrashFrom}) {
            for (int failing = 1; failing <= operations; ++failing) {
                SCOPED_TRACE(std::string(mode == FaultyFileSystem::Mode::FailOne ? "fail"
                                                                                 : "crash") +
                             " at operation " + std::to_string(failing));
                kovtest::TempDirectory directory;
                copyFiles(original.path(), directory.path());
                FaultyFileSystem files;
                bool committed;
                {
                    Kov::FilesDriver driver(files);
                    ASSERT_TRUE(
                        driver.open("u1", "pw", directory.file("database.kov").c_str(), ""));
                    transaction(driver);
                    if (scenario.atClose) {
                        ASSERT_TRUE(driver.commit());
                        files.arm(mode, failing);
                        // Folded or not, the store holds the commit:
                        // before and after both do.
                        driver.close();
                        committed = false;
                    } else {
                        files.arm(mode, failing);
                        committed = driver.commit();
                        if (!committed) {
                            EXPECT_NE(errorOf(driver).find("left as it was"), std::string::npos);
                        }
                    }
                    if (mode == FaultyFileSystem::Mode::FailOne && !scenario.atClose) {
                        // The engine rolls back; the driver reads the store again.
                        if (!committed) {
                            ASSERT_TRUE(driver.rollback());
                        }
                        Kov::Instance* book = object(myModel.getBookClass(), 1);
                        ASSERT_TRUE(readInto(driver, book)) << errorOf(driver);
                        EXPECT_EQ(getField<String>(book, "Title"),
                                  String(committed ? "Children of Dune" : "Dune"));
                    }
                    // Destroyed without close, as after a crash.
                }
                const auto found = settled(directory.path());
                EXPECT_TRUE(found == before || found == after)
                    << "differ from before: " << differences(found, before)
                    << "; from after: " << differences(found, after);
                if (committed) {
                    EXPECT_TRUE(found == after) << differences(found, after);
                } else if (mode == FaultyFileSystem::Mode::FailOne && !scenario.atClose) {
                    EXPECT_TRUE(found == before) << differences(found, before);
                }
            }
        }
    }
}

}  // namespace
