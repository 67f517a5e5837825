// GenSqlTranslator.cpp: the generic SQL text of combinations, attribute
// comparisons and literals.  The association conditions are in
// GenSqlTranslatorAssociations.cpp.
#include <drivers/sqlsupport/GenSqlTranslator.h>

#include <drivers/sqlsupport/SqlFloatLiteral.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/AssociatedClass.h>
#include <db/Attribute.h>
#include <db/Exception.h>

namespace Kov {

GenSqlTranslator::GenSqlTranslator(AssociatedClass* anAssociated,
                                   const SqlReservedWords& aReserved)
    : myAssociatedClass(anAssociated), myJoined(false), myReserved(aReserved) {
    // Every column reference starts from this alias. The selection definition's order-by text and
    // its alias renaming also write and look for "t.".
    myAssociatedClass->setAlias("t");
}

String GenSqlTranslator::written(const String& aName) const { return myReserved.written(aName); }

GenSqlTranslator::~GenSqlTranslator() = default;

void GenSqlTranslator::translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                                 Condition* aRight) {
    // The parentheses keep each combination a single operand, so "a OR b" nested under an AND
    // keeps its meaning.
    myCondition += "(";
    aLeft->translate(this);
    if (anOperator == Condition::And) {
        myCondition += " AND ";
    } else if (anOperator == Condition::Or) {
        myCondition += " OR ";
    }
    aRight->translate(this);
    myCondition += ")";
}

namespace {

// The literal of a floating-point value; SELFAIL for one without any.
template <class T>
String floatLiteral(T aValue) {
    // An empty text from sqlFloatLiteral marks a value that has no literal.
    const String text = sqlFloatLiteral(aValue);
    if (text.size() == 0) {
        Exception refusal(Exception::Error, "SELFAIL", "Selection::next",
                          "A condition compares with " + String(aValue) +
                              ", which has no SQL literal (NaN or infinite)");
        // The exception is passed to handle() and then thrown, so the walk stops instead of
        // writing an empty operand.
        refusal.handle();
        throw refusal;
    }
    return text;
}

}  // namespace

void GenSqlTranslator::appendValue(double aValue) { myCondition += floatLiteral(aValue); }

void GenSqlTranslator::appendValue(float aValue) { myCondition += floatLiteral(aValue); }

// These are the generic literals true and false. A driver whose database lacks them overrides
// this, as the SQL Server translator does with 1 and 0.
void GenSqlTranslator::appendValue(bool aValue) { myCondition += aValue ? "true" : "false"; }

void GenSqlTranslator::appendValue(const String& aValue) {
    // Doubling every quote keeps the whole value inside the literal.
    myCondition += "'";
    // For example, the value it's becomes 'it''s'.
    myCondition += aValue.replaceAll("'", "''");
    myCondition += "'";
}

void GenSqlTranslator::appendValue(unsigned int aValue) { myCondition += String(aValue); }

void GenSqlTranslator::appendValue(int aValue) { myCondition += String(aValue); }

void GenSqlTranslator::appendValue(long aValue) { myCondition += String(aValue); }

void GenSqlTranslator::appendValue(unsigned long aValue) { myCondition += String(aValue); }

void GenSqlTranslator::appendAttribute(Attribute* anAttribute) {
    requireSqlIdentifier(anAttribute->getName(), "SELFAIL", "Selection::next");
    // The alias is that of myAssociatedClass at the time of the call. Inside an inner selection's
    // condition it is the inner alias, such as "a0", not "t".
    myCondition += myAssociatedClass->getAlias() + "." + written(anAttribute->getName());
}

void GenSqlTranslator::appendOperator(Condition::AttributeOperator anOperator) {
    static const char* const theOperators[] = {" = ",  " <> ", " > ",    " < ",
                                               " >= ", " <= ", " LIKE "};
    // The table is indexed by the enumerator's integer value, so its entries must stay in the
    // enumerators' order. Any index outside the table appends nothing.
    const int index = static_cast<int>(anOperator);
    if (index >= 0 && index < static_cast<int>(sizeof theOperators / sizeof theOperators[0])) {
        myCondition += theOperators[index];
    }
}

// build() reads this after the walk and puts " WHERE " in front of it.
String GenSqlTranslator::getCondition() const { return myCondition; }

String GenSqlTranslator::getTables() const { return myTables; }

bool GenSqlTranslator::isJoined() const { return myJoined; }

}  // namespace Kov
