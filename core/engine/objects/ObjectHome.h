// ObjectHome.h: what the engine's objects, the selections that read them
// and the undo steps that replay them ask of the model their class belongs
// to.
//
// The model (model/) is the engine's top layer.  Objects (objects/), the
// selections and lazy fetches (query/) and the transaction's steps
// (transactions/) sit below it, yet they need its cache, its store, its
// register of associations and its queue of changes.  They reach the model
// only through this interface: the model implements it (model/ModelHome.h)
// and hands it to every class it takes (Model::addClass), so that whatever
// works on an object or a class finds it as Class::getHome().  Everything
// named here is of objects/ or below; how the model does it is the model's.
//
//  1. The cache is the model's own object, reached directly: registering a
//     pointer costs no virtual call.
//  2. Every other operation is the model's operation of the same name (the
//     public Model operation where there is one), with its errors, its
//     thread check and its error contexts.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_OBJECT_HOME_H
#define KOV_CORE_ENGINE_OBJECT_HOME_H

#include <db/String.h>

#include "core/engine/schema/AssociationRegister.h"

namespace Kov {

class AssociatedClass;
class Cache;
class Class;
class DBDriverSelection;
class Instance;
class ManyAssociatedInstances;
class OneAssociatedInstance;
class SelectionDefinition;
struct Link;

class ObjectHome : public AssociationRegister {
public:
    // The model's cache of objects.
    Cache& getCache() const { return myCache; }
    // The model's name, for messages.
    virtual const String& getModelName() const = 0;

    // Changes, queued in the model's transaction: an object's insert (with
    // its object id and its entry in the cache), update and removal, and
    // links made and undone.  The roles are those under which each object's
    // member holds the link.
    virtual void add(Instance* anInstance) = 0;
    virtual void change(Instance* anInstance) = 0;
    virtual void remove(Instance* anInstance) = 0;
    virtual void link(Instance* a, const String& aRole, Instance* b, const String& bRole,
                      Association* anAssociation) = 0;
    virtual void unlink(Instance* a, const String& aRole, Instance* b, const String& bRole,
                        Association* anAssociation) = 0;

    // The store, for one object: reading it again, locking its record.
    virtual void refresh(Instance* anInstance) = 0;
    virtual void lock(Instance* anInstance) = 0;

    // The lazy fetch of an object's member whose link is resolved: the
    // partner a one-member names, every partner the store links to a
    // many-member's owner.  Both leave the member fetched.
    virtual void fetchPartner(Instance* anOwner, OneAssociatedInstance& aMember,
                              const Link& aLink) = 0;
    virtual void fetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember,
                               const Link& aLink) = 0;

    // The store, for selections: a definition prepared for a selection's
    // snapshot, and a cursor over one concrete class (null, after NOTOPEN,
    // on a closed model).
    virtual SelectionDefinition* defineSelection(AssociatedClass* aSnapshot) = 0;
    virtual DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) = 0;
    // Whether the model is open, and how often it was closed: a cursor of
    // a driver that a close handed away must not move again.
    virtual bool isOpen() const = 0;
    virtual unsigned long getClosings() const = 0;

protected:
    explicit ObjectHome(Cache& aCache) : myCache(aCache) {}
    ~ObjectHome() = default;

private:
    Cache& myCache;
};

}  // namespace Kov

#endif
