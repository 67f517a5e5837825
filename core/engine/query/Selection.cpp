// Selection.cpp: running a selection.
//
// The first next() turns the selection into driver work: a snapshot of the
// selection (which takes its condition over), one definition prepared by the
// driver, and one cursor per concrete class of the selected class, each moved
// onto its first instance at once (an empty one is dropped straight away).
// Every later next() moves the cursor that delivered the current instance.
// An instance a cursor read takes the links the store holds, and the
// cached partners whose ends the read showed to have moved are marked
// (objects/StoredLinks.h), as the cursor tells how it came by it: a cached
// one it read into, or one it made; one it delivered as it was (in the
// running transaction, or left alone at the engine's asking) is taken as
// it is.
// Without sort orders, or with one concrete class, the cursors are used one
// after the other; otherwise each step merges the live cursors with a
// SortHandler and delivers the instance that sorts first.
//
// Driver objects are owned here and deleted in the order the drivers rely
// on: the definition before the snapshot it may point into, and the cursors
// last, since they never touch the definition.
//
// The selection reaches the store through its class's home
// (objects/ObjectHome.h): the model's definition and cursors, and whether
// the model is still open.
//
// The query folder (core/engine/query/) owns what asks the store for
// objects: attributes, roles and conditions, their translation for a
// driver, selections, the snapshots of them that drivers read, their
// cursors, sort orders and the sort handler, the reading of one object by
// id and the lazy fetch of an object's partners.  It includes objects/,
// schema/ and common/; transactions/ and model/ include it.
#include <db/AssociatedClass.h>
#include <db/Class.h>
#include <db/Condition.h>
#include <db/DBDriverSelection.h>
#include <db/Instance.h>
#include <db/Selection.h>
#include <db/SelectionDefinition.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/ObjectHome.h"
#include "core/engine/objects/StoredLinks.h"
#include "core/engine/query/SortHandler.h"

