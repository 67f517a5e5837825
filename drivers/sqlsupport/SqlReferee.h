// SqlReferee.h: the one referee of the database stores' commits: the
// objects a link names, its rows, the links left at a removal and the
// holder of a new object's id.
//
// Access, SQL Server and Oracle referee a commit the same way (the
// contract is in DBDriver.h); each only runs the texts the referee gives
// it and tells what they did (SqlRefereeStore.h).  The rules, in the
// order a commit meets them:
//   1. An insert needs its id free: before each insert one query asks the
//      tables of every concrete class of the model at once, and a stored
//      holder refuses the new object (SqlIdHolder.h).  A class whose table
//      the store does not have (its upgrade never made one) holds nothing:
//      the query is asked again without it.
//   2. A link, made or taken back alike, is between two objects the store
//      holds at that point of the commit.  The holder of a one-link shows
//      it by the link's own statement, which finds its row holding what the
//      transaction read (SqlLinkEnds.h), or by the commit's own write of
//      its row; every other end is held first: the partner of a one-link,
//      both objects of a many-to-many link.  Holding an object finds its
//      row and keeps it until the transaction ends, so that nobody removes
//      it before the commit does; an object this transaction inserted,
//      wrote, locked or held already is not held again.  A partner gone
//      refuses the link naming it, before anything of the link is written.
//      The direction plays no part: taking back a link whose partner is
//      gone is as wrong as making one, the program having read what the
//      store no longer holds, and it is told which object went.
//   3. A link's ends: the one-link columns are compared and set
//      (SqlLinkEnds.h); a many-to-many link's row is inserted only where
//      there is none and deleted only where there is one, and a repeat of
//      what this commit did to it already finds it as the commit left it.
//   4. A removal (the store deletes the row, checking the version, first)
//      needs no link of the object left in other rows (SqlRemainingLinks.h).
//   5. Before the commit ends, the rows it inserted hold the one-links its
//      links left (sqlSettleLinkEnds).
// A refusal carries the status the engine reads (DBDriver::Status) and a
// text that names the objects and the link, without the store's prefix.
//
// Thread-safety: one referee per driver, on its thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_REFEREE_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_REFEREE_H

#include <drivers/sqlsupport/SqlCommitLedger.h>
#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlRefereeStore.h>

#include <db/String.h>

namespace Kov {

class Instance;

// Why the referee refused an operation.
struct SqlRefusal {
    int status = 0;  // a DBDriver::Status
    String text;     // without the store's prefix
};

class SqlReferee {
public:
    // aStore must outlive the referee; nothing of it is called here.
    explicit SqlReferee(SqlRefereeStore& aStore) : myStore(aStore) {}

    // Before anObject's insert (rule 1): true when no stored object holds
    // its id.
    bool idIsFree(Instance* anObject, SqlRefusal& aRefusal);
    // The store inserted anObject's row in this transaction: held, and its
    // one-link columns carried from the program's copy.
    void inserted(Instance* anObject);
    // The store wrote or locked anObject's row in this transaction: held.
    void held(Instance* anObject);
    // The store deleted anObject's row (rule 4): true when no link of it is
    // left; a link left under a restricting association refuses with
    // StatusRestricted, any other with StatusChanged.
    bool removed(Instance* anObject, SqlRefusal& aRefusal);

    // Makes (aMaking) or takes back aLink at commit (rules 2 and 3);
    // aWritten: the holder's own action in this commit writes its row.
    bool changeLink(bool aMaking, const SqlLink& aLink, bool aWritten, SqlRefusal& aRefusal);

    // Before the commit ends (rule 5).
    bool settle(SqlRefusal& aRefusal);
    // The transaction ended: nothing it did counts any more.
    void transactionEnded() { myLedger.clear(); }

private:
    // Rule 2 for one object: held now or already.
    bool hold(Instance* anObject, bool aMaking, const SqlLink& aLink, SqlRefusal& aRefusal);
    bool changeLinkRow(bool aMaking, const SqlLink& aLink, SqlRefusal& aRefusal);

    SqlRefereeStore& myStore;
    SqlCommitLedger myLedger;
};

}  // namespace Kov

#endif
