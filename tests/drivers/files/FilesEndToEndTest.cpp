// End-to-end tests of the flat-file store: a model in the generated form
// opened on the plug-in kovflsm13 by name, changed in transactions through
// the engine, and read back by this process and by a second one.
#include "FieldAccess.h"
#include "LibraryDump.h"
#include "LibraryModel.h"
#include "TempDirectory.h"

#include <db/DBDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <regex>
#include <sys/wait.h>
#include <vector>

namespace {

// What a second process prints for the store, and its exit code.
std::pair<std::string, int> readInAnotherProcess(const std::string& aDatabase) {
    const std::string command =
        std::string("'") + KOV_FILES_STORE_READER + "' '" + aDatabase + "' u1 pw";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string codeOf(const Kov::Exception& anException) { return anException.getCode(); }

// A dump without the versions, which every write steps (an undo is a new
// write), and with the ids of every "[...]" list sorted, since a member's
// order in memory is the order in which it gained its partners.
std::string comparable(const std::string& aDump) {
    const std::string unversioned = std::regex_replace(aDump, std::regex(" v[0-9]+ "), " ");
    std::string text;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = unversioned.find('[', at);
        if (open == std::string::npos) break;
        const std::size_t close = unversioned.find(']', open);
        text += unversioned.substr(at, open + 1 - at);
        std::vector<unsigned long> ids;
        std::size_t digit = open + 1;
        while (digit < close) {
            std::size_t end = digit;
            while (end < close && std::isdigit(static_cast<unsigned char>(unversioned[end]))) ++end;
            if (end > digit) ids.push_back(std::stoul(unversioned.substr(digit, end - digit)));
            digit = end + 1;
        }
        std::sort(ids.begin(), ids.end());
        for (std::size_t i = 0; i < ids.size(); ++i) text += (i > 0 ? " " : "") + std::to_string(ids[i]);
        at = close;
    }
    return text + unversioned.substr(at);
}

class FilesEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // New stores need not pay for a full-strength password hash here.
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        myDatabase = myDirectory.file("database.kov");
    }

    void open(Library& aModel) { aModel.open("kovflsm13", "u1", "pw", myDatabase.c_str(), ""); }

    // The library of these tests, committed in one transaction; its objects
    // are held by the test until the model closes.
    void fill(Library& aModel) {
        aModel.startTransaction();
        Book* dune = (Book*)aModel.getBookClass()->newInstance();
        kovtest::clearFields(dune);
        dune->setTitle("Dune");
        dune->setCode(7);
        dune->setPages(412);
        dune->setCopies(3);
        dune->setSerial(-5);
        dune->setPrice(9.5);
        dune->setWeight(0.75f);
        dune->setAvailable(true);
        Timestamp published(1965, 8, 1, 12, 30, 0);
        dune->setPublished(published);
        dune->setNotes("first edition, with a very long note that no maximum length cuts");
        dune->setCover(Blob("\x01\x00\xff", 3));
        RareBook* folio = (RareBook*)aModel.getRareBookClass()->newInstance();
        kovtest::clearFields(folio);
        folio->setTitle("Folio, a title longer than forty characters in all");
        folio->setEstimate(1e6);
        Book* plain = (Book*)aModel.getBookClass()->newInstance();
        kovtest::clearFields(plain);
        plain->setTitle("Plain");
        Member* ann = (Member*)aModel.getMemberClass()->newInstance();
        kovtest::clearFields(ann);
        ann->setName("Ann");
        Member* bob = (Member*)aModel.getMemberClass()->newInstance();
        kovtest::clearFields(bob);
        bob->setName("Bob");
        Author* frank = (Author*)aModel.getAuthorClass()->newInstance();
        kovtest::clearFields(frank);
        frank->setName("Frank");
        Shelf* shelf = (Shelf*)aModel.getShelfClass()->newInstance();
        kovtest::clearFields(shelf);
        shelf->setLabel("A-1");
        dune->setborrower(bob);
        folio->setborrower(bob);
        dune->setshelf(shelf);
        folio->setshelf(shelf);
        frank->addworks(dune);
        frank->addworks(folio);
        ann->addmentees(bob);
        aModel.commit();
        myHeld = {dune, folio, plain, ann, bob, frank, shelf};
    }

    // What a model opened afresh reads back from the files.
    std::string readBack() {
        Library fresh;
        open(fresh);
        std::string text = kovtest::dumpLibrary(fresh);
        fresh.close();
        return comparable(text);
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
    std::vector<Pointer<Instance>> myHeld;
};