namespace Kov {

namespace {

// Every selection's alias, on a buffer of its own that is never freed: a
// lazy fetch makes a selection each time, and no String is made for it.
const String& defaultAlias() {
    static const String alias = String::permanent("t");
    return alias;
}

// Calls anEach with every concrete class of aClass's tree, in the order of
// Class::getConcreteClasses, without making that list: a selection starts
// at every lazy fetch of a many-member.
template <class Each>
void forEachConcrete(Class* aClass, Each&& anEach) {
    if (!aClass->isAbstract()) anEach(aClass);
    PtrListIterator<Class> subclasses(aClass->getSubClasses());
    while (subclasses.next()) forEachConcrete(subclasses.value(), anEach);
}

}  // namespace

Selection::Selection(Class* aClass)
    : myClass(aClass), myCurrentIndex(0), myAlias(defaultAlias()),
      myStarted(false), myMergePending(false), myModelClosings(0) {}

Selection::~Selection() {
    // In the order the drivers rely on, not the members' order.
    myDefinition.reset();
    mySorter.reset();
    mySnapshot.reset();
    myCondition.reset();
    myCursors.clear();
    mySortOrders.clearAndDelete();
}

Selection& Selection::where(const Condition& aCondition) {
    myCondition.reset(aCondition.getNew());
    return *this;
}

void Selection::setCondition(Condition* aCondition) {
    // An earlier condition is not freed: whoever took it over owns it.
    (void)myCondition.release();
    myCondition.reset(aCondition);
}

Condition* Selection::getCondition() const {
    return myCondition.get();
}

void Selection::orderBy(const Attribute& anAttribute, bool anAscending) {
    mySortOrders.add(new SortOrder(anAttribute, anAscending));
}

PtrList<SortOrder> Selection::getSortOrders() const {
    return mySortOrders;
}

const String& Selection::getAlias() const {
    return myAlias;
}

Class* Selection::getClass() const {
    return myClass;
}

Instance* Selection::value() {
    return myCurrent;
}

bool Selection::next() {
    if (myStarted && !modelStillOpen()) return false;
    if (!myStarted) {
        if (!start()) return false;
    } else if (!myMergePending && !myCursors.empty()) {
        advanceCurrentCursor();
    }
    if (myCursors.empty()) return false;
    if (mySorter != nullptr && myCursors.size() > 1) merge();
    myCurrent = myCursors[myCurrentIndex]->value();
    if (myCurrent != nullptr) takeDelivered(*myCursors[myCurrentIndex]);
    return true;
}

void Selection::takeDelivered(DBDriverSelection& aCursor) {
    StoredRead read;
    read.filling = myFilling;
    switch (aCursor.getDelivery()) {
        case DBDriverSelection::MadeNew:
            // An object made to fill a member names the member's owner,
            // which is being filled: it is taken as it is, and walks pay
            // nothing for it.  Its other ends are looked at when it is read
            // again.
            if (myFilling != nullptr) return;
            read.kind = StoredRead::MadeNew;
            break;
        case DBDriverSelection::ReadInto:
            // A cursor that tells nothing (a driver of its own) may have
            // left an object of the transaction as it was.
            if (myCurrent->inTransaction()) return;
            read.kind = StoredRead::ReadInto;
            read.manyMayDiffer = [&aCursor](const ManyAssociatedInstances& aMember) {
                return aCursor.mayHoldOtherPartners(aMember);
            };
            break;
        case DBDriverSelection::AsCached:
            return;
    }
    takeStoredLinks(myCurrent, read);
}

bool Selection::modelStillOpen() {
    ObjectHome* home = myClass->getHome();
    if (home->isOpen() && home->getClosings() == myModelClosings) return true;
    // The cursors came from a driver that the close handed away, maybe
    // deleted: they are not moved again.
    raiseError("NOTOPEN", "Selection::next",
               "The model was closed while this selection was running");
    return false;
}

bool Selection::start() {
    ObjectHome* home = myClass->getHome();
    // A first next() that failed earlier has its snapshot and maybe its
    // definition already; only the cursors are made afresh, so that every
    // concrete class is fetched exactly once and from its first instance.
    if (mySnapshot == nullptr) mySnapshot = std::make_unique<AssociatedClass>(*this);
    if (myDefinition == nullptr) {
        myDefinition.reset(home->defineSelection(mySnapshot.get()));
        if (myDefinition == nullptr) return false;
    }
    myCursors.clear();
    myCurrentIndex = 0;
    myModelClosings = home->getClosings();

    int concreteClasses = 0;
    forEachConcrete(myClass, [&](Class* aConcrete) {
        ++concreteClasses;
        DBDriverSelection* cursor = home->fetch(aConcrete, myDefinition.get());
        if (cursor == nullptr) return;
        // Kept before its first move, so that a failing driver leaves it to
        // the selection to free.
        myCursors.emplace_back(cursor);
        cursor->setLeftAlone(myLeftAlone);
        if (!cursor->next()) myCursors.pop_back();
    });
    if (mySorter == nullptr && mySortOrders.size() > 0 && concreteClasses > 1) {
        mySorter = std::make_unique<SortHandler>();
        mySorter->init(mySortOrders);
    }
    myStarted = true;
    return true;
}

void Selection::advanceCurrentCursor() {
    if (myCursors[myCurrentIndex]->next()) return;
    myCursors.erase(myCursors.begin() + myCurrentIndex);
    myCurrentIndex = 0;
}

void Selection::merge() {
    // Until the step has delivered, a repeated next() must merge again
    // rather than move a cursor whose instance nobody has seen.
    myMergePending = true;
    int best = 0;
    try {
        for (int i = 0; i < static_cast<int>(myCursors.size()); ++i) {
            myCursors[i]->value()->handle(mySorter.get());
            if (mySorter->isBetter()) best = i;
        }
    } catch (...) {
        // SORTFAIL (or anything else) mid-step: forget the partial values.
        mySorter->reinit();
        throw;
    }
    mySorter->reinit();
    myCurrentIndex = best;
    myMergePending = false;
}

}  // namespace Kov
