// OraTranslator.cpp: literals, the empty-string comparisons and the name
// checks of Oracle selections.
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraTranslator.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Attribute.h>
#include <db/Exception.h>
#include <db/Lists.h>
#include <db/Role.h>
#include <db/Selection.h>
#include <db/Timestamp.h>

namespace Kov {

void raiseSelectionFailure(const String& aMessage) {
    // handle() passes the error to any installed handler, which may return. Callers therefore
    // continue after this call.
    Exception error(Exception::Error, "SELFAIL", "Selection::next", aMessage);
    error.handle();
}

OraTranslator::OraTranslator(AssociatedClass* anAssociated)
    : GenSqlTranslator(anAssociated, oraReservedWords()) {}

void OraTranslator::translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                              const String& aValue) {
    // A non-empty value compares normally. An empty one cannot, because Oracle stores '' as NULL
    // and any comparison with NULL is unknown.
    if (aValue.size() > 0) {
        appendAttribute(anAttribute);
        appendOperator(anOperator);
        appendValue(aValue);
        return;
    }
    switch (anOperator) {
        case Condition::AttrEqual:
        case Condition::AttrLessOrEqual:
        case Condition::AttrLike:
            appendAttribute(anAttribute);
            myCondition += " IS NULL";
            return;
        case Condition::AttrNotEqual:
        case Condition::AttrGreater:
            appendAttribute(anAttribute);
            myCondition += " IS NOT NULL";
            return;
        default: break;
    }
    // >= '' holds for every row, < '' for none.
    const bool always = anOperator == Condition::AttrGreaterOrEqual;
    // The parentheses keep the OR or AND from mixing with the surrounding condition.
    myCondition += "(";
    appendAttribute(anAttribute);
    myCondition += always ? " IS NULL OR " : " IS NULL AND ";
    appendAttribute(anAttribute);
    myCondition += " IS NOT NULL)";
}

void OraTranslator::appendValue(const Timestamp& aValue) {
    // The %d-%m-%Y %H:%M:%S fields match the DD-MM-YYYY HH24:MI:SS mask, so 5 March 2020 09:07:00
    // yields TO_DATE('05-03-2020 09:07:00', ...).
    myCondition += aValue.asString("TO_DATE('%d-%m-%Y %H:%M:%S','DD-MM-YYYY HH24:MI:SS')");
}

void OraTranslator::appendValue(const String& aValue) {
    // The empty string becomes NULL, matching how Oracle stores it. Otherwise the value is quoted,
    // so O'Neil becomes 'O''Neil'.
    myCondition += aValue.size() == 0 ? String("NULL") : sqlStringLiteral(aValue);
}

// 1 or 0, as the NUMBER(1) column of a bool holds it.
void OraTranslator::appendValue(bool aValue) { myCondition += aValue ? "1" : "0"; }

// The generic column reference, whose name check the Oracle text needs.
void OraTranslator::appendAttribute(Attribute* anAttribute) {
    GenSqlTranslator::appendAttribute(anAttribute);
}

OraSelectionDefinition::OraSelectionDefinition(AssociatedClass* anAssociated)
    : GenSqlSelectionDefinition(anAssociated, oraReservedWords()) {}

GenSqlTranslator* OraSelectionDefinition::createTranslator(AssociatedClass* anAssociated) {
    // Each call makes a fresh OraTranslator, giving each build its own.
    return new OraTranslator(anAssociated);
}

}  // namespace Kov
