// An application on the flat-file store: a small bookshop whose authors and
// books persist in a directory, through the plug-in kovflsm13 loaded by
// name.  It fills a new store in one transaction, changes and removes in
// another, rolls a third back, closes, reads everything again in a fresh
// model (following the books' authors and the authors' books lazily), and
// shows the store refusing to remove an author who still has books.  Each
// step prints what it did and what came out; the program exits with 0 when
// every result was as expected.
//
//     kov-store-example <directory>     (made when missing)
#include "Bookshop.h"

#include <db/Selection.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Counts failed expectations, and main exits with 1 when it is not zero.
int surprises = 0;

void heading(const char* aTitle) { std::printf("\n== %s ==\n", aTitle); }

// Only records and prints a failure, and never stops the run, so later steps still execute after a
// surprise.
void expect(bool aCondition, const char* aWhat) {
    if (!aCondition) {
        ++surprises;
        std::printf("  <-- unexpected: %s\n", aWhat);
    }
}

// Main calls this only inside an open transaction. The book is in stock and published on 1 January
// of aYear. Linking it through setauthor is what makes it appear in the author's getbooks list.
Book* newBook(Bookshop& aShop, Author* anAuthor, const char* aTitle, double aPrice,
              int aYear) {
    Book* book = (Book*)aShop.getBookClass()->newInstance();
    book->setTitle(aTitle);
    book->setPrice(aPrice);
    book->setInStock(true);
    book->setPublished(Timestamp(aYear, 1, 1, 0, 0, 0));
    book->setauthor(anAuthor);
    return book;
}

Author* newAuthor(Bookshop& aShop, const char* aName, int aBorn) {
    Author* author = (Author*)aShop.getAuthorClass()->newInstance();
    author->setName(aName);
    author->setBorn(aBorn);
    return author;
}

// Every author with their books, as the store gives them, one line each;
// also returned as text so that the steps can be compared.
std::string listShop(Bookshop& aShop) {
    std::string text;
    // Walks every author in the order the selection gives them, so a listing is only comparable
    // with another from the same store contents.
    Selection authors(aShop.getAuthorClass());
    while (authors.next()) {
        Pointer<Author> author = (Author*)authors.value();
        std::string line = std::string(author->getName()) + " (" +
                           std::to_string(author->getBorn()) + "):";
        const AssociatedList<Book>& books = author->getbooks();
        for (int i = 0; i < books.size(); ++i) {
            Book* book = books.at(i);
            char price[32];
            // Two decimals, so 8.5 prints as "8.50" and 7.99 stays "7.99".
            std::snprintf(price, sizeof price, "%.2f", book->getPrice());
            // The first book follows a space and later ones a comma, for example "Stanislaw Lem
            // (1921): Solaris [1961, 9.75, sold out]".
            line += std::string(i == 0 ? " " : ", ") +
                    static_cast<const char*>(book->getTitle()) + " [" +
                    static_cast<const char*>(book->getPublished().asString("%Y")) + ", " +
                    price + (book->getInStock() ? "" : ", sold out") + "]";
        }
        std::printf("  %s\n", line.c_str());
        // The returned text matches the printed lines, which is what lets main compare the listing
        // before and after reopening.
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> filesIn(const std::string& aDirectory) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(aDirectory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            // Skips every name starting with '.', which drops "." and ".." along with any hidden
            // files.
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    // Sorted so the printed list does not depend on the order readdir returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory of the store>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    // An existing directory is accepted and reused, and only other mkdir failures stop the program
    // with 2.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cannot make %s: %s\n", directory.c_str(), std::strerror(errno));
        return 2;
    }
    const std::string database = directory + "/database.kov";
    std::printf("Kov flat-file store example\nStore: %s\n", database.c_str());

    try {
        std::string before;
        {
            Bookshop shop;
            shop.open("kovflsm13", "example", "example", database.c_str(), "");

            heading("A new store: two authors and four books in one transaction");
            shop.startTransaction();
            // These Pointers keep the objects usable across the following transactions. "The
            // Dispossessed" is not kept because nothing changes it later.
            Pointer<Author> leguin = newAuthor(shop, "Ursula K. Le Guin", 1929);
            Pointer<Author> lem = newAuthor(shop, "Stanislaw Lem", 1921);
            Pointer<Book> earthsea = newBook(shop, leguin, "A Wizard of Earthsea", 8.5, 1968);
            newBook(shop, leguin, "The Dispossessed", 11.0, 1974);
            Pointer<Book> solaris = newBook(shop, lem, "Solaris", 9.75, 1961);
            Pointer<Book> cyberiad = newBook(shop, lem, "The Cyberiad", 10.25, 1965);
            shop.commit();
            listShop(shop);

            heading("A change, a sale and a removal, committed");
            shop.startTransaction();
            earthsea->setPrice(7.99);
            solaris->setInStock(false);
            // The removal is inside the transaction and is expected to take effect at the commit
            // that follows.
            cyberiad->remove();
            shop.commit();
            // This listing, taken after the second commit, is the reference that the reopened
            // store must reproduce.
            before = listShop(shop);
            expect(before.find("The Cyberiad") == std::string::npos, "the removed book is gone");

            heading("A change that is rolled back");
            shop.startTransaction();
            earthsea->setTitle("A Wizard of Earthsea (revised)");
            std::printf("  in the transaction: %s\n",
                        static_cast<const char*>(earthsea->getTitle()));
            // Rolling back should restore the committed title, and the check below compares it
            // with the original text.
            shop.rollback();
            std::printf("  after the rollback: %s\n",
                        static_cast<const char*>(earthsea->getTitle()));
            expect(earthsea->getTitle() == "A Wizard of Earthsea", "the title is back");
            shop.close();
        }

        heading("Reopened in a fresh model: what the store holds");
        Bookshop shop;
        shop.open("kovflsm13", "example", "example", database.c_str(), "");
        const std::string after = listShop(shop);
        // Both listings come from listShop, so any difference in a name, year, book, price or
        // stock flag fails here.
        expect(after == before, "the store holds what was committed");

        heading("Removing an author who still has books");
        Selection authors(shop.getAuthorClass());
        // Both authors still have books at this point: Le Guin has two and Lem has "Solaris".
        Pointer<Author> author = authors.next() ? (Author*)authors.value() : nullptr;
        shop.startTransaction();
        author->remove();
        try {
            // The commit is expected to throw, so reaching the next line counts as a surprise.
            shop.commit();
            expect(false, "the store refused the removal");
        } catch (const Kov::Exception& e) {
            std::printf("  refused: %s [%s]\n  %s\n", e.getContext(), e.getCode(),
                        e.getMessage());
            expect(std::strcmp(e.getCode(), "COMFAIL") == 0, "the commit failed");
        }
        // The author is still readable after the refused commit.
        std::printf("  %s is still there\n", static_cast<const char*>(author->getName()));
        // Drops the Pointer before the model closes.
        author = nullptr;
        shop.close();
    } catch (const Kov::Exception& e) {
        std::printf("\nstopped by an error: %s\n", e.asString());
        return 1;
    }

    heading("The store's files");
    for (const std::string& name : filesIn(directory)) std::printf("  %s\n", name.c_str());

    std::printf("\n%s\n", surprises == 0 ? "Everything as expected." : "Some results were unexpected.");
    return surprises == 0 ? 0 : 1;
}
