// MsqlTranslator.cpp: SQL Server's literals and its empty texts.
#include <drivers/sqlserver/MsqlTranslator.h>

#include <drivers/sqlserver/MsqlReservedWords.h>
#include <drivers/sqlsupport/SQLDialect.h>

namespace Kov {

namespace {

// Whether the empty text satisfies "'' <operator> aValue".
bool emptyTextHolds(Condition::AttributeOperator anOperator, const String& aValue) {
    // Decides by the operator alone how '' compares with aValue. For example, '' < 'b' holds, '' >
    // 'b' never does, and '' <= anything always holds.
    switch (anOperator) {
    case Condition::AttrEqual: return aValue.size() == 0;
    case Condition::AttrNotEqual: return aValue.size() > 0;
    case Condition::AttrGreater: return false;
    case Condition::AttrLess: return aValue.size() > 0;
    case Condition::AttrGreaterOrEqual: return aValue.size() == 0;
    case Condition::AttrLessOrEqual: return true;
    case Condition::AttrLike: {
        // Only a pattern of nothing but "%" matches the empty text.
        const char* pattern = aValue;
        while (*pattern == '%') ++pattern;
        // For "%%" the loop stops on the terminator and the pattern matches. For "%a" it stops on
        // 'a', so it does not match.
        return *pattern == '\0';
    }
    }
    // An operator outside the switch adds no NULL rows.
    return false;
}

}  // namespace

MsqlTranslator::MsqlTranslator(AssociatedClass* anAssociated)
    : GenSqlTranslator(anAssociated, msqlReservedWords()) {}

MsqlTranslator::~MsqlTranslator() = default;

void MsqlTranslator::translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                               const String& aValue) {
    const bool empty = aValue.size() == 0;
    // An empty value under = or <> becomes a test for NULL alone, and no literal is written after
    // it.
    if (empty && (anOperator == Condition::AttrEqual || anOperator == Condition::AttrNotEqual)) {
        appendAttribute(anAttribute);
        myCondition += anOperator == Condition::AttrEqual ? " IS NULL" : " IS NOT NULL";
        return;
    }
    // Any other comparison takes the NULL rows as well when '' satisfies it. For example, "<= 'm'"
    // becomes "(t.a IS NULL OR t.a <= 'm')", while "> 'm'" stays a plain comparison.
    const bool withNull = emptyTextHolds(anOperator, aValue);
    if (withNull) {
        myCondition += "(";
        appendAttribute(anAttribute);
        myCondition += " IS NULL OR ";
    }
    appendAttribute(anAttribute);
    appendOperator(anOperator);
    appendValue(aValue);
    if (withNull) myCondition += ")";
}

void MsqlTranslator::appendValue(const Timestamp& aValue) {
    myCondition += aValue.asString("'%Y%m%d %H:%M:%S'");
}

void MsqlTranslator::appendValue(bool aValue) { myCondition += aValue ? "1" : "0"; }

void MsqlTranslator::appendValue(const String& aValue) {
    myCondition += SQLDialect::sqlServer().stringLiteral(aValue);
}

MsqlSelectionDefinition::MsqlSelectionDefinition(AssociatedClass* anAssociated)
    : GenSqlSelectionDefinition(anAssociated, msqlReservedWords()) {}

MsqlSelectionDefinition::~MsqlSelectionDefinition() = default;

GenSqlTranslator* MsqlSelectionDefinition::createTranslator(AssociatedClass* anAssociated) {
    // The caller owns the new translator, and build() keeps it in a unique_ptr for its one walk.
    return new MsqlTranslator(anAssociated);
}

}  // namespace Kov
