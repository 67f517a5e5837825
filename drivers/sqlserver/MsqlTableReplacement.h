// MsqlTableReplacement.h: SQL Server's part in replacing a table during an
// upgrade (SqlTableReplacement.h):
//   - the stored columns from INFORMATION_SCHEMA.COLUMNS (name, type,
//     length, precision, scale);
//   - renaming with sp_rename; index names are the table's own, so the
//     old table keeps its indices under their names while it is aside;
//   - schema changes are part of the transaction: the replacement, like
//     the whole upgrade, is undone by the engine's rollback;
//   - a number a float does not keep: CAST(CAST(c AS REAL) AS FLOAT) <>
//     CAST(c AS FLOAT); a longer text: DATALENGTH(c) > n.
//
// Thread-safety: lives inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_SQLSERVER_MSQL_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlDriverTables.h>

namespace Kov {

class MsqlTables : public SqlDriverTables {
public:
    explicit MsqlTables(SqlDriver& aDriver);

    std::vector<SqlStoredColumn> storedColumns(const String& aTable) override;
    String renameTable(const String& aFrom, const String& aTo) const override;
    bool rollsBackSchemaChanges() const override;
    String changesAsSingle(const String& aColumn, const SqlValueType& aFrom) const override;
    String longerThan(const String& aColumn, int aLength,
                      const SqlValueType& aFrom) const override;
};

}  // namespace Kov

#endif
