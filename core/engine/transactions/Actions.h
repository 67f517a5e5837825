// Actions.h: the changes a transaction queues.
//
// An ObjectAction inserts, updates or removes one instance; an
// AssociationAction adds or removes one link.  While queued, an action keeps
// the in-transaction flag of its instances set, and they survive
// collection: the transaction hands the instances of its queued actions to
// the collector as it marks (Cache::Holder), so an action holds them as
// plain pointers, without registering a pointer per action (a bulk insert
// queues one per object).  At commit it runs its driver
// operation; after a rollback it repairs the objects in memory; after a
// successful commit it tells the listeners.  Each points to the undo step
// that the transaction recorded for it (owned by the undo group).
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_ACTIONS_H
#define KOV_CORE_ENGINE_ACTIONS_H

#include <db/String.h>

#include "core/engine/objects/StoredLinks.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace Kov {

class Association;
class DBDriver;
class Instance;
class UndoAction;

// What a rollback needs to repair memory: the driver to read objects again
// from, and the instances inserted by the failed transaction, which the
// store never had and which are therefore not read again.
class RevertContext {
public:
    RevertContext(DBDriver* aDriver) : myDriver(aDriver) {}

    void noteInserted(Instance* anInstance) { myInserted.insert(anInstance); }
    // Loads the stored values into the object again, without events (the
    // listeners hear nothing of a failed transaction), and brings its
    // links in step with the store as a refresh does
    // (objects/StoredLinks.h): aBefore holds the partners its one-members
    // named before the action's changes were taken back.  An object the
    // store no longer holds is marked removed.
    void reload(Instance* anInstance, const LinksBeforeRead& aBefore) const;

private:
    DBDriver* myDriver;
    std::unordered_set<Instance*> myInserted;
};

class Action {
public:
    enum Kind { Add = 0, Change = 1, Remove = 2 };
    enum Type { ObjectType = 0, LinkType = 1 };

    Action(int aKind, int aType)
        : myKind(static_cast<std::uint8_t>(aKind)), myType(static_cast<std::uint8_t>(aType)),
          myPosition(0), myUndo(nullptr) {}
    virtual ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Performs the change on the store; false when the driver refuses it.
    // Steps the versions of the records it writes first (the driver steps
    // none in memory).
    virtual bool execute(DBDriver* aDriver) = 0;
    // Takes back the version steps of an execute() whose commit failed.
    virtual void unstep() = 0;
    // Repairs the objects in memory after the driver rolled back.
    virtual void revert(const RevertContext& aContext) = 0;
    // Tells the listeners of the committed change.
    virtual void notify() = 0;
    // Clears, and sets again, the in-transaction flag of the instances.
    virtual void release() = 0;
    virtual void claim() = 0;

    int getKind() const { return myKind; }
    int getType() const { return myType; }
    UndoAction* getUndo() const { return myUndo; }
    void setUndo(UndoAction* anUndo) { myUndo = anUndo; }
    // The action's slot in the transaction's queue.
    std::size_t getPosition() const { return myPosition; }
    void setPosition(std::size_t aPosition) { myPosition = static_cast<std::uint32_t>(aPosition); }

private:
    // Narrow: a bulk insert makes an action per object, and an object
    // action of 40 bytes takes a 48-byte heap block where 48 bytes took 64.
    // (Four billion queued actions would not fit in memory anyway.)
    std::uint8_t myKind;
    std::uint8_t myType;
    std::uint32_t myPosition;
    UndoAction* myUndo;
};

class ObjectAction : public Action {
public:
    // Sets the instance's in-transaction flag.
    ObjectAction(int aKind, Instance* anInstance);

    bool execute(DBDriver* aDriver) override;
    void unstep() override;
    void revert(const RevertContext& aContext) override;
    void notify() override;
    void release() override;
    void claim() override;

    Instance* getInstance() const { return myInstance; }

private:
    Instance* myInstance;
};

class AssociationAction : public Action {
public:
    // Sets the in-transaction flag of both instances: the members of both
    // hold the link until the commit stores it.
    AssociationAction(int aKind, Instance* aOne, const String& aOneRole, Instance* anOther,
                      const String& anOtherRole, Association* anAssociation);

    // Whether anOther adds or removes the same link (either way round).
    // Object actions need no such test: the queue's index finds those on
    // the same instance.
    bool isSameLink(const AssociationAction& anOther) const;
    bool execute(DBDriver* aDriver) override;
    void unstep() override;
    void revert(const RevertContext& aContext) override;
    void notify() override;
    void release() override;
    void claim() override;

    Instance* getOne() const { return myOne; }
    const String& getOneRole() const { return myOneRole; }
    Instance* getOther() const { return myOther; }
    const String& getOtherRole() const { return myOtherRole; }
    Association* getAssociation() const { return myAssociation; }
    // The one instance's record is written by an object action of the same
    // commit (one queued before or after this link), so a store that keeps
    // the link in that record need not write it separately.
    bool isWritten() const { return myWritten; }
    void setWritten() { myWritten = true; }

private:
    Instance* myOne;
    String myOneRole;
    Instance* myOther;
    String myOtherRole;
    Association* myAssociation;
    bool myWritten;
    // The versions the last execute() stepped, for unstep(): the one
    // instance's when the link lives in its record and no object action of
    // the commit writes that record; the other's too when both ends are
    // one-members and the commit does not remove it.
    bool mySteppedOne;
    bool mySteppedOther;
};

}  // namespace Kov

#endif
