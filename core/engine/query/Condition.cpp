// Condition.cpp: the nodes of a selection's condition tree.
//
// Each node owns its parts in DeepPtrs, so the default copy is deep and the
// default destructor frees them: a tree built from temporaries (the
// builders and && / || return by value) stays valid after the temporaries
// are gone.  translate() is one half of a double dispatch:
// each node calls exactly one overload of the translator with its own parts
// and leaves it to the translator whether and when to visit any operands.
#include <db/AssociatedClass.h>
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/ConditionTranslator.h>
#include <db/Role.h>

namespace Kov {

Condition::~Condition() {}

CombinationCondition Condition::operator&&(const Condition& anOther) const {
    return CombinationCondition(getNew(), And, anOther.getNew());
}

CombinationCondition Condition::operator||(const Condition& anOther) const {
    return CombinationCondition(getNew(), Or, anOther.getNew());
}

// --- AttributeCondition<T> -------------------------------------------------

template <class T>
AttributeCondition<T>::AttributeCondition(Attribute* anAttribute, AttributeOperator anOperator,
                                          const T& aValue)
    : Condition(), myAttribute(anAttribute), myOperator(anOperator), myValue(aValue) {}

template <class T>
AttributeCondition<T>::AttributeCondition(const AttributeCondition&) = default;

template <class T>
AttributeCondition<T>::~AttributeCondition() = default;

template <class T>
void AttributeCondition<T>::translate(ConditionTranslator* aTranslator) {
    aTranslator->translate(myAttribute.get(), myOperator, myValue);
}

template <class T>
Condition* AttributeCondition<T>::getNew() const {
    return new AttributeCondition(*this);
}

template class AttributeCondition<unsigned long>;
template class AttributeCondition<long>;
template class AttributeCondition<int>;
template class AttributeCondition<unsigned int>;
template class AttributeCondition<String>;
template class AttributeCondition<bool>;
template class AttributeCondition<float>;
template class AttributeCondition<double>;
template class AttributeCondition<Timestamp>;

// --- The nodes' own parts -------------------------------------------------

CombinationCondition::CombinationCondition(Condition* aLeft, LogicalOperator anOperator,
                                           Condition* aRight)
    : Condition(), myLeft(aLeft), myRight(aRight), myOperator(anOperator) {}

void CombinationCondition::translate(ConditionTranslator* aTranslator) {
    aTranslator->translate(myLeft.get(), myOperator, myRight.get());
}

// The partner is held by a registered pointer; the translator gets it bare.
OneAssociatedCondition::OneAssociatedCondition(Role* aRole, AssociationOperator anOperator,
                                               Instance* aPartner)
    : Condition(), myRole(aRole), myOperator(anOperator), myPartner(aPartner) {}

void OneAssociatedCondition::translate(ConditionTranslator* aTranslator) {
    aTranslator->translate(myRole.get(), myOperator, static_cast<Instance*>(myPartner));
}

ManyAssociatedCondition::ManyAssociatedCondition(Role* aRole, AssociationOperator anOperator,
                                                 AssociatedClass* anAssociated)
    : Condition(), myRole(aRole), myOperator(anOperator), myAssociated(anAssociated) {}

void ManyAssociatedCondition::translate(ConditionTranslator* aTranslator) {
    aTranslator->translate(myRole.get(), myOperator, myAssociated.get());
}

// --- Copying and freeing ----------------------------------------------------
// The DeepPtr parts copy deeply and free themselves, so every node copies and
// goes as the compiler makes it; defined here, where the parts are complete.

CombinationCondition::CombinationCondition(const CombinationCondition&) = default;
OneAssociatedCondition::OneAssociatedCondition(const OneAssociatedCondition&) = default;
ManyAssociatedCondition::ManyAssociatedCondition(const ManyAssociatedCondition&) = default;

CombinationCondition::~CombinationCondition() = default;
OneAssociatedCondition::~OneAssociatedCondition() = default;
ManyAssociatedCondition::~ManyAssociatedCondition() = default;

Condition* CombinationCondition::getNew() const { return new CombinationCondition(*this); }
Condition* OneAssociatedCondition::getNew() const { return new OneAssociatedCondition(*this); }
Condition* ManyAssociatedCondition::getNew() const { return new ManyAssociatedCondition(*this); }

}  // namespace Kov
