// SqlRefereedDriver.h: a database store's driver whose commits the one
// referee judges (SqlReferee.h).
//
// Access, SQL Server and Oracle derive from it: the links of a commit go
// straight to the referee, which the driver serves by running its texts
// (SqlRefereeStore.h, which the driver implements) and tells of the rows
// it inserts, writes, locks and deletes.  What a driver keeps of its own is
// how it reports a failure: judged() runs one of the referee's checks under
// the driver's handling of what its database throws, and turns a refusal
// into the driver's status and text.
//
// Thread-safety: a driver is used by one model at a time, on its thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_REFEREED_DRIVER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_REFEREED_DRIVER_H

#include <drivers/sqlsupport/SqlReferee.h>
#include <drivers/sqlsupport/SqlRefereeStore.h>

#include <db/DBDriver.h>
#include <db/String.h>

#include <functional>

namespace Kov {

class SqlRefereedDriver : public DBDriver, protected SqlRefereeStore {
public:
    // Makes or takes back a link at commit (SqlReferee::changeLink).
    bool add(Instance* a, const String& aRole, Instance* b, const String& bRole,
             Association* anAssociation, bool aWritten) override;
    bool remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation, bool aWritten) override;
    using DBDriver::add;
    using DBDriver::remove;

protected:
    SqlRefereedDriver() : myReferee(*this) {}

    // Runs aCheck, one of the referee's: its answer; a refusal it fills
    // becomes the driver's status and its text after the driver's prefix,
    // and a failure it throws the driver's error; false for either.
    virtual bool judged(const std::function<bool(SqlRefusal&)>& aCheck) = 0;

    // What the commit has done so far that its later checks must see;
    // the driver ends it with its transaction (transactionEnded).
    SqlReferee myReferee;

private:
    bool changeLink(bool aMaking, const SqlLink& aLink, bool aWritten);
};

}  // namespace Kov

#endif
