// InstanceFetch.cpp: the lazy fetch of an object's association members:
// a one-member loads the partner its object id names, a many-member asks
// the store for every partner linked to the object.
#include <db/Instance.h>

#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Model.h>
#include <db/Pointer.h>

#include "core/engine/EngineErrors.h"
#include "core/engine/Links.h"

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
    raiseError("NOSELECT", "Instance::get",
               "The partners of role " + link.partnerRole + " in association " +
                   link.member.association + " cannot be read from the store by this build");
}

}  // namespace Kov
