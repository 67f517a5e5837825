// Looks objects up through selections with conditions, and turns selection
// results into lines of the account.
#include "Finders.h"

// Advances the selection once and leaves any further results unread; an empty result gives null.
Instance* first(Selection& aSelection) {
    return aSelection.next() ? aSelection.value() : nullptr;
}

Member* findMember(LendingLibrary& aLibrary, const char* aName) {
    Selection members(aLibrary.getMemberClass());
    // Matches the name exactly. Without a sort order, which of several equal names comes first
    // depends on the store.
    members.where(members["Name"] == aName);
    return static_cast<Member*>(first(members));
}

Item* findItem(LendingLibrary& aLibrary, const char* aTitle) {
    // Over the abstract Item: books and recordings alike.
    Selection items(aLibrary.getItemClass());
    items.where(items["Title"] == aTitle);
    return static_cast<Item*>(first(items));
}

Author* findAuthor(LendingLibrary& aLibrary, const char* aName) {
    Selection authors(aLibrary.getAuthorClass());
    authors.where(authors["Name"] == aName);
    return static_cast<Author*>(first(authors));
}

Loan* findLoan(LendingLibrary& aLibrary, const char* aMemberName, const char* aTitle) {
    // Held in Pointers so the member survives the second lookup, as the header requires across a
    // garbage collection.
    Pointer<Member> member = findMember(aLibrary, aMemberName);
    Pointer<Item> item = findItem(aLibrary, aTitle);
    // An unknown member or title returns null without querying loans.
    if (member == nullptr || item == nullptr) return nullptr;
    Selection loans(aLibrary.getLoanClass());
    // Both conditions go through the association ends: the member at Borrowing's Member role and
    // the item at Lending's Item role.
    loans.where(loans("Borrowing", "Member") == member && loans("Lending", "Item") == item);
    return static_cast<Loan*>(first(loans));
}

std::vector<std::string> lines(Selection& aSelection,
                               const std::function<std::string(Instance*)>& aDescribe) {
    std::vector<std::string> result;
    while (aSelection.next()) result.push_back(aDescribe(aSelection.value()));
    return result;
}

std::string describeLoan(Instance* anInstance) {
    Loan* loan = static_cast<Loan*>(anInstance);
    // A loan without a partner gets an empty name from nameOf, not a crash.
    return nameOf(loan->getMember()) + ": " + nameOf(loan->getItem()) + ", due " +
           static_cast<const char*>(loan->getDue().asString("%Y-%m-%d"));
}

std::vector<std::string> titlesOnLoanTo(Member* aMember) {
    std::vector<std::string> titles;
    PtrVectorIterator<Loan> loan(aMember->getLoans());
    while (loan.next()) titles.push_back(nameOf(loan.value()->getItem()));
    // Sorting makes the result independent of the order in which the member's loans are held.
    std::sort(titles.begin(), titles.end());
    return titles;
}