TEST_F(FilesEndToEndTest, WhatOneProcessCommitsAnotherReadsBackUnchanged) {
    {
        Library library;
        open(library);
        fill(library);
        myHeld.clear();
        library.close();
    }
    // What this process reads from the store once its objects are gone.
    std::string written;
    {
        Library library;
        open(library);
        written = kovtest::dumpLibrary(library);
        library.close();
    }
    // Ids in creation order: Dune 1, Folio 2, Plain 3, Ann 4, Bob 5,
    // Frank 6, shelf 7.  Strings keep their declared maximum: 40 for Title.
    EXPECT_EQ(written,
              "Book 1 v0 Title=Dune Code=7 borrower=5 shelf=7 authors=[6] Pages=412 Copies=3 "
              "Serial=-5 Price=9.5 Weight=0.75 Available=1 Published=" +
                  std::to_string(Timestamp(1965, 8, 1, 12, 30, 0).getAllDays()) + "/45000 "
              "Notes=first edition, with a very long note that no maximum length cuts "
              "Cover=0100ff\n"
              "Book 3 v0 Title=Plain Code=0 borrower=- shelf=- authors=[] Pages=0 Copies=0 "
              "Serial=0 Price=0 Weight=0 Available=0 Published=0/0 Notes= Cover=\n"
              "RareBook 2 v0 Title=Folio, a title longer than forty charact Code=0 "
              "borrower=5 shelf=7 authors=[6] Pages=0 Copies=0 Serial=0 Price=0 Weight=0 "
              "Available=0 Published=0/0 Notes= Cover= Estimate=1000000\n"
              "Member 4 v0 Name=Ann loans=[] mentor=- mentees=[5]\n"
              "Member 5 v0 Name=Bob loans=[1 2] mentor=4 mentees=[]\n"
              "Author 6 v0 Name=Frank works=[1 2]\n"
              "Shelf 7 v0 Label=A-1 items=[1 2]\n")
        << written;
    const auto [read, status] = readInAnotherProcess(myDatabase);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read, written);
}

TEST_F(FilesEndToEndTest, ThePlugInIsFoundByNameAndEachEntryCallMakesADriver) {
    void* library = ::dlopen(KOV_FILES_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto gdd = reinterpret_cast<Kov::DBDriver* (*)()>(::dlsym(library, "gdd"));
    ASSERT_NE(gdd, nullptr);
    Kov::DBDriver* first = gdd();
    Kov::DBDriver* second = gdd();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isTracing());
    first->destroy();
    EXPECT_TRUE(second->open("u1", "pw", myDatabase.c_str(), ""));
    EXPECT_EQ(second->newObjectID(), 1u);
    EXPECT_TRUE(second->close());
    delete second;
}

TEST_F(FilesEndToEndTest, PartnersAreFetchedLazilyAfterReopening) {
    {
        Library library;
        open(library);
        fill(library);
        myHeld.clear();
        library.close();
    }
    Library library;
    open(library);
    Pointer<Book> dune = (Book*)library.getInstance(1, library.getItemClass());
    ASSERT_TRUE(dune != nullptr);
    EXPECT_EQ(dune->getTitle(), String("Dune"));
    Member* bob = dune->getborrower();
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->getName(), String("Bob"));
    EXPECT_EQ(bob->getObjectID(), 5u);
    EXPECT_EQ(bob->getloans().size(), 2);
    EXPECT_EQ(bob->getloans().at(0), dune);
    EXPECT_EQ(bob->getmentor()->getName(), String("Ann"));
    EXPECT_EQ(dune->getauthors().at(0)->getName(), String("Frank"));
    EXPECT_EQ(library.getInstance(99, library.getItemClass()), nullptr);
    library.close();
}

