// Tests of the lazy fetch of a many-member through a store: every partner
// the store links comes in once, however many there are, and a forced
// fetch of a member that holds partners already keeps them and adds only
// the ones it lacks.
#include <db/Model.h>
#include <db/Selection.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/core/engine/EngineTestSupport.h"
#include "tests/core/engine/LibraryModel.h"

using namespace kovtest;

namespace {

class ManyFetchTest : public EngineTest {
protected:
    void open(Library& aModel) { aModel.open(memoryDriverName, "reader", "secret", "shared", ""); }

    // Commits aCount new books on the shelf labelled aLabel (made when
    // missing), titled aFirst, aFirst + 1, ...
    void shelve(Library& aModel, const char* aLabel, int aFirst, int aCount) {
        aModel.startTransaction();
        Shelf* shelf = findShelf(aModel, aLabel);
        if (shelf == nullptr) {
            shelf = static_cast<Shelf*>(aModel.getShelfClass()->newInstance());
            shelf->setLabel(aLabel);
        }
        for (int n = aFirst; n < aFirst + aCount; ++n) {
            Book* book = static_cast<Book*>(aModel.getBookClass()->newInstance());
            book->setTitle(std::to_string(n).c_str());
            book->setShelf(shelf);
        }
        aModel.commit();
    }

    static Shelf* findShelf(Library& aModel, const char* aLabel) {
        Kov::Selection shelves(aModel.getShelfClass());
        shelves.where(shelves["Label"] == aLabel);
        return shelves.next() ? static_cast<Shelf*>(shelves.value()) : nullptr;
    }

    // The titles a shelf's member holds; fails the test on a title held
    // twice.
    static std::set<std::string> titles(const AssociatedList<Item>& anItems) {
        std::set<std::string> result;
        for (int i = 0; i < anItems.size(); ++i) {
            const std::string title = static_cast<const char*>(anItems.at(i)->getTitle());
            EXPECT_TRUE(result.insert(title).second) << title << " is held twice";
        }
        return result;
    }

    static std::set<std::string> numbered(int aFirst, int aCount) {
        std::set<std::string> result;
        for (int n = aFirst; n < aFirst + aCount; ++n) result.insert(std::to_string(n));
        return result;
    }
};

TEST_F(ManyFetchTest, EveryLinkedPartnerComesInOnceHoweverManyThereAre) {
    // A few partners, exactly as many as are looked along in place, and
    // more than that.
    for (int count : {3, 32, 33, 70}) {
        SCOPED_TRACE(count);
        memoryDriver().reset();
        {
            Library writer;
            open(writer);
            shelve(writer, "top", 0, count);
            writer.close();
        }
        Library reader;
        open(reader);
        Kov::Pointer<Shelf> shelf(findShelf(reader, "top"));
        ASSERT_NE(shelf, nullptr);
        EXPECT_EQ(titles(shelf->getItems()), numbered(0, count));
        reader.close();
    }
}

TEST_F(ManyFetchTest, AForcedFetchKeepsWhatTheMemberHoldsAndAddsWhatItLacks) {
    Library writer;
    open(writer);
    shelve(writer, "top", 0, 40);
    Library reader;
    open(reader);
    Kov::Pointer<Shelf> shelf(findShelf(reader, "top"));
    ASSERT_NE(shelf, nullptr);
    const AssociatedList<Item>& items = shelf->getItems();
    EXPECT_EQ(titles(items), numbered(0, 40));

    shelve(writer, "top", 40, 5);
    shelf->get(const_cast<AssociatedList<Item>&>(items), true);
    EXPECT_EQ(titles(items), numbered(0, 45));
    reader.close();
    writer.close();
}

}  // namespace
