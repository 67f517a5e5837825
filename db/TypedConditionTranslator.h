// TypedConditionTranslator.h: a ConditionTranslator written as what
// differs, not as nine comparison overloads.
//
// Most translators render an attribute comparison the same way whatever the
// value's type, but for a conversion or two.  TypedConditionTranslator
// implements ConditionTranslator's nine comparison overloads by calling the
// derived class's hook
//
//   onComparison(attribute, operator, value, type)
//
// where value is the overload's value (const T& for the ten types: double,
// float, bool, Timestamp, String, int, unsigned int, long, unsigned long)
// and type its name as a model declares it ("double", "String",
// "unsigned long" ...).  Usually one template plus overloads for the types
// that differ.  The three other operations (and, or; a partner among an
// inner selection; a given partner) stay for the derived class to write.
//
// For example, a translator that collects the names of compared attributes:
//
//   class Names : public TypedConditionTranslator<Names> {
//   public:
//       template <class T>
//       void onComparison(Attribute* anAttribute, Condition::AttributeOperator,
//                         const T&, const char*) { names += anAttribute->getName(); }
//       ...the three other translate overloads...
//   };
//
// The hook is found by name in Derived and called statically; it may be
// private when Derived befriends TypedConditionTranslator<Derived>.
//
// Thread-safety: as ConditionTranslator: on the thread that owns the model.
#ifndef KOV_DB_TYPED_CONDITION_TRANSLATOR_H
#define KOV_DB_TYPED_CONDITION_TRANSLATOR_H

#include <db/ConditionTranslator.h>

namespace Kov {

template <class Derived>
class TypedConditionTranslator : public ConditionTranslator {
public:
    using ConditionTranslator::translate;

    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   double aValue) override {
        compare(anAttribute, anOperator, aValue, "double");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   float aValue) override {
        compare(anAttribute, anOperator, aValue, "float");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   bool aValue) override {
        compare(anAttribute, anOperator, aValue, "bool");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const Timestamp& aValue) override {
        compare(anAttribute, anOperator, aValue, "Timestamp");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const String& aValue) override {
        compare(anAttribute, anOperator, aValue, "String");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   int aValue) override {
        compare(anAttribute, anOperator, aValue, "int");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   unsigned int aValue) override {
        compare(anAttribute, anOperator, aValue, "unsigned int");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   long aValue) override {
        compare(anAttribute, anOperator, aValue, "long");
    }
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   unsigned long aValue) override {
        compare(anAttribute, anOperator, aValue, "unsigned long");
    }

private:
    template <class T>
    void compare(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                 const T& aValue, const char* aType) {
        static_cast<Derived&>(*this).onComparison(anAttribute, anOperator, aValue, aType);
    }
};

}  // namespace Kov

#endif
