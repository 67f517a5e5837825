// AssociatedClass.cpp: the snapshot of a selection that a driver prepares
// its query from.
//
// The snapshot owns its condition (taken over from the selection, or a deep
// copy of another snapshot's) and copies of the sort orders.  The copies
// matter for inner snapshots: an inner selection is usually a local that is
// gone long before the condition holding its snapshot is translated.
#include <db/AssociatedClass.h>
#include <db/Condition.h>
#include <db/Selection.h>

namespace Kov {

namespace {

void copySortOrders(const PtrList<SortOrder>& aSource, PtrList<SortOrder>& aTarget) {
    PtrListIterator<SortOrder> orders(aSource);
    while (orders.next()) aTarget.add(new SortOrder(*orders.value()));
}

}  // namespace

AssociatedClass::AssociatedClass(Selection& aSelection)
    : myClass(aSelection.getClass()),
      myAlias(aSelection.getAlias()),
      myCondition(aSelection.getCondition()),
      mySortOrders() {
    // The selection lets go of its condition: this snapshot owns it now.
    aSelection.setCondition(nullptr);
    copySortOrders(aSelection.getSortOrders(), mySortOrders);
}

AssociatedClass::AssociatedClass(const AssociatedClass& anOther)
    : myClass(anOther.myClass),
      myAlias(anOther.myAlias),
      myCondition(anOther.myCondition),
      mySortOrders() {
    copySortOrders(anOther.mySortOrders, mySortOrders);
}

AssociatedClass::~AssociatedClass() { mySortOrders.clearAndDelete(); }

Class* AssociatedClass::getClass() const { return myClass; }

const String& AssociatedClass::getAlias() const { return myAlias; }

void AssociatedClass::setAlias(const String& anAlias) { myAlias = anAlias; }

Condition* AssociatedClass::getCondition() const { return myCondition.get(); }

PtrList<SortOrder> AssociatedClass::getSortOrders() const { return mySortOrders; }

}  // namespace Kov
