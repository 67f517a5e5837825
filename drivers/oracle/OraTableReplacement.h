// OraTableReplacement.h: Oracle's part in replacing a table during an
// upgrade (SqlTableReplacement.h):
//   - the stored columns from user_tab_columns;
//   - ALTER TABLE ... RENAME TO and ALTER INDEX ... RENAME TO: index names
//     are the schema's, so the old table's indices are renamed aside with
//     it and back when the replacement fails;
//   - every DDL statement commits itself: a failed replacement is undone
//     at once, and an interrupted one settled by the next; the records of
//     the upgrade (the upgrade under way, OraDriver::markUpgrade, and the
//     rows of a table aside) are committed as they are written;
//   - a number a float does not keep: TO_BINARY_DOUBLE(TO_BINARY_FLOAT(c))
//     <> TO_BINARY_DOUBLE(c); a longer text: LENGTH(c) > n.
// Refusals, and the failures of a replacement's steps, are thrown as
// OraRefusal; the statements' own failures as StreamError.
//
// Thread-safety: lives inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_ORACLE_ORA_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_ORACLE_ORA_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlTableReplacement.h>

namespace Kov {

class Model;
class OraDriver;

class OraTables : public SqlTableStore {
public:
    explicit OraTables(OraDriver& aDriver) : myDriver(aDriver) {}

    void run(const String& aText) override;
    const SqlReservedWords& reservedWords() const override;
    bool exists(const String& aTable) override;
    std::vector<SqlStoredColumn> storedColumns(const String& aTable) override;
    long long countRows(const String& aTable, const String& aCondition) override;
    bool exampleRow(const String& aTable, const String& aCondition,
                    const SqlStoredColumn& aColumn, unsigned long& anID,
                    String& aValue) override;
    [[noreturn]] void refuse(const String& aMessage) override;
    // "Ora[<code>]: <message>" of a StreamError, an OraRefusal's text.
    String failureText() const override;
    void beforeChange(Model* aModel, String& aStep) override;
    bool rowsAside(const String& aTable) override;
    void setRowsAside(Model* aModel, const String& aTable, bool anAside) override;
    String renameTable(const String& aFrom, const String& aTo) const override;
    bool rollsBackSchemaChanges() const override;
    std::vector<String> indicesOf(const String& aTable) override;
    String renameIndex(const String& aFrom, const String& aTo) const override;
    String changesAsSingle(const String& aColumn, const SqlValueType& aFrom) const override;
    String longerThan(const String& aColumn, int aLength,
                      const SqlValueType& aFrom) const override;

private:
    OraDriver& myDriver;
};

}  // namespace Kov

#endif
