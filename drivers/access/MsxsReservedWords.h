// MsxsReservedWords.h: the reserved words of Access SQL, which the driver
// writes between brackets (SqlReservedWords.h).
//
// Thread-safety: the table is made once, on first use.
#ifndef KOV_DRIVERS_ACCESS_MSXS_RESERVED_WORDS_H
#define KOV_DRIVERS_ACCESS_MSXS_RESERVED_WORDS_H

#include <drivers/sqlsupport/SqlReservedWords.h>

namespace Kov {

const SqlReservedWords& msxsReservedWords();

}  // namespace Kov

#endif
