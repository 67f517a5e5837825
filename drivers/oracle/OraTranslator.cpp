// OraTranslator.cpp: literals, the empty-string comparisons and the name
// checks of Oracle selections.
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraTranslator.h>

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
    Exception error(Exception::Error, "SELFAIL", "Selection::next", aMessage);
    error.handle();
}

namespace {

// A refused name in a selection: SELFAIL with the driver's text.
void requireName(const String& aName, const char* aWhat) {
    try {
        requireOraIdentifier(aName, aWhat);
    } catch (const OraRefusal& refusal) {
        raiseSelectionFailure(String("ORACLE DRIVER: ") + refusal.what());
    }
}

}  // namespace

OraTranslator::OraTranslator(AssociatedClass* anAssociated) : GenSqlTranslator(anAssociated) {}

void OraTranslator::checkRole(Role* aRole) {
    requireName(aRole->getRole(), "role");
    if (aRole->getAssociation() != nullptr) {
        requireName(aRole->getAssociation()->getName(), "association");
    }
}

void OraTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                              AssociatedClass* anInner) {
    checkRole(aRole);
    GenSqlTranslator::translate(aRole, anOperator, anInner);
}

void OraTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                              Instance* aPartner) {
    checkRole(aRole);
    GenSqlTranslator::translate(aRole, anOperator, aPartner);
}

void OraTranslator::translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                              const String& aValue) {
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
    myCondition += "(";
    appendAttribute(anAttribute);
    myCondition += always ? " IS NULL OR " : " IS NULL AND ";
    appendAttribute(anAttribute);
    myCondition += " IS NOT NULL)";
}

void OraTranslator::appendValue(const Timestamp& aValue) {
    myCondition += aValue.asString("TO_DATE('%d-%m-%Y %H:%M:%S','DD-MM-YYYY HH24:MI:SS')");
}

void OraTranslator::appendValue(const String& aValue) {
    myCondition += aValue.size() == 0 ? String("NULL") : oraLiteral(aValue);
}

void OraTranslator::appendValue(bool aValue) { myCondition += aValue ? "1" : "0"; }

void OraTranslator::appendAttribute(Attribute* anAttribute) {
    requireName(anAttribute->getName(), "attribute");
    myCondition += myAssociatedClass->getAlias() + "." + anAttribute->getName();
}

OraSelectionDefinition::OraSelectionDefinition(AssociatedClass* anAssociated)
    : GenSqlSelectionDefinition(anAssociated) {
    PtrList<SortOrder> sortOrders = anAssociated->getSortOrders();
    PtrListIterator<SortOrder> each(sortOrders);
    while (each.next()) requireName(each.value()->getAttribute().getName(), "attribute");
}

GenSqlTranslator* OraSelectionDefinition::createTranslator(AssociatedClass* anAssociated) {
    return new OraTranslator(anAssociated);
}

}  // namespace Kov
