// MsqlIDManager.h: the connection that hands out object ids.
//
// A connection of its own in autocommit mode: each call of the procedure
// kov_getobjectid raises the stored counter and is committed at once, so a
// number once handed out is never handed out again, whatever becomes of
// the model's transaction, and other processes on the same database draw
// from the same counter.
//
// Thread-safety: used from the thread of its driver's model only.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_ID_MANAGER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_ID_MANAGER_H

#include <drivers/sqlsupport/SQLConnection.h>

#include <db/String.h>

namespace Kov {

class MsqlIDManager : public SQLConnection {
public:
    explicit MsqlIDManager(SQLEnvironment* anEnvironment);

    // Connects like the driver's main connection, in autocommit mode.
    void open(const String& aHost, const String& aDatabase, const String& aUser,
              const String& aPassword);
    void close();
    // The next object id; 0 when the procedure returns no row.  ODBC
    // failures are thrown on.
    unsigned long newObjectID();
};

}  // namespace Kov

#endif
