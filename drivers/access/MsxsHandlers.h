// MsxsHandlers.h: the handlers that move an object's fields between the
// object and a statement, shared with the SQL Server driver and named here
// as the Access driver names them.
//   MsxsParameterHandler  the typed parameter markers of every field;
//   MsxsSetHandler        queues every field's value, in the same order;
//   MsxsGetHandler        reads a result row's columns into the object.
// What differs for Access (empty texts sent as empty values, whole numbers
// read as 32-bit integers, texts above 255 characters bound as long texts)
// is the Access dialect of the ODBC layer (MsxsDialect), not the handlers.
#ifndef KOV_DRIVERS_ACCESS_MSXS_HANDLERS_H
#define KOV_DRIVERS_ACCESS_MSXS_HANDLERS_H

#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>

namespace Kov {

using MsxsParameterHandler = SqlParameterHandler;
using MsxsSetHandler = SqlSetHandler;
using MsxsGetHandler = SqlGetHandler;

}  // namespace Kov

#endif
