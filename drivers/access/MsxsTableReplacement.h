// MsxsTableReplacement.h: Access's part in replacing a table during an
// upgrade (SqlTableReplacement.h):
//   - the stored columns as the ODBC driver describes an empty result of
//     the table (names, sizes and the database's type names);
//   - Access SQL renames no table: the rows go into <t>_kovn, the old
//     table is made anew and they come back; all of it inside the
//     upgrade's transaction, which the engine rolls back on failure;
//   - a number a float does not keep: CSng(c) <> c; a longer text: c LIKE
//     as many "_" as one character more than the length, then "%" (the
//     same in every SQL the driver's ODBC layer meets).
//
// Thread-safety: lives inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_ACCESS_MSXS_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlDriverTables.h>

namespace Kov {

class MsxsTables : public SqlDriverTables {
public:
    explicit MsxsTables(SqlDriver& aDriver);

    std::vector<SqlStoredColumn> storedColumns(const String& aTable) override;
    String renameTable(const String& aFrom, const String& aTo) const override;
    bool rollsBackSchemaChanges() const override;
    String changesAsSingle(const String& aColumn, const SqlValueType& aFrom) const override;
    String longerThan(const String& aColumn, int aLength,
                      const SqlValueType& aFrom) const override;
};

}  // namespace Kov

#endif
