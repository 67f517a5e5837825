// OraIDManager.h: the Oracle driver's second connection, which only hands
// out object ids.
//
// Ids come from the sequence kovobjectid through the package function
// oid.get, on this connection and so outside the main connection's
// transaction: an id once handed out is never handed out again, also after
// a rollback.  The call is made once and run again for every further id;
// it is not traced.  Failures throw StreamError.
//
// Thread-safety: used by the thread of its driver.
#ifndef KOV_DRIVERS_ORACLE_ORA_ID_MANAGER_H
#define KOV_DRIVERS_ORACLE_ORA_ID_MANAGER_H

#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/StreamConnection.h>

namespace Kov {

class OraIDManager : public StreamConnection {
public:
    explicit OraIDManager(StreamBackend& aBackend);
    ~OraIDManager() override;

    void open(const std::string& aUser, const std::string& aPassword, const std::string& aHost);
    void close();
    unsigned long newObjectID();

private:
    OraStream myIDStream;
};

}  // namespace Kov

#endif
