// MsqlHandlers.h: the SQL Server driver's names of the handlers that move
// an object's fields to and from its statements (shared with the other
// ODBC drivers, see drivers/sqlsupport/Sql*Handler.h).
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_HANDLERS_H
#define KOV_DRIVERS_SQLSERVER_MSQL_HANDLERS_H

#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>

namespace Kov {

using MsqlParameterHandler = SqlParameterHandler;
using MsqlSetHandler = SqlSetHandler;
using MsqlGetHandler = SqlGetHandler;

}  // namespace Kov

#endif
