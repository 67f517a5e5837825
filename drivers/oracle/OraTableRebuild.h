// OraTableRebuild.h: creates a table with its indices, or brings an
// existing one to a new layout without losing its rows.
//
// Oracle commits every DDL statement by itself, so a rebuild cannot be one
// transaction.  The steps are ordered so that the old table with its rows
// stays until the new one is complete, indices included:
//   1. CREATE TABLE <t>_kovn in the new layout;
//   2. INSERT INTO <t>_kovn the rows of <t>: the columns both layouts
//      share by name, and for a new column 0 (numbers), SYSDATE (dates) or
//      NULL (texts and LOBs); a table with a new column that has no such
//      value (an end of a link table, whose role or class was renamed)
//      keeps no rows, since no row could say which objects it links;
//   3. ALTER TABLE <t> RENAME TO <t>_kovo;
//   4. ALTER TABLE <t>_kovn RENAME TO <t>;
//   5. DROP INDEX of each index of <t>_kovo (their names are the new
//      table's to take);
//   6. the new table's indices;
//   7. DROP TABLE <t>_kovo.
// A failure at steps 4 to 6 puts the old table back at once (the new one
// dropped, <t>_kovo renamed <t>); after step 5 it lacks its indices until
// a rebuild succeeds.  Before step 1 a rebuild undoes what an interrupted
// one left: a <t>_kovn is dropped; a <t>_kovo means the new table never
// got complete, so a <t> beside it is dropped and <t>_kovo takes the name
// back.  The stored versions are written only after the whole upgrade, so
// a failure repeats the rebuild at the next open.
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

// aCreate is "CREATE TABLE " + aTable + "(...)", aColumns its columns,
// anIndices the texts that create its indices.
void rebuildTable(OraDriver& aDriver, const String& aTable, const String& aCreate,
                  const std::vector<OraCreateHandler::Column>& aColumns,
                  const std::vector<String>& anIndices);

}  // namespace Kov

#endif
