// ConditionTranslator.h: the visitor through which a driver renders a
// condition tree in its own query form.
//
// A driver derives a translator and calls the root condition's translate()
// with it; each node calls exactly one overload below with its own parts.
// A combination's operands are reached only when the translator calls their
// translate() itself.  All arguments belong to the condition and stay valid
// while it lives; the translator owns none of them.
//
// getNewAlias() hands out "a0", "a1", ... for inner snapshots and joined
// tables, so every alias of one query is distinct; the outer snapshot is "t".
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_CONDITION_TRANSLATOR_H
#define KOV_DB_CONDITION_TRANSLATOR_H

#include <db/Condition.h>
#include <db/Export.h>
#include <db/String.h>
#include <db/Timestamp.h>

namespace Kov {

class AssociatedClass;
class Attribute;
class Instance;
class Role;

class KOV_API ConditionTranslator {
public:
    ConditionTranslator();
    ConditionTranslator(const ConditionTranslator& anOther);
    ConditionTranslator& operator=(const ConditionTranslator& anOther);
    virtual ~ConditionTranslator();

    virtual void translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                           Condition* aRight) = 0;
    virtual void translate(Role* aRole, Condition::AssociationOperator anOperator,
                           AssociatedClass* anInner) = 0;
    virtual void translate(Role* aRole, Condition::AssociationOperator anOperator,
                           Instance* aPartner) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           double aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           float aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           bool aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           const Timestamp& aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           const String& aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           int aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           unsigned int aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           long aValue) = 0;
    virtual void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                           unsigned long aValue) = 0;

    // "a" followed by the number of aliases handed out so far.
    String getNewAlias();

private:
    int myAliasCounter;
};

}  // namespace Kov

#endif
