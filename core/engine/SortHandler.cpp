// SortHandler.cpp: picks, among the current instances of several cursors,
// the one that sorts first.
//
// Values are recorded by attribute name: an instance reports every
// attribute, and only those that are sort orders are kept, as the
// candidate's.  The first sort order on which best and candidate differ
// decides.
#include "core/engine/SortHandler.h"

#include <db/Exception.h>
#include <db/Selection.h>
#include <db/Timestamp.h>

namespace Kov {

// Each candidate whose handling starts while myFresh is true becomes the best one without a
// comparison; reinit() sets it back to true for the next merge step.
SortHandler::SortHandler()
    : myNames(10, 10),
      myBestValues(10, 10),
      myCandidateValues(10, 10),
      myAscending(10, 10),
      myFresh(true) {}

// Only the two value vectors own heap objects; the names and directions are held by value.
SortHandler::~SortHandler() {
    clearValues(myBestValues);
    clearValues(myCandidateValues);
}

// Each sort order appends one entry to each of the four vectors, so index i in all of them refers
// to the same sort order, and both value slots start empty.
void SortHandler::init(const PtrList<SortOrder>& anOrders) {
    myFresh = true;
    PtrListIterator<SortOrder> orders(anOrders);
    while (orders.next()) {
        myNames.add(orders.value()->getAttribute().getName());
        myAscending.add(orders.value()->isAscending());
        myBestValues.add(nullptr);
        myCandidateValues.add(nullptr);
    }
}

// setAt hands back the pointer it replaces, which is deleted, so the vector keeps its size and
// every slot ends up null.
void SortHandler::clearValues(PtrVector<SortValueBase>& aValues) {
    for (int index = 0; index < aValues.size(); ++index) delete aValues.setAt(nullptr, index);
}

template <class T>
void SortHandler::keep(const String& aName, const T& aValue) {
    // Attributes that are not sort orders get a negative index and are ignored; a repeated report
    // replaces the candidate's earlier value.
    const int index = myNames.find(aName);
    if (index < 0) return;
    delete myCandidateValues.setAt(new SortValue<T>(aValue), index);
}

// compare() below 0 means best's value orders first. Ascending with best 3 and candidate 5 gives
// bestFirst true, equal to ascending, so -1: best stays. Descending gives 1: the candidate is
// taken.
int SortHandler::isHandledBetter() const {
    for (int index = 0; index < myNames.size(); ++index) {
        const SortValueBase* best = myBestValues[index];
        const SortValueBase* candidate = myCandidateValues[index];
        if (best == nullptr || candidate == nullptr) return 0;
        const int order = best->compare(candidate);
        if (order == 0) continue;
        const bool bestFirst = order < 0;
        return bestFirst == myAscending[index] ? -1 : 1;
    }
    return 0;
}

// Either branch leaves every candidate slot null for the next candidate. Because a tie is 0, an
// earlier cursor keeps its place.
bool SortHandler::isBetter() {
    const bool taken = myFresh || isHandledBetter() == 1;
    if (taken) {
        myFresh = false;
        for (int index = 0; index < myNames.size(); ++index) {
            delete myBestValues.setAt(myCandidateValues.setAt(nullptr, index), index);
        }
    } else {
        clearValues(myCandidateValues);
    }
    return taken;
}

void SortHandler::reinit() {
    clearValues(myBestValues);
    clearValues(myCandidateValues);
    myFresh = true;
}

void SortHandler::handleULong(const String& aName, unsigned long& aValue) { keep(aName, aValue); }
void SortHandler::handleLong(const String& aName, long& aValue) { keep(aName, aValue); }
void SortHandler::handleString(const String& aName, String& aValue, int) { keep(aName, aValue); }
void SortHandler::handleInt(const String& aName, int& aValue) { keep(aName, aValue); }
void SortHandler::handleUInt(const String& aName, unsigned int& aValue) { keep(aName, aValue); }
void SortHandler::handleFloat(const String& aName, float& aValue) { keep(aName, aValue); }
void SortHandler::handleDouble(const String& aName, double& aValue) { keep(aName, aValue); }
void SortHandler::handleTimestamp(const String& aName, Timestamp& aValue) { keep(aName, aValue); }

// When an installed handler returns, no value is kept, so this slot stays null and every
// comparison of the step comes out 0.
void SortHandler::handleBool(const String& aName, bool&) {
    if (myNames.contains(aName)) {
        Exception(Exception::Error, "SORTFAIL", "Selection::next",
                  "You can not sort on boolean attributes")
            .handle();
    }
}

// Blobs and association members are never kept, so sorting on one leaves its slots null.
void SortHandler::handleBlob(const String&, Blob&) {}

void SortHandler::handleOneAssociated(const String&, const String&, OneAssociatedInstance*,
                                      Association::ConsistencyRule) {}

void SortHandler::handleManyAssociated(const String&, const String&, ManyAssociatedInstances*) {}

}  // namespace Kov
