// MsqlReservedWords.h: SQL Server's reserved keywords, which the driver
// writes between brackets (SqlReservedWords.h).
//
// Thread-safety: the table is made once, on first use.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_RESERVED_WORDS_H
#define KOV_DRIVERS_SQLSERVER_MSQL_RESERVED_WORDS_H

#include <drivers/sqlsupport/SqlReservedWords.h>

namespace Kov {

const SqlReservedWords& msqlReservedWords();

}  // namespace Kov

#endif
