// RecordingTranslator.h: a condition translator that writes what it is
// handed as text, for tests of conditions and their translation.
//
// Attribute conditions come out as "<type> <name> <operator> <value>"
// ("int age 4 30"), combinations as "and(<left>, <right>)" or
// "or(<left>, <right>)" (left visited first), one-associated conditions as
// "one <role> <operator> <partner id or null>", many-associated ones as
// "many <role> <operator> <alias>[<inner condition or nothing>]"; the inner
// snapshot gets a fresh alias first, as a query-building driver does.
#ifndef KOV_TESTS_CORE_ENGINE_RECORDING_TRANSLATOR_H
#define KOV_TESTS_CORE_ENGINE_RECORDING_TRANSLATOR_H

#include <db/AssociatedClass.h>
#include <db/Attribute.h>
#include <db/Condition.h>
#include <db/ConditionTranslator.h>
#include <db/Instance.h>
#include <db/Role.h>

#include <sstream>
#include <string>

namespace kovtest {

class RecordingTranslator : public Kov::ConditionTranslator {
public:
    // When false, combinations do not visit their operands.
    explicit RecordingTranslator(bool aVisitOperands = true) : myVisitOperands(aVisitOperands) {}

    // The text of a whole tree (empty for none).
    std::string record(Kov::Condition* aCondition) {
        if (aCondition == nullptr) return "";
        aCondition->translate(this);
        std::string text = myText;
        myText.clear();
        return text;
    }
    std::string record(const Kov::Condition& aCondition) {
        return record(const_cast<Kov::Condition*>(&aCondition));
    }

    void translate(Kov::Condition* aLeft, Kov::Condition::LogicalOperator anOperator,
                   Kov::Condition* aRight) override {
        std::string name = anOperator == Kov::Condition::And ? "and" : "or";
        if (!myVisitOperands) {
            myText = name;
            return;
        }
        std::string left = record(aLeft);
        std::string right = record(aRight);
        myText = name + "(" + left + ", " + right + ")";
    }
    void translate(Kov::Role* aRole, Kov::Condition::AssociationOperator anOperator,
                   Kov::AssociatedClass* anInner) override {
        anInner->setAlias(getNewAlias());
        std::string alias(anInner->getAlias());
        std::string inner = record(anInner->getCondition());
        myText = "many " + std::string(aRole->getRole()) + " " + std::to_string(anOperator) + " " +
                 alias + "[" + inner + "]";
    }
    void translate(Kov::Role* aRole, Kov::Condition::AssociationOperator anOperator,
                   Kov::Instance* aPartner) override {
        myText = "one " + std::string(aRole->getRole()) + " " + std::to_string(anOperator) + " " +
                 (aPartner ? std::to_string(aPartner->getObjectID()) : std::string("null"));
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, double v) override {
        keep("double", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, float v) override {
        keep("float", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, bool v) override {
        keep("bool", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o,
                   const Kov::Timestamp& v) override {
        keep("Timestamp", a, o, std::string(v.asString("%Y-%m-%d %H:%M:%S")));
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o,
                   const Kov::String& v) override {
        keep("String", a, o, std::string(v));
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, int v) override {
        keep("int", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, unsigned int v) override {
        keep("uint", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, long v) override {
        keep("long", a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, unsigned long v) override {
        keep("ulong", a, o, v);
    }

private:
    template <class T>
    void keep(const char* aType, Kov::Attribute* anAttribute, Kov::Condition::AttributeOperator anOperator,
              const T& aValue) {
        std::ostringstream text;
        text << aType << " " << anAttribute->getName() << " " << anOperator << " " << aValue;
        myText = text.str();
    }

    bool myVisitOperands;
    std::string myText;
};

}  // namespace kovtest

#endif
