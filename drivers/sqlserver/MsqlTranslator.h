// MsqlTranslator.h: the generic selection text in SQL Server's literals.
//
// Differs from GenSqlTranslator in:
//   - Timestamp literals: 'YYYYMMDD hh:mm:ss', the form SQL Server reads
//     the same under every language and DATEFORMAT setting;
//   - bool literals: 1 and 0 (BIT columns);
//   - String literals as SQLDialect::stringLiteral writes them for SQL
//     Server: a backslash right before a line break would be read as a
//     line continuation, so the literal is split there and the break
//     joined in with CHAR(13) / CHAR(10);
//   - String conditions: the store keeps an empty text as NULL (the ODBC
//     layer sends it so), so a condition is written to hold for an empty
//     value exactly when it holds for '' : "= ''" is IS NULL, "<> ''" IS
//     NOT NULL, and a comparison that '' itself satisfies ("< 'b'",
//     ">= ''", "LIKE '%'") also takes the NULL rows: "(t.a IS NULL OR
//     t.a < 'b')".
// MsqlSelectionDefinition makes this translator for the driver's
// selections.
//
// Thread-safety: one translator per build, on the selection's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_TRANSLATOR_H
#define KOV_DRIVERS_SQLSERVER_MSQL_TRANSLATOR_H

#include <drivers/sqlsupport/GenSqlSelectionDefinition.h>
#include <drivers/sqlsupport/GenSqlTranslator.h>

namespace Kov {

class MsqlTranslator : public GenSqlTranslator {
public:
    explicit MsqlTranslator(AssociatedClass* anAssociated);
    using GenSqlTranslator::appendValue;
    using GenSqlTranslator::translate;
    ~MsqlTranslator() override;

    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const String& aValue) override;
    void appendValue(const Timestamp& aValue) override;
    void appendValue(bool aValue) override;
    void appendValue(const String& aValue) override;
};

class MsqlSelectionDefinition : public GenSqlSelectionDefinition {
public:
    explicit MsqlSelectionDefinition(AssociatedClass* anAssociated);
    ~MsqlSelectionDefinition() override;

    GenSqlTranslator* createTranslator(AssociatedClass* anAssociated) override;
};

}  // namespace Kov

#endif
