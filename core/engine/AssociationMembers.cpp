// AssociationMembers.cpp: the fetched flags of the abstract association
// members, and the core's two concrete many-members.
#include <db/AssociationMembers.h>

namespace Kov {

void OneAssociatedInstance::setFetched(bool aFetched) {
    myFetched = aFetched;
    // Unfetching drops the held partner. Setting the flag true keeps whatever is held.
    if (!aFetched) setInstance(nullptr);
}

void ManyAssociatedInstances::setFetched(bool aFetched) {
    myFetched = aFetched;
    if (!aFetched) clear();
}

// The member holds at most one instance, so add replaces any earlier one.
void AssociatedOneForOne::add(Instance* anInstance) { myInstance = anInstance; }

void AssociatedOneForOne::remove(Instance* anInstance) {
    // Removing an instance other than the held one changes nothing.
    if (myInstance == anInstance) myInstance = nullptr;
}

void AssociatedOneForOne::reset() { myDelivered = false; }

// This is a one-shot iteration. After reset, the first call delivers the held instance, and the
// next call returns false and rearms itself, so a new loop can start without reset. With nothing
// held, the first call already returns false.
bool AssociatedOneForOne::next() {
    if (!myDelivered && myInstance != nullptr) {
        myDelivered = true;
        return true;
    }
    myDelivered = false;
    return false;
}

// Yields null unless the last next() delivered.
Instance* AssociatedOneForOne::value() { return myDelivered ? myInstance : nullptr; }

bool AssociatedOneForOne::contains(Instance* anInstance) const {
    return myInstance == anInstance;
}

void AssociatedOneForOne::clear() { myInstance = nullptr; }

void AssociatedOneForOne::setFetched(bool aFetched) {
    myFetched = aFetched;
    if (!aFetched) clear();
}

// The dummy discards every addition and always iterates as empty; setFetched leaves no trace.
void DummyAssociatedMany::add(Instance*) {}
void DummyAssociatedMany::remove(Instance*) {}
void DummyAssociatedMany::reset() {}
bool DummyAssociatedMany::next() { return false; }
Instance* DummyAssociatedMany::value() { return nullptr; }
bool DummyAssociatedMany::contains(Instance*) const { return false; }
void DummyAssociatedMany::clear() {}
void DummyAssociatedMany::setFetched(bool) {}

}  // namespace Kov
