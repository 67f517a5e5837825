// AssociatedClass.h: the snapshot of a selection that travels to a driver.
//
// It holds the selected class, the alias by which a query refers to it ("t"
// for the outer selection, "a0", "a1", ... for inner ones), the condition
// (taken over from the selection: the selection is left without one) and the
// sort orders.  The snapshot keeps copies of the sort orders of its own, so
// it stays valid when the selection it was made from is destroyed first.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_ASSOCIATED_CLASS_H
#define KOV_DB_ASSOCIATED_CLASS_H

#include <db/DeepPtr.h>
#include <db/Export.h>
#include <db/Lists.h>
#include <db/String.h>

namespace Kov {

class Class;
class Condition;
class Selection;
class SortOrder;

class KOV_API AssociatedClass {
public:
    // Takes the selection's condition over.
    explicit AssociatedClass(Selection& aSelection);
    // A deep copy of the condition and of the sort orders.
    AssociatedClass(const AssociatedClass& anOther);
    AssociatedClass& operator=(const AssociatedClass&) = delete;
    virtual ~AssociatedClass();

    Class* getClass() const;
    const String& getAlias() const;
    void setAlias(const String& anAlias);
    // Still owned by the snapshot; null when the selection had none.
    Condition* getCondition() const;
    // A new list of this snapshot's sort orders, in the order they were
    // added; destroying the list leaves them alive.
    PtrList<SortOrder> getSortOrders() const;

private:
    Class* myClass;
    String myAlias;
    DeepPtr<Condition> myCondition;
    PtrList<SortOrder> mySortOrders;
};

}  // namespace Kov

#endif
