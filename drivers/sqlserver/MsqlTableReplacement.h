// MsqlTableReplacement.h: makes a table in a new layout and keeps its rows.
//
// The engine re-creates the table of every outdated class (and the link
// table of every many-to-many association at such a class) during an
// upgrade.  Dropping the old table would lose every stored object, so when
// the table exists its rows move over:
//   1. the new table is made under a temporary name (table + "_kovnew");
//   2. the rows are copied: every column that both layouts have (by name),
//      and for a column only the new layout has its empty value; a link
//      table's rows are copied only when both of its columns were there;
//   3. the old table is dropped and the new one renamed (sp_rename).
// The steps run on the main connection inside the operation's transaction
// (SQL Server rolls schema changes back too), so a failure at any step
// leaves the old table with its rows.  Without an old table the new one is
// simply made.
//
// Thread-safety: on the model's thread, within one driver operation.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_SQLSERVER_MSQL_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class MsqlDriver;

class MsqlTableReplacement {
public:
    MsqlTableReplacement(MsqlDriver& aDriver, const String& aTable);

    // aCreateTable makes the table under its own name ("CREATE TABLE " +
    // table + "(" ...); aColumns are the new layout's columns.  A column
    // with an empty value of "" cannot be filled: rows are then copied only
    // when the old table has every column.  Failures are thrown.
    void run(const String& aCreateTable, const std::vector<SqlNewColumn>& aColumns);

private:
    // The column names of the existing table.
    std::vector<String> oldColumns();

    MsqlDriver& myDriver;
    String myTable;
    String myTemporary;
};

}  // namespace Kov

#endif
