// OraTranslator.h: the Oracle forms of a selection's condition texts.
//
// Differences from the generic text:
//   - Oracle stores an empty string as NULL, so a comparison with the empty
//     string tests for NULL: = '' and <= '' and LIKE '' become IS NULL,
//     <> '' and > '' become IS NOT NULL, >= '' holds for every row and
//     < '' for none;
//   - a Timestamp is TO_DATE('dd-mm-yyyy hh:mm:ss','DD-MM-YYYY HH24:MI:SS');
//   - a bool is 1 or 0, as its NUMBER(1) column holds it;
//   - a String literal is quoted with single quotes doubled ("NULL" for
//     the empty string).
// Names that are no SQL identifiers raise SELFAIL in the generic code.
//
// Thread-safety: one translator per build, on the selection's thread.
#ifndef KOV_DRIVERS_ORACLE_ORA_TRANSLATOR_H
#define KOV_DRIVERS_ORACLE_ORA_TRANSLATOR_H

#include <drivers/sqlsupport/GenSqlSelectionDefinition.h>
#include <drivers/sqlsupport/GenSqlTranslator.h>

namespace Kov {

class OraTranslator : public GenSqlTranslator {
public:
    explicit OraTranslator(AssociatedClass* anAssociated);

    using GenSqlTranslator::appendValue;
    using GenSqlTranslator::translate;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const String& aValue) override;
    void appendValue(const Timestamp& aValue) override;
    void appendValue(const String& aValue) override;
    void appendValue(bool aValue) override;
    void appendAttribute(Attribute* anAttribute) override;
};

class OraSelectionDefinition : public GenSqlSelectionDefinition {
public:
    explicit OraSelectionDefinition(AssociatedClass* anAssociated);
    GenSqlTranslator* createTranslator(AssociatedClass* anAssociated) override;
};

// Raises SELFAIL at Selection::next with aMessage; should an installed
// handler return, the caller goes on as if nothing were selected.
void raiseSelectionFailure(const String& aMessage);

}  // namespace Kov

#endif
