// InstanceFetch.cpp: the lazy fetch of an object's association members:
// a one-member loads the partner its object id names, a many-member asks
// the store for every partner linked to the object.
#include <db/Instance.h>

#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Condition.h>
#include <db/Model.h>
#include <db/Pointer.h>
#include <db/Role.h>
#include <db/Selection.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/Links.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace Kov {

namespace {

// Whether an object is met for the first time: a look along the few met so
// far, kept in place, then a hash set once there are more.
class TakenOnce {
public:
    bool isFirst(Instance* anObject) {
        if (myCount <= kFew) {
            Instance** end = myFew.data() + myCount;
            if (std::find(myFew.data(), end, anObject) != end) return false;
            if (myCount < kFew) {
                myFew[myCount++] = anObject;
                return true;
            }
            myMany.insert(myFew.begin(), myFew.end());
            ++myCount;  // past kFew: the set decides from now on
        }
        return myMany.insert(anObject).second;
    }

private:
    static constexpr size_t kFew = 32;
    std::array<Instance*, kFew> myFew;
    size_t myCount = 0;
    std::unordered_set<Instance*> myMany;
};

}  // namespace

void Instance::get(OneAssociatedInstance& aMember, bool aForce) {
    if (aMember.isFetched() && !aForce) return;
    Pointer<Instance> self(this);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::get", link)) return;
    unsigned long partnerID = aMember.getObjectID();
    if (partnerID != 0) {
        Model* model = myClass->getModel();
        Instance* partner = model->get(partnerID);
        // Ids are unique in a store: an object of an unrelated class cached
        // under the partner's id means the store handed that id out twice.
        // The member is typed by the partner class, and would be read as one.
        if (partner != nullptr && !partner->getClass()->isA(link.partnerClass)) {
            raiseError("LINKERR", "Instance::get",
                       "Object id " + String(partnerID) + ", which the member " +
                           link.member.role + " of " + myClass->getName() + " " +
                           String(getObjectID()) + " names, belongs to an object of class " +
                           partner->getClass()->getName() + ", not of class " +
                           link.partnerClass->getName() + ": the store is damaged");
            return;
        }
        if (partner == nullptr) partner = model->getInstance(partnerID, link.partnerClass);
        aMember.setInstance(partner);
    }
    aMember.setFetched(true);
}

void Instance::get(ManyAssociatedInstances& aMember, bool aForce) {
    if (aMember.isFetched() && !aForce) return;
    Pointer<Instance> self(this);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::get", link)) return;
    // Every object at the far end whose partner (under the far role) is this
    // object.  Partners the member already holds stay, even when the store
    // no longer links them; each partner is added once.  Asking the member
    // whether it holds a partner walks it, which made a fetch of n partners
    // cost n*n/2 steps: it is asked only when it held partners before the
    // fetch (a forced one); otherwise the partners taken are noted here.
    // A member that is not fetched holds nothing (it is emptied when it
    // stops being fetched, and links made meanwhile are left to the store).
    bool heldAny = false;
    if (aMember.isFetched()) {
        aMember.reset();
        heldAny = aMember.next();
    }
    TakenOnce taken;
    // The link is resolved already, so the role is made from it directly
    // (no look-up of the association by name) and the condition is handed
    // over as it is built (no copy).
    Selection partners(link.partnerClass);
    partners.setCondition(new OneAssociatedCondition(
        new Role(link.partnerClass, link.partnerRole, link.association), Condition::Equal, this));
    while (partners.next()) {
        Instance* partner = partners.value();
        if (heldAny ? !aMember.contains(partner) : taken.isFirst(partner)) aMember.add(partner);
    }
    aMember.setFetched(true);
}

}  // namespace Kov
