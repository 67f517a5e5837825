// UndoActions.h: the steps that let a committed transaction be taken back
// and brought back again.
//
// For every action a transaction queues, an undo step records what is
// needed to build the inverse change later: for an instance its class, its
// object id and (for a change or a removal) a backup of its attribute
// values; for a link both partners by class and object id, their roles and
// the association.  Steps hold no pointers to instances: performing a step
// finds the instance again, from the model's cache (reached through the
// class's home, objects/ObjectHome.h) or the store.
// perform() builds the inverse change in memory and answers the action that
// writes it to the store (its own new step recorded into the replay's
// group), or null when an instance cannot be found.
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_UNDO_ACTIONS_H
#define KOV_CORE_ENGINE_UNDO_ACTIONS_H

#include <db/Blob.h>
#include <db/String.h>
#include <db/Timestamp.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace Kov {

class Action;
class Association;
class Class;
class Instance;
class UndoGroup;

class UndoAction {
public:
    enum Type { InstanceType = 0, LinkType = 1 };

    explicit UndoAction(int aType) : myType(aType) {}
    virtual ~UndoAction();
    UndoAction(const UndoAction&) = delete;
    UndoAction& operator=(const UndoAction&) = delete;

    // Stores what is needed to invert anAction, which was just queued and
    // not yet applied to its instance.
    virtual void record(Action& anAction) = 0;
    // The inverse change, or null when an instance is gone.  The inverse
    // action's own step goes to aSteps.
    virtual std::unique_ptr<Action> perform(UndoGroup& aSteps) = 0;

    int getType() const { return myType; }

private:
    friend class UndoGroup;

    int myType;
    // The group that holds the step, and its neighbours there: the group
    // is a list threaded through its steps (UndoGroup.h).
    UndoGroup* myGroup = nullptr;
    UndoAction* myNewer = nullptr;
    UndoAction* myOlder = nullptr;
};

// A step that inverts anAction (an instance step or a link step, as the
// action is), recorded now: before the action changes its instance.
std::unique_ptr<UndoAction> recordUndo(Action& anAction);
// Records anAction's step into aGroup and points the action to it.
void recordUndoInto(Action& anAction, UndoGroup& aGroup);

// An object's attribute values in the order its handle reports them,
// without object id and version.
class InstanceBackup {
public:
    typedef std::variant<unsigned long, long, String, int, unsigned int, bool, float, double,
                         Timestamp, Blob>
        Value;

    void add(const Value& aValue) { myValues.push_back(aValue); }
    // The next value when it holds a T; null at the end or on another type
    // (an object whose handle reports differently from when it was backed
    // up keeps its values).
    template <class T>
    const T* next() {
        if (myPosition >= myValues.size()) return nullptr;
        return std::get_if<T>(&myValues[myPosition++]);
    }
    void rewind() { myPosition = 0; }
    void clear() { myValues.clear(); myPosition = 0; }

private:
    std::vector<Value> myValues;
    std::size_t myPosition = 0;
};

class InstanceUndoAction : public UndoAction {
public:
    InstanceUndoAction();

    void record(Action& anAction) override;
    std::unique_ptr<Action> perform(UndoGroup& aSteps) override;

    // A change followed by a removal in one transaction is undone by
    // bringing the object back with its values from before the change.
    void setInverseKind(int aKind) { myInverseKind = aKind; }

private:
    int myInverseKind;
    InstanceBackup myBackup;
    unsigned long myObjectID;
    Class* myClass;
};

// The step of an insert: taking it back removes the object, which needs
// nothing but its class and id.  A bulk insert records one per object, so
// it carries no backup.
class InsertUndoAction : public UndoAction {
public:
    InsertUndoAction();

    void record(Action& anAction) override;
    std::unique_ptr<Action> perform(UndoGroup& aSteps) override;

private:
    unsigned long myObjectID;
    Class* myClass;
};

class AssociationUndoAction : public UndoAction {
public:
    AssociationUndoAction();

    void record(Action& anAction) override;
    std::unique_ptr<Action> perform(UndoGroup& aSteps) override;

private:
    int myInverseKind;
    unsigned long myOneObjectID;
    Class* myOneClass;
    String myOneRole;
    unsigned long myOtherObjectID;
    Class* myOtherClass;
    String myOtherRole;
    Association* myAssociation;
};

}  // namespace Kov

#endif
