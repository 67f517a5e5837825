// Values and links come back from every store as they were written: each
// attribute type at the values where stores go wrong (extremes, empty
// texts and blobs, texts and blobs longer than one read, quotes and
// question marks), partners fetched lazily after reopening, the answers
// of getInstance, and the plug-in's entry.
#include "StoreTest.h"

#include <db/DBDriver.h>

#include <dlfcn.h>

#include <climits>
#include <string>

namespace conformance {
namespace {

// Each row holds one value for every Book attribute. The name only labels the case in
// SCOPED_TRACE.
struct BookValues {
    const char* name;
    std::string title;
    unsigned long code;
    int pages;
    unsigned int copies;
    long serial;
    double price;
    float weight;
    bool available;
    Timestamp published;
    std::string notes;
    std::string cover;
};

// Cycles through seven consecutive characters starting at aFirst. For example, bytes(9, 'a') is
// "abcdefgab", and bytes(1, '\0') is a single NUL byte, so blobs carry non-text bytes.
std::string bytes(std::size_t aCount, char aFirst) {
    std::string text(aCount, aFirst);
    for (std::size_t i = 0; i < aCount; ++i) text[i] = static_cast<char>(aFirst + i % 7);
    return text;
}

// Ordinary values, the extremes every store keeps (32-bit integers, as the
// database stores keep them), empty texts and blobs, and texts and blobs
// just below, at and above the size that one read of a long value takes.
const BookValues theValues[] = {
    {"ordinary", "Dune", 7, 412, 3, -5, 9.5, 0.75f, true, Timestamp(1965, 8, 1, 12, 30, 0),
     "a note", std::string("\x01\x00\xff", 3)},
    {"empty", "", 0, 0, 0, 0, 0.0, 0.0f, false, Timestamp(1900, 1, 1, 0, 0, 0), "", ""},
    {"largest", std::string(40, 'W'), 2147483647UL, INT_MAX, 2147483647U, 2147483647L, 1e300,
     3.0e38f, true, Timestamp(9999, 12, 31, 23, 59, 59), bytes(4999, 'a'), bytes(10000, 'A')},
    {"smallest", "O'Brien's \"book\"?", 0, INT_MIN, 0, -2147483647L - 1, -2.5e-300, -1.5e-30f,
     false, Timestamp(1623, 11, 8, 0, 0, 1), bytes(5000, 'b'), bytes(10001, 'B')},
    {"text with markers and lines", "a ? b ?? c", 1, -1, 1, -1, 123456789.125, -0.5f, true,
     Timestamp(2038, 1, 19, 3, 14, 8), "line one\nline 'two' ?int? \\", bytes(1, '\0')},
    {"long text", "Émile", 3, 300, 0, 10, 4.0, 0.5f, false, Timestamp(1762, 5, 1, 0, 0, 0),
     bytes(12345, 'c'), bytes(25000, 'C')},
};

// Sets every attribute of the row. The blob size is narrowed to int, and the largest row, at 25000
// bytes, fits.
void write(Book* aBook, const BookValues& someValues) {
    aBook->setTitle(someValues.title.c_str());
    aBook->setCode(someValues.code);
    aBook->setPages(someValues.pages);
    aBook->setCopies(someValues.copies);
    aBook->setSerial(someValues.serial);
    aBook->setPrice(someValues.price);
    aBook->setWeight(someValues.weight);
    aBook->setAvailable(someValues.available);
    aBook->setPublished(someValues.published);
    aBook->setNotes(someValues.notes.c_str());
    aBook->setCover(Blob(someValues.cover.data(), static_cast<int>(someValues.cover.size())));
}

// Builds the string from the blob's size, so embedded NUL bytes are compared too.
std::string textOf(const Blob& aBlob) {
    return std::string(static_cast<const char*>(aBlob.getData()), aBlob.size());
}

class StoreRoundTripTest : public StoreTest {};

TEST_P(StoreRoundTripTest, EveryTypeComesBackAsWritten) {
    // Ids are collected in creation order: ids[i] belongs to theValues[i], and the last entry is
    // the RareBook.
    std::vector<unsigned long> ids;
    {
        Library library;
        open(library);
        library.startTransaction();
        for (const BookValues& values : theValues) {
            Book* book = make<Book>(library.getBookClass());
            write(book, values);
            ids.push_back(book->getObjectID());
        }
        RareBook* rare = make<RareBook>(library.getRareBookClass());
        write(rare, theValues[0]);
        // A tiny negative double, to check that the subclass's own attribute round-trips exactly.
        rare->setEstimate(-1e-300);
        ids.push_back(rare->getObjectID());
        library.commit();
        // The objects are written in one commit and this model is closed. The second model below
        // reads them back from the store.
        library.close();
    }
    Library library;
    open(library);
    for (std::size_t i = 0; i < std::size(theValues); ++i) {
        const BookValues& expected = theValues[i];
        SCOPED_TRACE(expected.name);
        Book* book = (Book*)library.getInstance(ids[i], library.getBookClass());
        ASSERT_NE(book, nullptr);
        // The object must come back as exactly Book, not as the subclass sharing its attributes.
        EXPECT_EQ(book->getClass(), library.getBookClass());
        EXPECT_EQ(std::string(book->getTitle()), expected.title);
        EXPECT_EQ(book->getCode(), expected.code);
        EXPECT_EQ(book->getPages(), expected.pages);
        EXPECT_EQ(book->getCopies(), expected.copies);
        EXPECT_EQ(book->getSerial(), expected.serial);
        EXPECT_EQ(book->getPrice(), expected.price);
        // The comparisons use exact equality with no tolerance, so any rounding in a store fails
        // the case.
        EXPECT_EQ(book->getWeight(), expected.weight);
        EXPECT_EQ(book->getAvailable(), expected.available);
        EXPECT_EQ(book->getPublished(), expected.published)
            << book->getPublished().asString("%Y-%m-%d %H:%M:%S");
        // The string is built with the stored size, so a text cut short at an inner byte would
        // differ.
        EXPECT_EQ(std::string(book->getNotes(), book->getNotes().size()), expected.notes);
        EXPECT_EQ(textOf(book->getCover()), expected.cover);
        // No change has been committed since creation, so the version is still 0.
        EXPECT_EQ(book->getVersion(), 0u);
    }
    // The RareBook is fetched through the abstract Item class and must still report its concrete
    // class.
    RareBook* rare = (RareBook*)library.getInstance(ids.back(), library.getItemClass());
    ASSERT_NE(rare, nullptr);
    EXPECT_EQ(rare->getClass(), library.getRareBookClass());
    EXPECT_EQ(rare->getEstimate(), -1e-300);
    EXPECT_EQ(std::string(rare->getTitle()), "Dune");
    library.close();
}

TEST_P(StoreRoundTripTest, AChangedObjectComesBackWithItsNewValuesAndVersion) {
    {
        Library library;
        open(library);
        // fill provides Dune as myHeld[0], the object with id 1 that is read back below.
        fill(library);
        Book* dune = (Book*)myHeld[0].getInstance();
        library.startTransaction();
        dune->setTitle("Dune Messiah");
        // Emptying the text and the blob must store them empty, not leave the old values.
        dune->setNotes("");
        dune->setCover(Blob());
        library.commit();
        library.startTransaction();
        dune->setPages(256);
        // A second committed change of the same object.
        library.commit();
        myHeld.clear();
        library.close();
    }
    Library library;
    open(library);
    Book* dune = (Book*)library.getInstance(1, library.getBookClass());
    ASSERT_NE(dune, nullptr);
    EXPECT_EQ(std::string(dune->getTitle()), "Dune Messiah");
    EXPECT_EQ(std::string(dune->getNotes()), "");
    EXPECT_EQ(dune->getCover().size(), 0);
    EXPECT_EQ(dune->getPages(), 256);
    // Each of the two committed transactions raised the version by one, so it goes from 0 to 2.
    EXPECT_EQ(dune->getVersion(), 2u);
    library.close();
}

TEST_P(StoreRoundTripTest, PartnersAreFetchedLazilyAfterReopening) {
    // The store is written directly, so this model has nothing cached and must fetch each partner
    // when it is first asked for.
    fillStore();
    Library library;
    open(library);
    Pointer<Book> dune = (Book*)library.getInstance(1, library.getItemClass());
    ASSERT_TRUE(dune != nullptr);
    EXPECT_EQ(dune->getTitle(), String("Dune"));
    // Following the one-end loads Bob, who has id 5.
    Member* bob = dune->getborrower();
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->getName(), String("Bob"));
    EXPECT_EQ(bob->getObjectID(), 5u);
    // A list over an abstract class holds objects of both concrete classes.
    ASSERT_EQ(bob->getloans().size(), 2);
    std::vector<std::string> loans;
    for (int i = 0; i < 2; ++i) {
        loans.push_back(std::string(bob->getloans().at(i)->getClass()->getName()) + " " +
                        static_cast<const char*>(bob->getloans().at(i)->getTitle()));
    }
    // The list order is not fixed, so the pairs of class and title are sorted before comparing.
    std::sort(loans.begin(), loans.end());
    EXPECT_EQ(loans, (std::vector<std::string>{"Book Dune", "RareBook Folio"}));
    EXPECT_EQ(bob->getmentor()->getName(), String("Ann"));
    // Ann mentors only Bob.
    EXPECT_EQ(bob->getmentor()->getmentees().size(), 1);
    EXPECT_EQ(dune->getauthors().at(0)->getName(), String("Frank"));
    // Frank wrote Dune and Folio.
    EXPECT_EQ(dune->getauthors().at(0)->getworks().size(), 2);
    EXPECT_EQ(dune->getshelf()->getitems().size(), 2);
    Book* plain = (Book*)library.getInstance(3, library.getItemClass());
    ASSERT_NE(plain, nullptr);
    // Empty ends come back empty: Plain has no borrower and an empty author list.
    EXPECT_EQ(plain->getborrower(), nullptr);
    EXPECT_EQ(plain->getauthors().size(), 0);
    library.close();
}

TEST_P(StoreRoundTripTest, GetInstanceAnswersOnlyTheObjectWithThatID) {
    fillStore();
    Library library;
    open(library);
    // Nothing cached: each answer comes from the store.
    EXPECT_EQ(library.getInstance(4, library.getItemClass()), nullptr);      // Ann, a Member
    EXPECT_EQ(library.getInstance(1, library.getRareBookClass()), nullptr);  // Dune, a Book
    EXPECT_EQ(library.getInstance(1000, library.getItemClass()), nullptr);
    Instance* folio = library.getInstance(2, library.getItemClass());
    ASSERT_NE(folio, nullptr);
    EXPECT_EQ(folio->getObjectID(), 2u);
    // Asked through Item, object 2 reports its concrete class RareBook.
    EXPECT_EQ(folio->getClass(), library.getRareBookClass());
    library.close();
}

TEST_P(StoreRoundTripTest, ThePlugInIsFoundByNameAndEachEntryCallMakesADriver) {
    // The plug-in's file name is the backend's driver name with ".so", found in the test plug-in
    // directory.
    const std::string file = std::string(KOV_TEST_PLUGIN_DIR) + "/" + backend().driver + ".so";
    // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps the plug-in's symbols out of
    // the global namespace. dlerror explains a failure.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    // The entry point is looked up by the name "gdd" and called as a function that returns a new
    // driver.
    auto gdd = reinterpret_cast<Kov::DBDriver* (*)()>(::dlsym(library, "gdd"));
    ASSERT_NE(gdd, nullptr);
    Kov::DBDriver* first = gdd();
    Kov::DBDriver* second = gdd();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each call must make a separate driver.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isTracing());
    // The first driver is destroyed before the second is used, so the second must not depend on
    // it.
    first->destroy();
    // The fourth argument of open is passed as an empty text.
    EXPECT_TRUE(second->open(backend().user, backend().password, myDatabase.c_str(), ""))
        << second->getErrorMessage();
    // The test expects 1 as the first id this driver hands out on the fixture's database.
    EXPECT_EQ(second->newObjectID(), 1u);
    EXPECT_TRUE(second->close());
    second->destroy();
}

KOV_ON_EVERY_STORE(StoreRoundTripTest);

}  // namespace
}  // namespace conformance
