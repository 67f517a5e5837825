// Selection.cpp: the query object, shaped by where/orderBy and run by next.
//
// The first next() hands a snapshot of the selection to the driver, which
// prepares a definition, and opens one cursor per concrete class of the
// selected class; cursors that deliver nothing are dropped at once.  Later
// calls advance the cursor that delivered the current instance.  With sort
// orders and several concrete classes every step merges: each live cursor's
// current instance is a candidate, and the one that sorts first (the
// earlier class on a tie) is delivered.
#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Class.h>
#include <db/Condition.h>
#include <db/DBDriverSelection.h>
#include <db/Exception.h>
#include <db/Model.h>
#include <db/Selection.h>
#include <db/SelectionDefinition.h>

#include <memory>

#include "core/engine/SortHandler.h"

namespace Kov {

namespace {

const char* const theRoleContext = "Selection::operator()";

Association* findAssociation(Class* aClass, const String& aName) {
    Association* association = aClass->getModel()->getAssociation(aName);
    if (association == nullptr) {
        Exception(Exception::Error, "SELFAIL", theRoleContext,
                  String("The model has no association named ") + aName)
            .handle();
    }
    return association;
}

}  // namespace

Selection::Selection(Class* aClass)
    : myClass(aClass),
      myDefinition(nullptr),
      myCursors(10, 10),
      mySortOrders(),
      myCurrentIndex(0),
      mySorter(nullptr),
      myCurrent(),
      myCondition(nullptr),
      myAlias("t"),
      mySnapshot(nullptr),
      myStepPending(false) {}

Selection::~Selection() {
    // The definition may refer to the snapshot, so it goes first; cursors
    // never touch the definition.
    delete myDefinition;
    delete mySorter;
    delete mySnapshot;
    delete myCondition;
    myCursors.clearAndDelete();
    mySortOrders.clearAndDelete();
}

Selection& Selection::where(const Condition& aCondition) {
    Condition* copy = aCondition.getNew();
    delete myCondition;
    myCondition = copy;
    return *this;
}

void Selection::setCondition(Condition* aCondition) { myCondition = aCondition; }

Condition* Selection::getCondition() const { return myCondition; }

void Selection::orderBy(const Attribute& anAttribute, bool anAscending) {
    mySortOrders.add(new SortOrder(anAttribute, anAscending));
}

PtrList<SortOrder> Selection::getSortOrders() const { return mySortOrders; }

Attribute Selection::operator[](const String& aName) const { return Attribute(myClass, aName); }

Role Selection::operator()(const String& anAssociation, const String& aRole) const {
    return Role(myClass, aRole, findAssociation(myClass, anAssociation));
}

Role Selection::operator()(const String& anAssociation) const {
    Association* association = findAssociation(myClass, anAssociation);
    if (association == nullptr) return Role(myClass, "", nullptr);
    if (association->getOneClass() != myClass) {
        return Role(myClass, association->getOtherRole(), association);
    }
    if (association->getOtherClass() == myClass) {
        Exception(Exception::Error, "SELFAIL", theRoleContext,
                  "Please specify Role in recursive association condition")
            .handle();
    }
    return Role(myClass, association->getOneRole(), association);
}

const String& Selection::getAlias() const { return myAlias; }

Class* Selection::getClass() const { return myClass; }

bool Selection::next() {
    if (mySnapshot == nullptr) {
        mySnapshot = new AssociatedClass(*this);
        Model* model = myClass->getModel();
        myDefinition = model->defineSelection(mySnapshot);
        if (myDefinition == nullptr) return false;  // the model was not open
        PtrList<Class> concrete = myClass->getConcreteClasses();
        PtrListIterator<Class> classes(concrete);
        while (classes.next()) {
            std::unique_ptr<DBDriverSelection> cursor(model->fetch(classes.value(), myDefinition));
            if (cursor && cursor->next()) myCursors.add(cursor.release());
        }
        if (mySortOrders.size() > 0 && concrete.size() > 1) {
            mySorter = new SortHandler();
            mySorter->init(mySortOrders);
        }
    } else if (myStepPending) {
        myStepPending = false;
    } else if (myCursors.size() > 0) {
        DBDriverSelection* cursor = myCursors[myCurrentIndex];
        if (!cursor->next()) {
            delete myCursors.removeAt(myCurrentIndex);
            myCurrentIndex = 0;
        }
    }

    if (myCursors.size() == 0) return false;
    if (mySorter != nullptr && myCursors.size() >= 2) {
        int chosen = 0;
        try {
            for (int index = 0; index < myCursors.size(); ++index) {
                myCursors[index]->value()->handle(mySorter);
                if (mySorter->isBetter()) chosen = index;
            }
        } catch (...) {
            // Leave the handler fresh and every cursor where it is: the next
            // call repeats this step.
            mySorter->reinit();
            myStepPending = true;
            throw;
        }
        mySorter->reinit();
        myCurrentIndex = chosen;
    }
    myCurrent = myCursors[myCurrentIndex]->value();
    return true;
}

Instance* Selection::value() { return myCurrent; }

}  // namespace Kov
