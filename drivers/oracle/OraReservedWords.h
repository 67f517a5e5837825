// OraReservedWords.h: the reserved words of Oracle's SQL and PL/SQL, which
// the driver writes in double quotes and capitals (SqlReservedWords.h).
//
// Thread-safety: the table is made once, on first use.
#ifndef KOV_DRIVERS_ORACLE_ORA_RESERVED_WORDS_H
#define KOV_DRIVERS_ORACLE_ORA_RESERVED_WORDS_H

#include <drivers/sqlsupport/SqlReservedWords.h>

namespace Kov {

const SqlReservedWords& oraReservedWords();

}  // namespace Kov

#endif
