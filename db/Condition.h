// Condition.h: the condition tree of a selection.
//
// A condition describes which instances a selection wants: an attribute
// compared with a value (AttributeCondition<T>), a role's partner compared
// with an instance (OneAssociatedCondition) or with the instances of an
// inner selection (ManyAssociatedCondition), and such conditions joined with
// && and || (CombinationCondition).  The engine never evaluates a condition:
// it travels inside a selection's snapshot to the storage driver, which
// translates it through its ConditionTranslator (double dispatch: each node
// calls exactly one translator overload with its own parts).
//
// Ownership: a tree owns all its nodes, roles, attribute copies and inner
// snapshots; deleting the root frees the whole tree.  Copying is deep
// (copy constructors and getNew).  The builders return temporaries; keep a
// getNew() copy.  The numeric values of the three operator enumerations are
// part of the driver interface and never change.
//
// Thread-safety: plain objects of the thread that builds them.
#ifndef KOV_DB_CONDITION_H
#define KOV_DB_CONDITION_H

#include <db/Blob.h>
#include <db/DeepPtr.h>
#include <db/Export.h>
#include <db/Pointer.h>
#include <db/String.h>
#include <db/Timestamp.h>

namespace Kov {

class AssociatedClass;
class Attribute;
class CombinationCondition;
class ConditionTranslator;
class Instance;
class Role;

class KOV_API Condition {
public:
    enum LogicalOperator { And = 0, Or = 1 };
    enum AssociationOperator { Equal = 0, NotEqual = 1 };
    enum AttributeOperator {
        AttrEqual = 0,
        AttrNotEqual = 1,
        AttrGreater = 2,
        AttrLess = 3,
        AttrGreaterOrEqual = 4,
        AttrLessOrEqual = 5,
        AttrLike = 6
    };

    Condition() = default;
    virtual ~Condition();

    // Hands this node to the translator (exactly one overload).
    virtual void translate(ConditionTranslator* aTranslator) = 0;
    // A deep copy, owned by the caller.
    virtual Condition* getNew() const = 0;

    // Combinations of copies of both operands; both are always built.
    CombinationCondition operator&&(const Condition& anOther) const;
    CombinationCondition operator||(const Condition& anOther) const;

protected:
    Condition(const Condition&) = default;
    Condition& operator=(const Condition&) = delete;
};

// An attribute compared with a value.  Made by Attribute's builders for
// unsigned long, long, int, unsigned int, String, bool, float, double and
// Timestamp (instantiated once in the core library).
template <class T>
class KOV_API AttributeCondition : public Condition {
public:
    // Takes ownership of anAttribute.
    AttributeCondition(Attribute* anAttribute, AttributeOperator anOperator,
                       const T& aValue);
    AttributeCondition(const AttributeCondition& anOther);
    ~AttributeCondition() override;

    void translate(ConditionTranslator* aTranslator) override;
    Condition* getNew() const override;

    const Attribute* getAttribute() const { return myAttribute.get(); }
    AttributeOperator getOperator() const { return myOperator; }
    const T& getValue() const { return myValue; }

private:
    DeepPtr<Attribute> myAttribute;
    AttributeOperator myOperator;
    T myValue;
};

extern template class AttributeCondition<unsigned long>;
extern template class AttributeCondition<long>;
extern template class AttributeCondition<int>;
extern template class AttributeCondition<unsigned int>;
extern template class AttributeCondition<String>;
extern template class AttributeCondition<bool>;
extern template class AttributeCondition<float>;
extern template class AttributeCondition<double>;
extern template class AttributeCondition<Timestamp>;

// Two conditions joined with and (0) or or (1).
class KOV_API CombinationCondition : public Condition {
public:
    // Owns both operands from now on.
    CombinationCondition(Condition* aLeft, LogicalOperator anOperator,
                         Condition* aRight);
    CombinationCondition(const CombinationCondition& anOther);
    ~CombinationCondition() override;

    void translate(ConditionTranslator* aTranslator) override;
    Condition* getNew() const override;

    const Condition* getLeft() const { return myLeft.get(); }
    const Condition* getRight() const { return myRight.get(); }
    LogicalOperator getOperator() const { return myOperator; }

private:
    DeepPtr<Condition> myLeft;
    DeepPtr<Condition> myRight;
    LogicalOperator myOperator;
};

// A role's partner compared with one instance (possibly none).  The partner
// is held by a registered pointer, so collection keeps it while the
// condition exists.
class KOV_API OneAssociatedCondition : public Condition {
public:
    // Owns aRole.
    OneAssociatedCondition(Role* aRole, AssociationOperator anOperator,
                           Instance* aPartner);
    OneAssociatedCondition(const OneAssociatedCondition& anOther);
    ~OneAssociatedCondition() override;

    void translate(ConditionTranslator* aTranslator) override;
    Condition* getNew() const override;

    const Role* getRole() const { return myRole.get(); }
    AssociationOperator getOperator() const { return myOperator; }
    Instance* getPartner() const { return myPartner; }

private:
    DeepPtr<Role> myRole;
    AssociationOperator myOperator;
    Pointer<Instance> myPartner;
};

// A role's partner compared with the instances of an inner selection, held
// as its snapshot.
class KOV_API ManyAssociatedCondition : public Condition {
public:
    // Owns aRole and anAssociated.
    ManyAssociatedCondition(Role* aRole, AssociationOperator anOperator,
                            AssociatedClass* anAssociated);
    ManyAssociatedCondition(const ManyAssociatedCondition& anOther);
    ~ManyAssociatedCondition() override;

    void translate(ConditionTranslator* aTranslator) override;
    Condition* getNew() const override;

    const Role* getRole() const { return myRole.get(); }
    AssociationOperator getOperator() const { return myOperator; }
    AssociatedClass* getAssociated() const { return myAssociated.get(); }

private:
    DeepPtr<Role> myRole;
    AssociationOperator myOperator;
    DeepPtr<AssociatedClass> myAssociated;
};

}  // namespace Kov

#endif
