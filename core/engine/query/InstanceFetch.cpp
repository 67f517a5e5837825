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

#include "core/engine/objects/Links.h"

namespace Kov {

void Instance::get(OneAssociatedInstance& aMember, bool aForce) {
    if (aMember.isFetched() && !aForce) return;
    Pointer<Instance> self(this);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::get", link)) return;
    unsigned long partnerID = aMember.getObjectID();
    if (partnerID != 0) {
        Model* model = myClass->getModel();
        Instance* partner = model->get(partnerID);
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
    // no longer links them.
    // The link is resolved already, so the role is made from it directly
    // (no look-up of the association by name) and the condition is handed
    // over as it is built (no copy).
    Selection partners(link.partnerClass);
    partners.setCondition(new OneAssociatedCondition(
        new Role(link.partnerClass, link.partnerRole, link.association), Condition::Equal, this));
    while (partners.next()) {
        Instance* partner = partners.value();
        if (!aMember.contains(partner)) aMember.add(partner);
    }
    aMember.setFetched(true);
}

}  // namespace Kov
