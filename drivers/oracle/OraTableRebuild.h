// OraTableRebuild.h: creates a table, or brings an existing one to a new
// layout without losing its rows.
//
// Oracle commits every DDL statement by itself, so a rebuild cannot be one
// transaction.  The steps are ordered so that a failure at any of them
// leaves every row in a table that a later attempt finds:
//   1. CREATE TABLE <t>_kovn in the new layout;
//   2. INSERT INTO <t>_kovn the rows of <t>: the columns both layouts
//      share by name, and for a new column 0 (numbers), SYSDATE (dates) or
//      NULL (texts and LOBs);
//   3. ALTER TABLE <t> RENAME TO <t>_kovo;
//   4. ALTER TABLE <t>_kovn RENAME TO <t>;
//   5. DROP TABLE <t>_kovo, which takes the old indices with it.
// Before step 1 it finishes or undoes what an interrupted rebuild left:
// <t> missing beside <t>_kovo (stopped after step 3) renames <t>_kovo back;
// a <t>_kovn left (stopped before step 4) is dropped; <t>_kovo beside <t>
// (stopped before step 5) is dropped.  The caller then creates the
// table's indices; the stored versions are written only after the whole
// upgrade, so a failure repeats the rebuild at the next open.
//
// Failures throw StreamError.
//
// Thread-safety: runs inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_TABLE_REBUILD_H
#define KOV_DRIVERS_ORACLE_ORA_TABLE_REBUILD_H

#include <drivers/oracle/OraCreateHandler.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class OraDriver;

// aCreate is "CREATE TABLE " + aTable + "(...)"; aColumns its columns.
void rebuildTable(OraDriver& aDriver, const String& aTable, const String& aCreate,
                  const std::vector<OraCreateHandler::Column>& aColumns);

}  // namespace Kov

#endif
