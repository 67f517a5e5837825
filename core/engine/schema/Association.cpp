// Association.cpp: one named link type between two classes: its two ends,
// how it is completed by the second class that reports it, the role
// lookups, and its listeners.
#include <db/Association.h>

#include <db/Class.h>

#include "core/engine/common/ListenerList.h"
#include "core/foundation/FatalError.h"

namespace Kov {

Association::Association(const String& aName, Class* aOneClass, const String& aOneRole,
                         Plurality aOnePlurality, Class* anOtherClass,
                         const String& anOtherRole, Plurality anOtherPlurality,
                         ConsistencyRule aRule)
    : myOneClass(aOneClass), myOtherClass(anOtherClass), myName(aName),
      myOneRole(aOneRole), myOtherRole(anOtherRole), myOnePlurality(aOnePlurality),
      myOtherPlurality(anOtherPlurality), myRule(aRule) {}

// Leaves the other end open: no class, an empty role and plurality One, so isComplete stays false
// until initializeOtherClass records the partner.
Association::Association(const String& aName, Class* aOneClass, const String& aOneRole,
                         Plurality aOnePlurality, ConsistencyRule aRule)
    : Association(aName, aOneClass, aOneRole, aOnePlurality, nullptr, "", One, aRule) {}

Association::~Association() {}

// When aRole differs from the one role and the other end already holds a subclass of aClass, only
// the class moves up; role, plurality and rule stay as first recorded. Otherwise the other end is
// overwritten whole. When aRole equals the one role but aClass is no ancestor of the one class,
// nothing changes.
void Association::initializeOtherClass(Class* aClass, const String& aRole,
                                       Plurality aPlurality, ConsistencyRule aRule) {
    if (aRole != myOneRole) {
        if (myOtherClass != nullptr && myOtherClass->isA(aClass)) {
            myOtherClass = aClass;
            return;
        }
        myOtherClass = aClass;
        myOtherRole = aRole;
        myOtherPlurality = aPlurality;
        // A later Restricted never overrides a Cascading already declared.
        if (aRule != Restricted) myRule = aRule;
    } else if (myOneClass->isA(aClass)) {
        // The same end reported again by a more general class.
        myOneClass = aClass;
    }
}

// Checks each end separately, so when both roles carry the same name both ends can move. For
// example, if B derives from A and B's end was recorded first, passing A for that role makes A the
// end; passing a class B does not derive from leaves it alone.
void Association::generalizeEnd(const String& aRole, Class* aClass) {
    if (aRole == myOneRole && myOneClass != aClass && myOneClass->isA(aClass)) {
        myOneClass = aClass;
    }
    if (aRole == myOtherRole && myOtherClass != nullptr && myOtherClass != aClass &&
        myOtherClass->isA(aClass)) {
        myOtherClass = aClass;
    }
}

// Only the two-class constructor, initializeOtherClass or a second report can set the other class,
// so this is false for a newly created one-ended association.
bool Association::isComplete() const {
    return myOtherClass != nullptr;
}

const String& Association::getName() const { return myName; }
Class* Association::getOneClass() const { return myOneClass; }
Class* Association::getOtherClass() const { return myOtherClass; }
const String& Association::getOneRole() const { return myOneRole; }
const String& Association::getOtherRole() const { return myOtherRole; }
Association::ConsistencyRule Association::getConsistencyRule() const { return myRule; }

namespace {

// The getters below rely on [[noreturn]] so that falling past their checks never leaves them
// without a return value.
[[noreturn]] void noSuchRole(const char* aContext, const String& aRole) {
    raiseFatal("ASSERR", aContext, "Association does not have role: " + aRole);
}

}  // namespace

// The other role is checked first, so when both roles share a name the other class is returned;
// getAssociatedRole and getPluralityFor check the one role first instead.
Class* Association::getClassFor(const String& aRole) const {
    if (aRole == myOtherRole) return myOtherClass;
    if (aRole == myOneRole) return myOneClass;
    noSuchRole("Association::getClassFor", aRole);
}

const String& Association::getAssociatedRole(const String& aRole) const {
    if (aRole == myOneRole) return myOtherRole;
    if (aRole == myOtherRole) return myOneRole;
    noSuchRole("Association::getAssociatedRole", aRole);
}

Association::Plurality Association::getPluralityFor(const String& aRole) const {
    if (aRole == myOneRole) return myOnePlurality;
    if (aRole == myOtherRole) return myOtherPlurality;
    noSuchRole("Association::getPluralityFor", aRole);
}

// Listener bookkeeping is left to ListenerList, shared with Class.
void Association::addListener(Listener* aListener) {
    ListenerList::add(myListeners, aListener);
}

void Association::removeListener(Listener* aListener) {
    ListenerList::remove(myListeners, aListener);
}

}  // namespace Kov
