// Selection.h: the query object of the library, and its sort orders.
//
// A selection over a class yields, one at a time, the instances of that
// class and of all its subclasses that satisfy an optional condition,
// optionally sorted:
//
//     Selection s(personClass);
//     s.where(s["age"] >= 30 && s("Employment", "employee") == company);
//     s.orderBy(s["name"], true);
//     while (s.next()) use(s.value());
//
// On its first next() the selection hands a snapshot of itself to the
// driver (which prepares a definition) and opens one driver cursor per
// concrete class.  Without sort orders the classes come one after the other;
// with sort orders and several concrete classes the cursors are merged, each
// step taking the candidate that sorts first (ties: the earlier class).
// where(), setCondition() and orderBy() after the first next() change
// nothing.  The current instance is held by a registered pointer.
//
// Errors, raised through Exception::handle:
//  - "SELFAIL" from operator(): the model has no association of that name,
//    the association has no role of that name, the class stands at neither
//    end, or (name only) it stands at both ends of a recursive association,
//    where the role must be given.  Should the installed handler return,
//    the role names no association (unknown name), or is the one given or
//    the association's one role.
//  - "SORTFAIL" from next(): a merge step met a sort order on a bool
//    attribute.  The selection stays usable: the step is repeated by the
//    next call of next(), and no instance is skipped.  (With one concrete
//    class, or one live cursor, a bool sort order goes to the driver.)
//  - Driver failures leave next() as the driver's exceptions (SELFAIL); a
//    first next() that failed while opening the cursors opens them all
//    again when it is called again.  Should the installed handler return
//    from a cursor's failure, that cursor is at its end and the selection
//    goes on with the cursors of the other concrete classes.
//  - "NOTOPEN" from next(): the model is closed, or was closed since the
//    selection started.
// docs/errors.md has every code and what the caller does.
//
// Thread-safety: used on the thread that owns the model.  Not copyable.
#ifndef KOV_DB_SELECTION_H
#define KOV_DB_SELECTION_H

#include <db/Attribute.h>
#include <db/DBDriverSelection.h>
#include <db/Export.h>
#include <db/Lists.h>
#include <db/Pointer.h>
#include <db/Role.h>
#include <db/String.h>
#include <db/Vectors.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Kov {

class AssociatedClass;
class Association;
class Class;
class Condition;
class DBDriverSelection;
class Instance;
class SelectionDefinition;
class SortHandler;

class KOV_API SortOrder {
public:
    SortOrder(const Attribute& anAttribute, bool anAscending);
    SortOrder(const SortOrder& anOther);
    SortOrder& operator=(const SortOrder& anOther);

    const Attribute& getAttribute() const;
    bool isAscending() const;

private:
    Attribute myAttribute;
    bool myAscending;
};

class KOV_API Selection {
public:
    explicit Selection(Class* aClass);
    virtual ~Selection();
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    // Sets a copy of aCondition, replacing (and freeing) an earlier one.
    Selection& where(const Condition& aCondition);
    // Takes aCondition over without freeing an earlier one.
    void setCondition(Condition* aCondition);
    Condition* getCondition() const;

    void orderBy(const Attribute& anAttribute, bool anAscending);
    // A new list of this selection's sort orders.
    PtrList<SortOrder> getSortOrders() const;

    // The attribute of this selection's class with that name.
    Attribute operator[](const String& aName) const;
    // The role of this selection's class in the named association.
    Role operator()(const String& anAssociation, const String& aRole) const;
    // The same with the role chosen by the engine: the end at which this
    // selection's class stands (the class itself, or else an ancestor).
    Role operator()(const String& anAssociation) const;

    const String& getAlias() const;
    Class* getClass() const;

    // Moves to the next instance; false when there is none.
    bool next();
    // The current instance: null before the first successful next(); after
    // next() gave false, still the last one delivered.
    Instance* value();

protected:
    // For the selections the engine makes to fill an object's member: the
    // cached objects the cursors are to deliver as they are (sorted by
    // address; null for none; the list must outlive the selection's use),
    // set before the first next(), and the object whose member it fills.
    void setLeftAlone(const std::vector<const Instance*>* aLeftAlone) { myLeftAlone = aLeftAlone; }
    void setFilling(const Instance* anOwner) { myFilling = anOwner; }

private:
    // The first step: snapshot, definition, one cursor per concrete class,
    // the sort handler.  False when the model gave no definition.
    bool start();
    // False, after the ERROR NOTOPEN, when the model was closed since the
    // cursors were opened.
    bool modelStillOpen();
    // Moves the cursor that delivered the current instance; drops it when
    // it is exhausted.
    void advanceCurrentCursor();
    // The links of the instance aCursor delivered, as the cursor tells how
    // it came by it (objects/StoredLinks.h).
    void takeDelivered(DBDriverSelection& aCursor);
    // Makes the cursor whose instance sorts first the current one.
    void merge();
    // The named association of the model, or null after SELFAIL.
    Association* lookUpAssociation(const String& anAssociation) const;

    Class* myClass;
    std::unique_ptr<SelectionDefinition> myDefinition;
    std::vector<std::unique_ptr<DBDriverSelection>> myCursors;
    PtrList<SortOrder> mySortOrders;
    int myCurrentIndex;
    std::unique_ptr<SortHandler> mySorter;
    Pointer<Instance> myCurrent;
    std::unique_ptr<Condition> myCondition;
    String myAlias;
    std::unique_ptr<AssociatedClass> mySnapshot;
    // True once every concrete class has its cursor.
    bool myStarted;
    // True while a merge step has moved its cursor but not yet delivered:
    // a step ended by an exception is repeated, not skipped.
    bool myMergePending;
    // The model's count of closings when the cursors were opened.
    unsigned long myModelClosings;
    // What setLeftAlone and setFilling set.
    const std::vector<const Instance*>* myLeftAlone = nullptr;
    const Instance* myFilling = nullptr;
};

}  // namespace Kov

#endif
