// ConditionTranslator.cpp: the alias counter every driver's translator
// inherits.
//
// A translator that refers to several tables in one query names each inner
// snapshot (and any joined table) with a fresh alias; one counter per
// translator keeps the aliases of one query distinct.
#include <db/ConditionTranslator.h>

namespace Kov {

ConditionTranslator::ConditionTranslator() : myAliasCounter(0) {}

ConditionTranslator::ConditionTranslator(const ConditionTranslator& anOther)
    : myAliasCounter(anOther.myAliasCounter) {}

ConditionTranslator& ConditionTranslator::operator=(const ConditionTranslator& anOther) {
    myAliasCounter = anOther.myAliasCounter;
    return *this;
}

ConditionTranslator::~ConditionTranslator() {}

String ConditionTranslator::getNewAlias() {
    String alias = String("a") + String(myAliasCounter);
    ++myAliasCounter;
    return alias;
}

}  // namespace Kov
