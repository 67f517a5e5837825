// One-to-many links and two programs in every store: a program that reads
// its objects again after another program changed their loans sees the
// loans the store holds, from the book's end and from the member's, and
// a change it then makes leaves both ends of every loan agreeing.
#include "StoreTest.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace conformance {
namespace {

std::string nameOf(Member* aMember) { return aMember == nullptr ? "-" : text(aMember->getName()); }

// The titles of the items a member's loans hold, sorted.
std::string titlesOf(const AssociatedList<Item>& aLoans) {
    std::vector<std::string> titles;
    PtrListIterator<Item> each(aLoans);
    while (each.next()) titles.push_back(text(each.value()->getTitle()));
    std::sort(titles.begin(), titles.end());
    std::string joined;
    for (const std::string& title : titles) joined += (joined.empty() ? "" : " ") + title;
    return joined;
}

// Per member "name: its loans (the items whose borrower condition names
// it)", then per item "title->its borrower (the members whose loans
// condition names it)".
std::string loansOf(Library& aLibrary) {
    Class* members = aLibrary.getMemberClass();
    Class* items = aLibrary.getItemClass();
    std::string account;
    Selection allMembers(members);
    allMembers.orderBy(allMembers["Name"], true);
    while (allMembers.next()) {
        Pointer<Member> member(static_cast<Member*>(allMembers.value()));
        account += nameOf(member) + ": " + titlesOf(member->getloans()) + " (" +
                   namesWhere(items, "Loans", "borrower", member, "Title") + "); ";
    }
    Selection allItems(items);
    allItems.orderBy(allItems["Title"], true);
    while (allItems.next()) {
        Pointer<Item> item(static_cast<Item*>(allItems.value()));
        account += text(item->getTitle()) + "->" + nameOf(item->getborrower()) + " (" +
                   namesWhere(members, "Loans", "loans", item, "Name") + "); ";
    }
    return account;
}

// The objects of the loans, read from the store.
struct Lending {
    Library* library;
    Pointer<Member> ann;
    Pointer<Member> bob;
    Pointer<Book> plain;
};

class StoreOneToManyTest : public StoreTest {
protected:
    static Lending read(Library& aLibrary) {
        return Lending{&aLibrary, findNamed<Member>(aLibrary.getMemberClass(), "Name", "Ann"),
                       findNamed<Member>(aLibrary.getMemberClass(), "Name", "Bob"),
                       findNamed<Book>(aLibrary.getBookClass(), "Title", "Plain")};
    }

    // Opens the library afresh, makes aChange in one transaction and
    // commits it.
    void change(const std::function<void(Lending&)>& aChange) { changeStored(&read, aChange); }

    std::string readLoans() const { return readFresh(&loansOf); }
};

// The second program reads Ann, Bob and Plain and what each holds; the
// first then changes Plain's loan and commits; the second ends its reading
// with a commit of its own, reads some of the objects again (by refresh,
// or through a selection that meets them in its cache) and lends Plain to
// Bob.  Every object read again, and its partners' ends, hold the loans
// the store holds (an end only marked asks the store); the loan moves to
// Bob, and the store holds every loan the same from both ends.  A change
// written through an object that was not read again (a partner whose end
// was only marked) may be refused by a store that checks the version this
// program read; after what the refusal advises (every object read again)
// the change is made again and stored.  Each case starts from the same
// store.
TEST_P(StoreOneToManyTest, AChangeAfterReadingAgainTakesTheLinkFromItsStoredPartner) {
    fillStore();
    const char* const bobHasPlain =
        "Ann:  (); Bob: Dune Folio Plain (Dune Folio Plain); Dune->Bob (Bob); "
        "Folio->Bob (Bob); Plain->Bob (Bob); ";
    const struct {
        const char* what;
        // The loan the store holds when the second program reads.
        std::function<void(Lending&)> start;
        // The first program's change.
        std::function<void(Lending&)> first;
        // What the second program reads again.
        std::function<void(Lending&)> reread;
        // Plain's borrower and Ann's loans in the second program after that.
        const char* plainsBorrower;
        const char* annsLoans;
        // The second program's change, and the loans the store then holds.
        std::function<void(Lending&)> second;
        const char* loans;
    } cases[] = {
        {"the book refreshed, lent from its own end", nullptr,
         [](Lending& l) { l.plain->setborrower(l.ann); }, [](Lending& l) { l.plain->refresh(); },
         "Ann", "Plain", [](Lending& l) { l.plain->setborrower(l.bob); }, bobHasPlain},
        {"the member refreshed, lent from the member's end", nullptr,
         [](Lending& l) { l.ann->addloans(l.plain); }, [](Lending& l) { l.ann->refresh(); },
         "Ann", "Plain", [](Lending& l) { l.bob->addloans(l.plain); }, bobHasPlain},
        {"the book selected again", nullptr, [](Lending& l) { l.ann->addloans(l.plain); },
         [](Lending& l) { findNamed<Book>(l.library->getBookClass(), "Title", "Plain"); },
         "Ann", "Plain", [](Lending& l) { l.bob->addloans(l.plain); }, bobHasPlain},
        {"the member selected again", nullptr, [](Lending& l) { l.plain->setborrower(l.ann); },
         [](Lending& l) { findNamed<Member>(l.library->getMemberClass(), "Name", "Ann"); },
         "Ann", "Plain", [](Lending& l) { l.plain->setborrower(l.bob); }, bobHasPlain},
        {"a book returned, its former borrower refreshed",
         [](Lending& l) { l.plain->setborrower(l.ann); },
         [](Lending& l) { l.ann->removeloans(l.plain); }, [](Lending& l) { l.ann->refresh(); },
         "-", "", [](Lending& l) { l.bob->addloans(l.plain); }, bobHasPlain},
        {"a book lent to another, its former borrower refreshed",
         [](Lending& l) { l.plain->setborrower(l.ann); },
         [](Lending& l) { l.plain->setborrower(l.bob); }, [](Lending& l) { l.ann->refresh(); },
         "Bob", "", [](Lending& l) { l.ann->addloans(l.plain); },
         "Ann: Plain (Plain); Bob: Dune Folio (Dune Folio); Dune->Bob (Bob); Folio->Bob (Bob); "
         "Plain->Ann (Ann); "},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        change([](Lending& l) { l.plain->setborrower(nullptr); });
        if (each.start) change(each.start);
        Library second;
        open(second);
        Lending lending = read(second);
        lending.plain->getborrower();
        lending.ann->getloans();
        lending.bob->getloans();
        change(each.first);
        // The second program's reading ends with its own commit.
        second.startTransaction();
        second.commit();
        each.reread(lending);
        // Ann's loans first: a book that Ann's loans gain or lose as they
        // are read again learns of its borrower then.
        EXPECT_EQ(titlesOf(lending.ann->getloans()), each.annsLoans);
        EXPECT_EQ(nameOf(lending.plain->getborrower()), each.plainsBorrower);
        second.startTransaction();
        each.second(lending);
        try {
            second.commit();
        } catch (const Kov::Exception& e) {
            EXPECT_STREQ(e.getCode(), "COMFAIL") << e.getMessage();
            for (Instance* object :
                 {(Instance*)lending.ann, (Instance*)lending.bob, (Instance*)lending.plain}) {
                object->refresh();
            }
            second.startTransaction();
            each.second(lending);
            EXPECT_NO_THROW(second.commit());
        }
        lending = Lending{};
        second.close();
        EXPECT_EQ(readLoans(), each.loans);
    }
}

KOV_ON_EVERY_STORE(StoreOneToManyTest);

}  // namespace
}  // namespace conformance
