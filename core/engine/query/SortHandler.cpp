// SortHandler.cpp: the sort values a merge step records, and how the step
// picks the candidate that sorts first.
//
// Each merge step of a selection feeds the current instances of its live
// cursors through one SortHandler, one after the other.  The handler keeps
// the sort values of the best candidate so far and of the candidate being
// handled, compares them sort order by sort order (the first difference
// decides) and keeps the better one.  A tie never displaces the best, which
// is what makes the earlier concrete class win among equal candidates.
#include "core/engine/query/SortHandler.h"

#include <db/Exception.h>
#include <db/Selection.h>

#include <cmath>
#include <type_traits>

namespace Kov {

SortValueBase::~SortValueBase() = default;

template <class T>
int SortValue<T>::compare(SortValueBase* anOther) {
    // A sort attribute of one name is expected to have one type in every
    // concrete class; should two classes report different types, the values
    // cannot be ordered and the comparison gives up on this sort order.
    SortValue<T>* other = dynamic_cast<SortValue<T>*>(anOther);
    if (other == nullptr) return 0;
    const T& mine = myValue;
    const T& theirs = other->myValue;
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN is unordered with everything.  It sorts before every number
        // and equal to another NaN, so that the order is the same whichever
        // side is asked: the merge then depends only on the values.
        const bool mineIsNaN = std::isnan(mine);
        const bool theirsIsNaN = std::isnan(theirs);
        if (mineIsNaN || theirsIsNaN) return mineIsNaN == theirsIsNaN ? 0 : (mineIsNaN ? -1 : 1);
        if (mine < theirs) return -1;
        if (mine > theirs) return 1;
        return 0;
    } else {
        if (mine < theirs) return -1;
        if (mine > theirs) return 1;
        return 0;
    }
}

template class SortValue<unsigned long>;
template class SortValue<long>;
template class SortValue<String>;
template class SortValue<int>;
template class SortValue<unsigned int>;
template class SortValue<float>;
template class SortValue<double>;
template class SortValue<Timestamp>;


SortHandler::SortHandler()
    : myNames(10, 10), myAscending(10, 10), myFresh(true) {}

SortHandler::~SortHandler() {}

void SortHandler::init(const PtrList<SortOrder>& anOrders) {
    myFresh = true;
    PtrListIterator<SortOrder> orders(anOrders);
    while (orders.next()) {
        SortOrder* order = orders.value();
        myNames.add(order->getAttribute().getName());
        myAscending.add(order->isAscending());
        myBestValues.emplace_back();
        myCandidateValues.emplace_back();
    }
}

template <class T>
void SortHandler::record(const String& aName, const T& aValue) {
    int index = myNames.find(aName, 0);
    if (index == -1) return;
    // Make the new value before dropping the old one, so that a failed
    // allocation leaves the entry as it was.
    myCandidateValues[index] = std::make_unique<SortValue<T>>(aValue);
}

template <class T>
void SortHandler::onAttribute(const String& aName, T& aValue) {
    record(aName, aValue);
}

void SortHandler::onAttribute(const String& aName, bool&) {
    if (!myNames.contains(aName)) return;
    Exception(Exception::Error, "SORTFAIL", "Selection::next",
              "You can not sort on boolean attributes")
        .handle();
}

int SortHandler::isHandledBetter() {
    for (int i = 0; i < myNames.size(); ++i) {
        SortValueBase* best = myBestValues[i].get();
        SortValueBase* candidate = myCandidateValues[i].get();
        if (best == nullptr || candidate == nullptr) return 0;
        int order = best->compare(candidate);
        if (order == 0) continue;
        bool ascending = myAscending.at(i);
        // order < 0: the best sorts before the candidate in ascending order.
        if (order < 0) return ascending ? -1 : 1;
        return ascending ? 1 : -1;
    }
    return 0;
}

bool SortHandler::isBetter() {
    bool taken = myFresh || isHandledBetter() == 1;
    if (taken) {
        myFresh = false;
        for (int i = 0; i < myNames.size(); ++i) myBestValues[i] = std::move(myCandidateValues[i]);
    } else {
        deleteValues(myCandidateValues);
    }
    return taken;
}

void SortHandler::reinit() {
    deleteValues(myBestValues);
    deleteValues(myCandidateValues);
    myFresh = true;
}

void SortHandler::deleteValues(Values& aValues) {
    for (std::unique_ptr<SortValueBase>& value : aValues) value.reset();
}

}  // namespace Kov
