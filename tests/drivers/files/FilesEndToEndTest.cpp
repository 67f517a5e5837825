// End-to-end tests of the flat-file store: a model in the generated form
// opened on the plug-in kovflsm13 by name, changed in transactions through
// the engine, and read back by this process and by a second one.  What
// every store must show end to end (links, removals, rollback, undo and
// redo, refresh) is in the conformance suite, tests/conformance; these
// cases are about the files.
#include "FieldAccess.h"
#include "LibraryDump.h"
#include "LibraryModel.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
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

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
    // The class files of the books and members and the commit journal.
    std::string storedBytes() const {
        std::string bytes;
        for (const char* name : {"Book.cls", "Member.cls", "database.kov.journal"}) {
            bytes += name + (": " + kovtest::readFile(myDirectory.file(name))) + "\n";
        }
        return bytes;
    }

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

// Commits not yet folded into the class files are read by another process
// from the journal exactly as it reads them once the close has folded them.
TEST_F(FilesEndToEndTest, AnotherProcessReadsTheCommitsStillInTheJournal) {
    Library library;
    open(library);
    fill(library);
    const std::string journal = myDatabase + ".journal";
    ASSERT_TRUE(kovtest::fileExists(journal));
    ASSERT_FALSE(kovtest::readFile(journal).empty());
    const auto [unfolded, status] = readInAnotherProcess(myDatabase);
    EXPECT_EQ(status, 0);
    myHeld.clear();
    library.close();
    EXPECT_EQ(kovtest::readFile(journal), "");
    const auto [folded, foldedStatus] = readInAnotherProcess(myDatabase);
    EXPECT_EQ(foldedStatus, 0);
    EXPECT_NE(folded.find("Title=Dune"), std::string::npos) << folded;
    EXPECT_EQ(unfolded, folded);
}

// A refused commit and a rollback leave the class files and the journal
// byte for byte as they were; a class that has nothing stored keeps the
// empty file the upgrade at the first open made for it.
TEST_F(FilesEndToEndTest, ARefusedOrRolledBackCommitLeavesTheClassFilesAsTheyWere) {
    Library library;
    open(library);
    fill(library);
    const std::string stored = storedBytes();

    library.startTransaction();
    ((Book*)myHeld[0].getInstance())->setTitle("Dune, changed");
    myHeld[4]->remove();  // Bob still borrows: the store refuses
    EXPECT_THROW(library.commit(), Kov::Exception);

    library.startTransaction();
    ((Book*)myHeld[0].getInstance())->setTitle("Dune, changed");
    Tag* tag = (Tag*)library.getTagClass()->newInstance();
    kovtest::clearFields(tag);
    // This store has no locks: locking never fails.
    EXPECT_NO_THROW(myHeld[1]->lock());
    library.rollback();
    EXPECT_EQ(storedBytes(), stored);
    myHeld.clear();
    library.close();
    EXPECT_EQ(kovtest::readFile(myDirectory.file("Tag.cls")), std::string(4, '\0'));
}

TEST_F(FilesEndToEndTest, ValuesBeyond32BitsFailTheCommitInsteadOfBeingCut) {
    Library library;
    open(library);
    fill(library);
    const std::string stored = storedBytes();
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
    EXPECT_EQ(storedBytes(), stored);
    myHeld.clear();
    library.close();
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

// A title of 39 bytes and a 2-byte character is cut before that character,
// not inside it: the 40-byte maximum never leaves half a character, whether
// the text is read from the driver's tables or from the files.
TEST_F(FilesEndToEndTest, ATextIsCutAtACharacterBoundary) {
    const std::string title = std::string(39, 'x') + "\xC3\xA9";
    for (int cacheSize : {1, 0}) {
        SCOPED_TRACE(cacheSize == 1 ? "from the tables" : "from the files");
        Model::setDriverCacheSize(cacheSize);
        kovtest::TempDirectory directory;
        myDatabase = directory.file("database.kov");
        {
            Library writer;
            open(writer);
            writer.startTransaction();
            Book* book = (Book*)writer.getBookClass()->newInstance();
            kovtest::clearFields(book);
            book->setTitle(title.c_str());
            writer.commit();
            writer.close();
        }
        Library reader;
        open(reader);
        Selection books(reader.getBookClass());
        const bool found = books.next();
        const std::string read = found ? static_cast<const char*>(((Book*)books.value())->getTitle()) : "";
        reader.close();
        Model::setDriverCacheSize(0);
        EXPECT_TRUE(found);
        EXPECT_EQ(read, std::string(39, 'x'));
    }
}

}  // namespace
