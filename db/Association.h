// Association.h: one named link type between two classes of a model.
//
// An association has two ends.  Each end is a class taking part under a
// role (the name of the member through which its instances hold their
// partners), with a plurality (One or Many partners per instance).  The
// consistency rule says what removing an instance does to its links:
// Restricted leaves them (stores then refuse the removal while links
// remain), Cascading unlinks the partners and, for one-to-many, removes them.
//
// Associations are never declared directly: they form while Model::addClass
// lets each class's dummy object report its members.  The first class to
// report a member creates the association ("one-sided"); the partner class
// completes it with initializeOtherClass.  The model owns every association.
//
// Listeners registered here hear of every committed link of the association.
// A role lookup with a role the association does not have raises the fatal
// ASSERR (docs/errors.md has every code).
//
// Thread-safety: used on the thread that owns the model.  Not copyable.
#ifndef KOV_DB_ASSOCIATION_H
#define KOV_DB_ASSOCIATION_H

#include <db/Export.h>
#include <db/Lists.h>
#include <db/String.h>

#include <memory>

namespace Kov {

class Class;
class Instance;
class Listener;

class KOV_API Association {
public:
    enum Plurality { One = 0, Many = 1 };
    enum ConsistencyRule { Restricted = 0, Cascading = 1 };

    // A complete association.
    Association(const String& aName, Class* aOneClass, const String& aOneRole,
                Plurality aOnePlurality, Class* anOtherClass,
                const String& anOtherRole, Plurality anOtherPlurality,
                ConsistencyRule aRule);
    // A one-sided association: no other class yet, other role empty, other
    // plurality One, until initializeOtherClass completes it.
    Association(const String& aName, Class* aOneClass, const String& aOneRole,
                Plurality aOnePlurality, ConsistencyRule aRule);
    virtual ~Association();
    Association(const Association&) = delete;
    Association& operator=(const Association&) = delete;

    // Completes the association from the other side, or narrows a recorded
    // class to a more general one when the same side reports again.
    void initializeOtherClass(Class* aClass, const String& aRole,
                              Plurality aPlurality, ConsistencyRule aRule);

    // True once a second class has reported the association's other end.
    bool isComplete() const;

    const String& getName() const;
    Class* getOneClass() const;
    Class* getOtherClass() const;
    const String& getOneRole() const;
    const String& getOtherRole() const;
    ConsistencyRule getConsistencyRule() const;

    // Role lookups.  A role that is neither end raises the fatal ASSERR.
    Class* getClassFor(const String& aRole) const;
    const String& getAssociatedRole(const String& aRole) const;
    Plurality getPluralityFor(const String& aRole) const;

    void addListener(Listener* aListener);
    void removeListener(Listener* aListener);

    bool operator==(const Association& anOther) const { return this == &anOther; }

protected:
    // Delivered after a commit: to both instances' listeners, then to this
    // association's listeners.
    void fireAssociationAdded(Instance* aOne, Instance* anOther);
    void fireAssociationRemoved(Instance* aOne, Instance* anOther);

private:
    friend class AssociationAction;
    friend class AssociationEndResolver;

    // Once the whole model is declared: when aClass reports the member of
    // role aRole and is an ancestor of the class recorded for that end, the
    // end takes aClass, so that every class reporting it takes part whatever
    // the order of declaration.
    void generalizeEnd(const String& aRole, Class* aClass);

    Class* myOneClass;
    Class* myOtherClass;
    String myName;
    String myOneRole;
    String myOtherRole;
    Plurality myOnePlurality;
    Plurality myOtherPlurality;
    ConsistencyRule myRule;
    std::unique_ptr<PtrList<Listener>> myListeners;
};

}  // namespace Kov

#endif
