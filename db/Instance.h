// Instance.h: the base class of every persistent object.
//
// An application derives one class per persistent class; the derived class
// holds the attributes and association members and reports them through
// handle() (base class first).  Instance holds what the engine needs of
// every object: its class, the object id the store gave it, a version for
// optimistic locking, the flags removed, visited (garbage collection only)
// and in transaction, and whether listeners are registered on it (the
// library keeps those aside).
//
// add(), change() and remove() hand the object to its model, which queues
// the insert, update or removal in the current transaction.  The link
// operations read a member's partners lazily (get), set a one-member (set)
// and add to or remove from a many-member (add, remove), always keeping the
// member at the partner's end in step and queuing the link with the model.
//
// Errors (docs/errors.md has them all): add() raises ADDERR, change()
// CHGERR for a removed object, refresh() REFRFAIL, lock() LOCKFAIL, each of
// the three NOTOPEN on a closed model, and the link operations LINKERR when
// the member, its association or the partner does not fit, or a link is
// made to or from a removed object.
//
// Lifetime: an object with an object id belongs to its model's cache, which
// deletes it when no registered Pointer reaches it or the model closes.  A
// plain Instance* is valid only until the next collection.
//
// Thread-safety: used on the thread that owns the model.  Not copyable; two
// instances are equal only when they are the same object.
#ifndef KOV_DB_INSTANCE_H
#define KOV_DB_INSTANCE_H

#include <db/Export.h>
#include <db/Lists.h>

#include <cstdint>
#include <memory>

namespace Kov {

class Association;
class Class;
class Handler;
class Listener;
class ManyAssociatedInstances;
class OneAssociatedInstance;
class PointerBase;

class KOV_API Instance {
public:
    explicit Instance(Class* aClass);
    virtual ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Reports "KovObjectID" and "KovVersion"; derived classes call this
    // first and then report their own members.
    virtual void handle(Handler* aHandler);
    // Gives the object an id, caches it and queues its insertion.
    virtual void add();
    // Queues an update; generated setters call it before they assign.
    virtual void change();
    // Unlinks the partners as the consistency rules say, cascades, and
    // queues the removal.  A second call does nothing.
    virtual void remove();
    // Reads the object again from the store.
    virtual void refresh();
    // Locks the stored record; a refusal rolls back and raises LOCKFAIL.
    virtual void lock();

    Class* getClass() const { return myClass; }
    unsigned long getObjectID() const { return myObjectID; }
    void setObjectID(unsigned long anObjectID) { myObjectID = anObjectID; }
    unsigned long getVersion() const { return myVersion; }
    void nextVersion() { ++myVersion; }
    void previousVersion() { --myVersion; }

    bool isRemoved() const { return myRemoved; }
    void setRemoved(bool aRemoved) { myRemoved = aRemoved; }
    bool isVisited() const { return myVisited; }
    void setVisited(bool aVisited) { myVisited = aVisited; }
    bool inTransaction() const { return myInTransaction; }
    void setInTransaction(bool anInTransaction) { myInTransaction = anInTransaction; }

    // True when both objects' classes belong to the same model.
    bool inSameModel(Instance* anOther) const;
    // Registration of Pointer objects with this object's model.
    void addPointer(PointerBase* aPointer) const;
    void removePointer(PointerBase* aPointer) const;

    void addListener(Listener* aListener);
    void removeListener(Listener* aListener);

    // Makes sure the member holds its partners (lazy fetch); aForce asks the
    // store even when the member counts as fetched.
    void get(OneAssociatedInstance& aMember, bool aForce = false);
    void get(ManyAssociatedInstances& aMember, bool aForce = false);
    // Makes aPartner (or nothing, for null) the member's one partner.
    void set(OneAssociatedInstance& aMember, Instance* aPartner);
    // Adds a partner to, or removes it from, a many-member.
    void add(ManyAssociatedInstances& aMember, Instance* aPartner);
    void remove(ManyAssociatedInstances& aMember, Instance* aPartner);

    bool operator==(const Instance& anOther) const { return this == &anOther; }

protected:
    void fireInstanceChanged();
    // Afterwards the object drops its listener list: every registration on
    // a removed object ends.
    void fireInstanceRemoved();
    void fireAssociationAdded(Association* anAssociation, Instance* aPartner);
    void fireAssociationRemoved(Association* anAssociation, Instance* aPartner);

private:
    friend class Association;
    friend class Class;
    friend class Transaction;

    Class* myClass;
    unsigned long myObjectID;
    // Reported to handlers as an unsigned long&, so stored as one.
    unsigned long myVersion;
    bool myRemoved : 1;
    bool myVisited : 1;
    bool myInTransaction : 1;
    // Listeners registered on this object are kept aside, by the library:
    // few objects have any.
    bool myHasListeners : 1;
    // Where the model's transaction keeps what it queued on this object:
    // one more than the place of its entry, 0 for none.  The transaction
    // finds the entry here instead of searching a table for every change,
    // and checks that the entry is this object's (the value of an earlier
    // transaction stays behind).  It lies where the object had padding.
    std::uint32_t myTransactionEntry;
};

}  // namespace Kov

#endif
