// SQLEnvironment.h: owns one ODBC environment handle.
//
// One environment per driver object.  It carries the dialect of the driver
// that made it (what the database behind it needs, see SQLDialect.h) and
// the seam through which its connections and statements call ODBC (see
// OdbcApi.h); both must outlive it.  It must itself outlive every
// SQLConnection made with it.
//
// Failures are reported as SQLCheck describes; the destructor reports a
// failing SQLFreeEnv to the exception handler and drops it.
//
// Thread-safety: none; used by the thread that uses the driver's model.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_ENVIRONMENT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_ENVIRONMENT_H

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/OdbcHandles.h>
#include <drivers/sqlsupport/SQLDialect.h>

#include <sql.h>

class SQLEnvironment {
public:
    // Allocates the environment handle (SQLAllocEnv).
    explicit SQLEnvironment(const SQLDialect& aDialect = SQLDialect::sqlServer(),
                            OdbcApi& anApi = OdbcApi::system());
    SQLEnvironment(const SQLEnvironment&) = delete;
    SQLEnvironment& operator=(const SQLEnvironment&) = delete;
    // Frees the handle (SQLFreeEnv).
    ~SQLEnvironment();

    SQLHENV getHandle() const { return myHandle; }
    const SQLDialect& getDialect() const { return myDialect; }
    OdbcApi& getApi() const { return myApi; }
    // What a failed call on the environment is checked with.
    OdbcHandles odbcHandles() const { return {myApi, myHandle, SQL_NULL_HDBC, SQL_NULL_HSTMT}; }

private:
    const SQLDialect& myDialect;
    OdbcApi& myApi;
    SQLHENV myHandle;
};

#endif
