// AssociationMembers.h: the abstract association members, and the two
// concrete many-members the core provides.
//
// A persistent object holds the partners of each association end in a
// member.  OneAssociatedInstance holds at most one partner, as an object id
// (which a driver may set before the partner is loaded) and an object
// pointer.  ManyAssociatedInstances holds any number.  Each has a fetched
// flag for lazy loading: an unfetched member is read from the store when it
// is first asked for (Instance::get).  Setting the flag to false empties the
// member.  (Whether a fetched member may have fallen behind the store is
// the engine's to know, not the member's.)  The application's members are
// the templates of AssociationHolders.h.
//
// AssociatedOneForOne holds at most one object; DummyAssociatedMany holds
// nothing and offers every object it is given to the void.
//
// The engine iterates a many-member only as reset(), then value() after
// each next() that returned true.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_ASSOCIATION_MEMBERS_H
#define KOV_DB_ASSOCIATION_MEMBERS_H

#include <db/Export.h>

namespace Kov {

class Instance;

class KOV_API OneAssociatedInstance {
public:
    OneAssociatedInstance() : myFetched(false), myObjectID(0) {}
    OneAssociatedInstance(const OneAssociatedInstance&) = default;
    OneAssociatedInstance& operator=(const OneAssociatedInstance&) = default;

    // Stores the partner and sets the object id to its id (0 for none).
    virtual void setInstance(Instance* anInstance) = 0;
    virtual Instance* getInstance() = 0;
    // False also drops the partner and the id.
    virtual void setFetched(bool aFetched);

    bool isFetched() const { return myFetched; }
    unsigned long getObjectID() const { return myObjectID; }
    void setObjectID(unsigned long anObjectID) { myObjectID = anObjectID; }

protected:
    // Members live inside their objects and are never deleted through this
    // base.
    ~OneAssociatedInstance() = default;

private:
    bool myFetched;
    unsigned long myObjectID;
};

class KOV_API ManyAssociatedInstances {
public:
    ManyAssociatedInstances() : myFetched(false) {}
    ManyAssociatedInstances(const ManyAssociatedInstances&) = default;
    ManyAssociatedInstances& operator=(const ManyAssociatedInstances&) = default;

    virtual void add(Instance* anInstance) = 0;
    virtual void remove(Instance* anInstance) = 0;
    virtual void reset() = 0;
    virtual bool next() = 0;
    virtual Instance* value() = 0;
    virtual bool contains(Instance* anInstance) const = 0;
    virtual void clear() = 0;

    bool isFetched() const { return myFetched; }
    // False also empties the member.
    void setFetched(bool aFetched);

protected:
    ~ManyAssociatedInstances() = default;

private:
    bool myFetched;
};

// A many-member that holds at most one object: a new one replaces it.
class KOV_API AssociatedOneForOne : public ManyAssociatedInstances {
public:
    AssociatedOneForOne() : myFetched(false), myInstance(nullptr), myDelivered(false) {}
    AssociatedOneForOne(const AssociatedOneForOne&) = default;
    AssociatedOneForOne& operator=(const AssociatedOneForOne&) = default;
    ~AssociatedOneForOne() = default;

    void add(Instance* anInstance) override { myInstance = anInstance; }
    void remove(Instance* anInstance) override {
        if (myInstance == anInstance) myInstance = nullptr;
    }
    void reset() override { myDelivered = false; }
    // True once for the element, then false (and ready to deliver again).
    bool next() override;
    Instance* value() override { return myDelivered ? myInstance : nullptr; }
    bool contains(Instance* anInstance) const override { return myInstance == anInstance; }
    void clear() override { myInstance = nullptr; }

    // Its own flag, with the same rule (false clears the element); the
    // inherited versions act on the inherited flag.
    void setFetched(bool aFetched);
    bool isFetched() const { return myFetched; }

private:
    bool myFetched;
    Instance* myInstance;
    bool myDelivered;
};

// A many-member that never holds an object: what it is given is dropped.
class KOV_API DummyAssociatedMany : public ManyAssociatedInstances {
public:
    DummyAssociatedMany() = default;
    DummyAssociatedMany(const DummyAssociatedMany&) = default;
    DummyAssociatedMany& operator=(const DummyAssociatedMany&) = default;
    ~DummyAssociatedMany() = default;

    void add(Instance*) override {}
    void remove(Instance*) override {}
    void reset() override {}
    bool next() override { return false; }
    Instance* value() override { return nullptr; }
    bool contains(Instance*) const override { return false; }
    void clear() override {}

    // Always false; setting does nothing.  The inherited versions keep
    // working on the inherited flag.
    void setFetched(bool) {}
    bool isFetched() const { return false; }
};

}  // namespace Kov

#endif
