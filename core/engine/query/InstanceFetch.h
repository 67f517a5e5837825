// InstanceFetch.h: reading objects the cache may not hold: one object by
// its id, and the partners behind an object's association member (the lazy
// fetch).
//
// Instance::get resolves the member's link and asks its class's home
// (objects/ObjectHome.h); the model answers with these, as Model::getInstance
// does, and so do the undo steps that find their objects again.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_INSTANCE_FETCH_H
#define KOV_CORE_ENGINE_INSTANCE_FETCH_H

namespace Kov {

class Cache;
class Class;
class Instance;
class ManyAssociatedInstances;
class OneAssociatedInstance;
struct Link;

// The object with that id in aClass or its subclasses, from aCache or else
// from the store; null when there is none (also when the cache holds that
// id under an unrelated class).  Without a class, only the cache is asked.
Instance* findInstance(Cache& aCache, unsigned long anObjectID, Class* aClass);
// Makes anOwner's one-member hold the partner its object id names (none for
// 0), from aCache or else from the store, and marks it fetched.  An object
// of an unrelated class cached under that id raises LINKERR (the store gave
// one id twice) and leaves the member as it was.  A stale member
// (objects/MemberState.h) asks the store instead which object's end names
// anOwner; should that read fail, it stays stale.
void fetchPartner(Cache& aCache, Instance* anOwner, OneAssociatedInstance& aMember,
                  const Link& aLink);
// Adds to the many-member every partner the store links to anOwner, once
// each, keeping the partners it holds; marks it fetched.  A stale member
// (objects/MemberState.h) also drops the partners the store no longer
// links to anOwner, whose ends are marked (objects/StoredLinks.h); the
// partners it held are not read over meanwhile.  A read that fails (an
// installed handler returned from its error) leaves the member as it was:
// stale, or unfetched.
void fetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember, const Link& aLink);

}  // namespace Kov

#endif
