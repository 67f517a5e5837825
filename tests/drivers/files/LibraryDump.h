// LibraryDump.h: a readable account of everything a Library store holds,
// read through the engine (selections, accessors and lazily fetched
// association members), so two processes can compare what they see.
#ifndef KOV_TESTS_DRIVERS_FILES_LIBRARY_DUMP_H
#define KOV_TESTS_DRIVERS_FILES_LIBRARY_DUMP_H

#include "LibraryModel.h"

#include <db/Selection.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kovtest {

// Prints one double through snprintf into a 64-byte buffer. The callers pass %.17g for doubles and
// %.9g for floats: these digit counts are enough for each type to print back exactly, so two
// processes that read the same stored value print the same text.
inline std::string format(const char* aFormat, double aValue) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, aFormat, aValue);
    return buffer;
}

// A null object prints as "-", so an unset one-end, such as a book with no borrower, still gives
// one token in the line.
inline std::string idOf(Instance* anInstance) {
    return anInstance == nullptr ? "-" : std::to_string(anInstance->getObjectID());
}

// Works with any holder that offers size() and at(i); here that means AssociatedList and
// AssociatedVector. Ids keep the holder's own order, e.g. "[4 7]", and an empty holder gives "[]".
template <class Holder>
std::string idsOf(const Holder& aHolder) {
    std::string text = "[";
    for (int i = 0; i < aHolder.size(); ++i) {
        if (i > 0) text += " ";
        text += idOf((Instance*)aHolder.at(i));
    }
    return text + "]";
}

// Each byte becomes two lowercase hex digits, so the bytes 0x01 0xab print "01ab" and an empty
// blob prints nothing. Reading through unsigned char keeps bytes above 0x7f from turning negative
// in %02x.
inline std::string blobText(const Blob& aBlob) {
    std::string text;
    const unsigned char* bytes = static_cast<const unsigned char*>(aBlob.getData());
    for (int i = 0; i < aBlob.size(); ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}

// The objects of exactly this class (not its subclasses), by object id.
inline std::vector<Instance*> objectsOf(Class* aClass) {
    std::vector<Instance*> found;
    // Any object the selection yields whose class is not aClass itself is dropped. Without this
    // check, an object reached through another class's selection could be printed in more than one
    // loop of dumpLibrary.
    Selection selection(aClass);
    while (selection.next()) {
        if (selection.value()->getClass() == aClass) found.push_back(selection.value());
    }
    // Sorting by object id makes the text independent of the order the selection yields objects
    // in, so two dumps of the same store compare equal as strings.
    std::sort(found.begin(), found.end(), [](Instance* a, Instance* b) {
        return a->getObjectID() < b->getObjectID();
    });
    return found;
}

// Starts with a space so callers append it right after the id. Title is cast to const char* so it
// can join the std::string, and the three association ends are read through accessors that call
// get() first.
inline std::string itemText(Item* anItem) {
    return " v" + std::to_string(anItem->getVersion()) + " Title=" +
           static_cast<const char*>(anItem->getTitle()) + " Code=" +
           std::to_string(anItem->getCode()) + " borrower=" + idOf(anItem->getborrower()) +
           " shelf=" + idOf(anItem->getshelf()) + " authors=" + idsOf(anItem->getauthors());
}

// Adds Book's own fields to itemText. Published prints as its day count and second count joined by
// "/", and Cover prints as hex.
inline std::string bookText(Book* aBook) {
    return itemText(aBook) + " Pages=" + std::to_string(aBook->getPages()) +
           " Copies=" + std::to_string(aBook->getCopies()) +
           " Serial=" + std::to_string(aBook->getSerial()) +
           " Price=" + format("%.17g", aBook->getPrice()) +
           " Weight=" + format("%.9g", aBook->getWeight()) +
           " Available=" + (aBook->getAvailable() ? "1" : "0") +
           " Published=" + std::to_string(aBook->getPublished().getAllDays()) + "/" +
           std::to_string(aBook->getPublished().getAllSeconds()) +
           " Notes=" + static_cast<const char*>(aBook->getNotes()) +
           " Cover=" + blobText(aBook->getCover());
}

// One line per stored object, class by class, each class by object id.
inline std::string dumpLibrary(Library& aModel) {
    std::string text;
    // Classes go in a fixed order: Book, RareBook, Member, Author, Shelf, Tag. Item is abstract
    // and has no loop of its own.
    for (Instance* o : objectsOf(aModel.getBookClass())) {
        text += "Book " + idOf(o) + bookText((Book*)o) + "\n";
    }
    for (Instance* o : objectsOf(aModel.getRareBookClass())) {
        // A RareBook goes through bookText by a cast to Book, which holds because RareBook derives
        // from Book; then Estimate is appended.
        text += "RareBook " + idOf(o) + bookText((Book*)o) +
                " Estimate=" + format("%.17g", ((RareBook*)o)->getEstimate()) + "\n";
    }
    for (Instance* o : objectsOf(aModel.getMemberClass())) {
        Member* m = (Member*)o;
        // Both ends of Mentoring are printed for every member, mentor as one id and mentees as a
        // list, so a dump shows both sides of each link.
        text += "Member " + idOf(o) + " v" + std::to_string(m->getVersion()) +
                " Name=" + static_cast<const char*>(m->getName()) +
                " loans=" + idsOf(m->getloans()) + " mentor=" + idOf(m->getmentor()) +
                " mentees=" + idsOf(m->getmentees()) + "\n";
    }
    for (Instance* o : objectsOf(aModel.getAuthorClass())) {
        Author* a = (Author*)o;
        text += "Author " + idOf(o) + " v" + std::to_string(a->getVersion()) +
                " Name=" + static_cast<const char*>(a->getName()) +
                " works=" + idsOf(a->getworks()) + "\n";
    }
    for (Instance* o : objectsOf(aModel.getShelfClass())) {
        Shelf* s = (Shelf*)o;
        text += "Shelf " + idOf(o) + " v" + std::to_string(s->getVersion()) +
                " Label=" + static_cast<const char*>(s->getLabel()) +
                " items=" + idsOf(s->getitems()) + "\n";
    }
    for (Instance* o : objectsOf(aModel.getTagClass())) {
        Tag* t = (Tag*)o;
        text += "Tag " + idOf(o) + " v" + std::to_string(t->getVersion()) +
                " Name=" + static_cast<const char*>(t->getName()) +
                " Active=" + (t->getActive() ? "1" : "0") + "\n";
    }
    return text;
}

}  // namespace kovtest

#endif
