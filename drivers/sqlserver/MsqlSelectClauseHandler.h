// MsqlSelectClauseHandler.h: the select list of a class's rows.
//
// Run over a fresh object of the class, it lists "t." + column for every
// reported field in report order (SqlColumnHandler: KovObjectID and
// KovVersion first; a one-link member its column role + "_" + association;
// a many-link member nothing), separated by ", ".  The list ends in a
// blank.  Names must be plain SQL identifiers ("BADNAME" otherwise).
//
// Thread-safety: one handler per cursor, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H

#include <drivers/sqlserver/MsqlReservedWords.h>
#include <drivers/sqlsupport/SqlColumnHandler.h>

namespace Kov {

class MsqlSelectClauseHandler : public SqlColumnHandler {
public:
    MsqlSelectClauseHandler()
        : SqlColumnHandler("t.", msqlReservedWords(), "BADNAME", "MsqlSelectClauseHandler") {}

    // The list and its closing blank.
    String getSelectList() const { return getColumns() + " "; }
};

}  // namespace Kov

#endif