TEST_F(FilesEndToEndTest, RemovingAShelfCascadesToItsItems) {
    Library library;
    open(library);
    fill(library);
    library.startTransaction();
    Pointer<Book> dune = (Book*)myHeld[0].getInstance();
    Pointer<RareBook> folio = (RareBook*)myHeld[1].getInstance();
    // Free the books of their restricting loans first.
    dune->setborrower(nullptr);
    folio->setborrower(nullptr);
    myHeld[6]->remove();
    library.commit();
    EXPECT_TRUE(dune->isRemoved());
    EXPECT_TRUE(folio->isRemoved());
    myHeld.clear();
    dune = nullptr;
    folio = nullptr;
    library.close();

    const auto [read, status] = readInAnotherProcess(myDatabase);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read,
              "Book 3 v0 Title=Plain Code=0 borrower=- shelf=- authors=[] Pages=0 Copies=0 "
              "Serial=0 Price=0 Weight=0 Available=0 Published=0/0 Notes= Cover=\n"
              "Member 4 v0 Name=Ann loans=[] mentor=- mentees=[5]\n"
              "Member 5 v0 Name=Bob loans=[] mentor=4 mentees=[]\n"
              "Author 6 v0 Name=Frank works=[]\n")
        << read;
}

TEST_F(FilesEndToEndTest, ARestrictedRemovalFailsTheCommitAndChangesNothing) {
    Library library;
    open(library);
    fill(library);
    library.close();
    const std::string books = kovtest::readFile(myDirectory.file("Book.cls"));
    const std::string members = kovtest::readFile(myDirectory.file("Member.cls"));
    myHeld.clear();

    open(library);
    Pointer<Member> bob = (Member*)library.getInstance(5, library.getMemberClass());
    ASSERT_TRUE(bob != nullptr);
    library.startTransaction();
    bob->remove();
    try {
        library.commit();
        FAIL() << "the removal of a member with loans was committed";
    } catch (const Kov::Exception& e) {
        EXPECT_EQ(codeOf(e), "COMFAIL");
        EXPECT_STREQ(e.getMessage(),
                     "FILES DRIVER: There are still associated objects stored, that restrict the "
                     "removal of this object. The transaction will be aborted");
    }
    EXPECT_FALSE(bob->isRemoved());
    bob = nullptr;
    library.close();
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Book.cls")), books);
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Member.cls")), members);
}

TEST_F(FilesEndToEndTest, ValuesBeyond32BitsFailTheCommitInsteadOfBeingCut) {
    Library library;
    open(library);
    fill(library);
    const std::string books = kovtest::readFile(myDirectory.file("Book.cls"));
    library.startTransaction();
    ((Book*)myHeld[0].getInstance())->setCode(1ul << 32);
    try {
        library.commit();
        FAIL() << "a code of 2^32 was committed";
    } catch (const Kov::Exception& e) {
        EXPECT_EQ(codeOf(e), "COMFAIL");
        EXPECT_NE(std::string(e.getMessage()).find("does not fit in 32 bits"), std::string::npos)
            << e.getMessage();
    }
    myHeld.clear();
    library.close();
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Book.cls")), books);
}

