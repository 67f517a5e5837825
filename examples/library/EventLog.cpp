// Writes each event the library delivers as one line of the account and
// counts it; registers with a model's concrete classes and associations.
#include "EventLog.h"

#include "Labels.h"

namespace {

// Indexed by Kind: the order must follow the enum from Added to Unlinked, and the size is Kinds.
const char* const kVerbs[EventLog::Kinds] = {"added", "changed", "removed", "linked",
                                             "unlinked"};

}  // namespace

// Walks the model's class table and keeps only non-abstract classes. A listener on a class hears
// only that class's own instances, and abstract classes have none.
PtrList<Class> EventLog::concreteClasses(Model& aModel) {
    PtrList<Class> classes;
    ValPtrHashtableIterator<String, Class> entry(aModel.getClasses());
    while (entry.next()) {
        if (!entry.value()->isAbstract()) classes.add(entry.value());
    }
    return classes;
}

void EventLog::listenTo(Model& aModel) { registerWith(aModel, true); }

void EventLog::stopListening(Model& aModel) { registerWith(aModel, false); }

// One walk serves both listenTo and stopListening, so removal covers exactly the classes and
// associations that registration did.
void EventLog::registerWith(Model& aModel, bool aListen) {
    PtrList<Class> classes = concreteClasses(aModel);
    PtrListIterator<Class> aClass(classes);
    while (aClass.next()) {
        if (aListen) aClass.value()->addListener(this);
        else aClass.value()->removeListener(this);
    }
    // Every association is included, abstract or not, since links are announced per association.
    ValPtrHashtableIterator<String, Association> association(aModel.getAssociations());
    while (association.next()) {
        if (aListen) association.value()->addListener(this);
        else association.value()->removeListener(this);
    }
}

// Only zeroes the counts; quiet mode and registrations stay as they are.
void EventLog::restart() {
    for (int& count : myCounts) count = 0;
}

int EventLog::total() const {
    int sum = 0;
    for (int count : myCounts) sum += count;
    return sum;
}

void EventLog::instanceAdded(const InstanceEvent& anEvent) { note(Added, anEvent); }
void EventLog::instanceChanged(const InstanceEvent& anEvent) { note(Changed, anEvent); }
void EventLog::instanceRemoved(const InstanceEvent& anEvent) { note(Removed, anEvent); }
void EventLog::associationAdded(const AssociationEvent& anEvent) { note(Linked, anEvent); }
void EventLog::associationRemoved(const AssociationEvent& anEvent) { note(Unlinked, anEvent); }

void EventLog::note(Kind aKind, const InstanceEvent& anEvent) {
    // Counts before the quiet test, so a quiet log still counts every event.
    ++myCounts[aKind];
    if (myQuiet) return;
    // %-8s pads the verb to eight columns so labels line up, e.g. "[desk] removed  Member "Carol
    // Carter"".
    myAccount.say("[%s] %-8s %s", myTag, kVerbs[aKind],
                  label(anEvent.getInstance()).c_str());
}

void EventLog::note(Kind aKind, const AssociationEvent& anEvent) {
    ++myCounts[aKind];
    if (myQuiet) return;
    // An association event names both ends and the association, e.g. a loan and its member under
    // "Borrowing".
    myAccount.say("[%s] %-8s %s - %s (%s)", myTag, kVerbs[aKind],
                  label(anEvent.getOneInstance()).c_str(),
                  label(anEvent.getOtherInstance()).c_str(),
                  static_cast<const char*>(anEvent.getAssociation()->getName()));
}
