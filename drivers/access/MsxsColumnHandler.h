// MsxsColumnHandler.h: the column list of a class table, as the Access
// driver names it (SqlColumnHandler, names refused with "MSXSNAME").
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H

#include <drivers/access/MsxsReservedWords.h>
#include <drivers/sqlsupport/SqlColumnHandler.h>

namespace Kov {

class MsxsColumnHandler : public SqlColumnHandler {
public:
    // aPrefix goes before every name ("t." for a selection's select list).
    explicit MsxsColumnHandler(const char* aPrefix = "")
        : SqlColumnHandler(aPrefix, msxsReservedWords(), "MSXSNAME", "MsxsColumnHandler") {}
};

}  // namespace Kov

#endif