TEST_F(FilesEndToEndTest, ARefreshSeesWhatAnotherModelCommitted) {
    Library first;
    open(first);
    fill(first);
    Pointer<Book> mine = (Book*)myHeld[2].getInstance();
    myHeld.clear();

    Library second;
    open(second);
    Pointer<Book> theirs = (Book*)second.getInstance(3, second.getBookClass());
    ASSERT_TRUE(theirs != nullptr);
    second.startTransaction();
    theirs->setTitle("Plain, revised");
    second.commit();

    mine->refresh();
    EXPECT_EQ(mine->getTitle(), String("Plain, revised"));
    EXPECT_EQ(mine->getVersion(), 1u);

    second.startTransaction();
    theirs->remove();
    second.commit();
    theirs = nullptr;
    second.close();
    // Gone from the store: the refresh raises nothing, and locking a
    // flat-file object never fails.
    EXPECT_NO_THROW(mine->refresh());
    first.startTransaction();
    EXPECT_NO_THROW(mine->lock());
    first.rollback();
    mine = nullptr;
    first.close();
}

TEST_F(FilesEndToEndTest, ARolledBackTransactionLeavesTheFilesAsTheyWere) {
    Library library;
    open(library);
    fill(library);
    const std::string books = kovtest::readFile(myDirectory.file("Book.cls"));
    library.startTransaction();
    ((Book*)myHeld[0].getInstance())->setTitle("Dune, changed");
    Tag* tag = (Tag*)library.getTagClass()->newInstance();
    kovtest::clearFields(tag);
    library.rollback();
    library.startTransaction();
    Tag* next = (Tag*)library.getTagClass()->newInstance();
    kovtest::clearFields(next);
    // The id of the rolled back tag is not handed out again.
    EXPECT_EQ(next->getObjectID(), 9u);
    library.rollback();
    myHeld.clear();
    library.close();
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Book.cls")), books);
    EXPECT_FALSE(kovtest::fileExists(myDirectory.file("Tag.cls")));
}

// A transaction that changes, moves, unlinks, removes and adds is undone and
// redone with the objects collected in between: each time a model opened
// afresh reads back exactly what the files held before the transaction, or
// after it, and so do another process and the undoing model itself.
TEST_F(FilesEndToEndTest, UndoAndRedoGiveBackWhatTheFilesHeldBeforeAndAfter) {
    Library library;
    open(library);
    fill(library);
    Book* dune = (Book*)myHeld[0].getInstance();
    Book* folio = (Book*)myHeld[1].getInstance();
    Book* plain = (Book*)myHeld[2].getInstance();
    Member* ann = (Member*)myHeld[3].getInstance();
    Shelf* shelf = (Shelf*)myHeld[6].getInstance();
    // A title the files keep whole, so that memory and files agree.
    library.startTransaction();
    folio->setTitle("Folio");
    library.commit();
    const std::string before = readBack();
    library.startTransaction();
    dune->setTitle("Dune Messiah");
    dune->setPrice(12.25);
    // From Bob to Ann: undo must give the loan back to Bob.
    dune->setborrower(ann);
    plain->setshelf(shelf);
    folio->setborrower(nullptr);
    folio->remove();
    Tag* tag = (Tag*)library.getTagClass()->newInstance();
    kovtest::clearFields(tag);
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
    const auto [read, status] = readInAnotherProcess(myDatabase);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(comparable(read), after);
}

}  // namespace

namespace {

// A text longer than its attribute's maximum is kept cut, in the files and
// in the driver's tables alike: a model that takes the cached driver over
// reads what a model opening the files afresh reads.
TEST_F(FilesEndToEndTest, ATextBeyondItsMaximumReadsTheSameFromTheTablesAndTheFiles) {
    Model::setDriverCacheSize(1);
    const std::string cut = std::string("Folio, a title longer than forty characters in all").substr(0, 40);
    {
        Library writer;
        open(writer);
        fill(writer);
        myHeld.clear();
        writer.close();  // the driver, with its tables, stays in the cache
    }
    Library reader;
    open(reader);
    Selection folios(reader.getRareBookClass());
    folios.where(folios["Title"] == cut.c_str());
    const bool found = folios.next();
    const std::string title = found ? static_cast<const char*>(((Book*)folios.value())->getTitle()) : "";
    reader.close();
    Model::setDriverCacheSize(0);
    EXPECT_TRUE(found);
    EXPECT_EQ(title, cut);
}

}  // namespace
