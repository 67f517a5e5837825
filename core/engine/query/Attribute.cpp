// Attribute.cpp: a named attribute of a selection's class and the builders
// that compare it with a value.
//
// Every builder hands a fresh heap copy of this attribute to the condition
// it makes, so a condition never depends on the Attribute it was written
// with (usually a temporary from Selection::operator[]).
#include <db/Attribute.h>

namespace Kov {

Attribute::Attribute() : myName(), myClass(nullptr) {}

Attribute::Attribute(Class* aClass, const String& aName) : myName(aName), myClass(aClass) {}

Attribute::Attribute(const Attribute&) = default;

Attribute& Attribute::operator=(const Attribute&) = default;

Attribute::~Attribute() = default;

const String& Attribute::getName() const { return myName; }

Class* Attribute::getClass() const { return myClass; }

void Attribute::deleteThis() { delete this; }

namespace {

template <class T>
AttributeCondition<T> compare(const Attribute& anAttribute, Condition::AttributeOperator anOperator,
                              const T& aValue) {
    return AttributeCondition<T>(new Attribute(anAttribute), anOperator, aValue);
}

}  // namespace

// The six comparisons for one argument type, all alike but for the operator.
#define KOV_ATTRIBUTE_COMPARISONS(ArgType, ValueType)                                      \
    AttributeCondition<ValueType> Attribute::operator==(ArgType aValue) const {            \
        return compare<ValueType>(*this, Condition::AttrEqual, aValue);                    \
    }                                                                                      \
    AttributeCondition<ValueType> Attribute::operator!=(ArgType aValue) const {            \
        return compare<ValueType>(*this, Condition::AttrNotEqual, aValue);                 \
    }                                                                                      \
    AttributeCondition<ValueType> Attribute::operator>(ArgType aValue) const {             \
        return compare<ValueType>(*this, Condition::AttrGreater, aValue);                  \
    }                                                                                      \
    AttributeCondition<ValueType> Attribute::operator<(ArgType aValue) const {             \
        return compare<ValueType>(*this, Condition::AttrLess, aValue);                     \
    }                                                                                      \
    AttributeCondition<ValueType> Attribute::operator>=(ArgType aValue) const {            \
        return compare<ValueType>(*this, Condition::AttrGreaterOrEqual, aValue);           \
    }                                                                                      \
    AttributeCondition<ValueType> Attribute::operator<=(ArgType aValue) const {            \
        return compare<ValueType>(*this, Condition::AttrLessOrEqual, aValue);              \
    }

KOV_ATTRIBUTE_COMPARISONS(unsigned long, unsigned long)
KOV_ATTRIBUTE_COMPARISONS(long, long)
KOV_ATTRIBUTE_COMPARISONS(int, int)
KOV_ATTRIBUTE_COMPARISONS(unsigned int, unsigned int)
KOV_ATTRIBUTE_COMPARISONS(const String&, String)
KOV_ATTRIBUTE_COMPARISONS(const char*, String)
KOV_ATTRIBUTE_COMPARISONS(bool, bool)
KOV_ATTRIBUTE_COMPARISONS(float, float)
KOV_ATTRIBUTE_COMPARISONS(double, double)
KOV_ATTRIBUTE_COMPARISONS(Timestamp, Timestamp)

#undef KOV_ATTRIBUTE_COMPARISONS

AttributeCondition<String> Attribute::like(const String& aPattern) const {
    return compare<String>(*this, Condition::AttrLike, aPattern);
}

}  // namespace Kov
