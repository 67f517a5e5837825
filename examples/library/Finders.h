// Finders.h: looking objects up in the store by what the desk knows about
// them, and collecting a selection's results as lines of the account.
//
// The objects returned belong to the model's cache: hold them in a
// Pointer<T> to keep them across a garbage collection.
#ifndef KOV_EXAMPLES_LIBRARY_FINDERS_H
#define KOV_EXAMPLES_LIBRARY_FINDERS_H

#include "Labels.h"
#include "LendingLibrary.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The first object the selection gives; null when it gives none.
Instance* first(Selection& aSelection);

Member* findMember(LendingLibrary& aLibrary, const char* aName);
Item* findItem(LendingLibrary& aLibrary, const char* aTitle);
Author* findAuthor(LendingLibrary& aLibrary, const char* aName);
// The loan of that item to that member; null when there is none.
Loan* findLoan(LendingLibrary& aLibrary, const char* aMemberName, const char* aTitle);

// Runs the selection to its end, one line per object.
std::vector<std::string> lines(Selection& aSelection,
                               const std::function<std::string(Instance*)>& aDescribe);

// The names or titles of a many-member's partners, sorted.
template <class Iterator, class Partners>
std::vector<std::string> sortedNamesOf(const Partners& aPartners) {
    std::vector<std::string> names;
    Iterator partner(aPartners);
    while (partner.next()) names.push_back(nameOf(partner.value()));
    std::sort(names.begin(), names.end());
    return names;
}

template <class T>
std::vector<std::string> sortedNames(const PtrList<T>& aPartners) {
    return sortedNamesOf<PtrListIterator<T>>(aPartners);
}

template <class T>
std::vector<std::string> sortedNames(const PtrVector<T>& aPartners) {
    return sortedNamesOf<PtrVectorIterator<T>>(aPartners);
}

// The titles of the items on loan to the member, sorted (returned loans
// included).
std::vector<std::string> titlesOnLoanTo(Member* aMember);

// "Ann Archer: The Hobbit, due 2024-05-29" (follows both ends of the loan).
std::string describeLoan(Instance* aLoan);

#endif
