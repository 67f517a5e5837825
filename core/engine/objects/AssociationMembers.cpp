// AssociationMembers.cpp: the fetched flags of the abstract association
// members, and what is not a one-liner of AssociatedOneForOne (the
// header holds the rest, and all of DummyAssociatedMany).
#include <db/AssociationMembers.h>

namespace Kov {

void OneAssociatedInstance::setFetched(bool aFetched) {
    myFetched = aFetched;
    if (!aFetched) setInstance(nullptr);
}

void ManyAssociatedInstances::setFetched(bool aFetched) {
    myFetched = aFetched;
    if (!aFetched) clear();
}

bool AssociatedOneForOne::next() {
    if (!myDelivered && myInstance != nullptr) {
        myDelivered = true;
        return true;
    }
    myDelivered = false;
    return false;
}

void AssociatedOneForOne::setFetched(bool aFetched) {
    myFetched = aFetched;
    if (!aFetched) clear();
}

}  // namespace Kov
