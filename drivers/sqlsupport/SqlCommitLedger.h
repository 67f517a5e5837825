// SqlCommitLedger.h: what a commit of a database store has done so far
// that the checks of its later operations must see.
//
// A database store checks each link end of a commit against what its rows
// hold at that point of the commit (DBDriver.h), with statements that
// compare a column with what the transaction read.  What the rows do not
// tell, the driver records here as the commit goes and forgets when its
// transaction ends:
//   - the rows the commit inserted: a new object's row takes its one-link
//     columns from the program's copy (nobody else can have linked an
//     object that was not stored), and the links of the commit that name it
//     only step its version, compared with what the commit's earlier links
//     left in the column (SqlLinkEnds.h);
//   - the links the commit made or took back: the engine queues each of two
//     additions of one link, and the repeat finds the link as the commit
//     left it;
//   - what the links left in each one-link column they set, for those
//     comparisons and for settling the inserted rows, whose columns must
//     end the commit as the links say;
//   - the rows the transaction holds (it wrote, locked or held them, or
//     inserted them), which no other program can remove before it ends:
//     a link naming such an object needs not hold it again (SqlReferee.h).
//
// Thread-safety: used by one driver, on its thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_COMMIT_LEDGER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_COMMIT_LEDGER_H

#include <drivers/sqlsupport/SqlLinkRefusals.h>

#include <db/String.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kov {

class Association;
class Instance;

class SqlCommitLedger {
public:
    // anID's row was inserted by this commit.
    void inserts(unsigned long anID) { myRows.insert(anID); }
    bool isInserted(unsigned long anID) const { return myRows.count(anID) != 0; }

    // The transaction holds anID's row; or no longer: it deleted it.
    void holds(unsigned long anID) { myHeld.insert(anID); }
    void letsGo(unsigned long anID) { myHeld.erase(anID); }
    bool isHeld(unsigned long anID) const { return myHeld.count(anID) != 0; }

    // The commit made (aMade) or took back aLink.
    void did(const SqlLink& aLink, bool aMade);
    // Whether it did the same to aLink already.
    bool didAlready(const SqlLink& aLink, bool aMade) const;

    // A one-link end a link of this commit set: anObject's column for aRole
    // of anAssociation holds aPartnerID (0 for none).
    struct End {
        Instance* object;
        String role;
        Association* association;
        unsigned long partnerID;
    };
    void leaves(const End& anEnd);
    // What the links of this commit left in anObject's column for aRole of
    // anAssociation so far; null where they set nothing.
    const End* leftIn(Instance* anObject, const String& aRole, Association* anAssociation) const;
    // The ends the links left in inserted rows, the last word on each.
    std::vector<End> endsInInsertedRows() const;

    // The transaction ended.
    void clear();

private:
    std::set<unsigned long> myRows;
    std::set<unsigned long> myHeld;
    // Per object id and column.
    std::map<std::pair<unsigned long, std::string>, End> myEnds;
    // Per link (its association and both ends, in a fixed order): made or
    // taken back last.
    std::map<std::string, bool> myLinks;
};

}  // namespace Kov

#endif
