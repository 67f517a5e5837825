// SqlCommitLedger.h: what a commit of a database store has done so far
// that the checks of its later operations must see.
//
// A database store checks each link end of a commit against what its rows
// hold at that point of the commit (DBDriver.h), with statements that
// compare a column with what the transaction read.  Two things the rows do
// not tell, which the driver records here as the commit goes and forgets
// when its transaction ends:
//   - the rows the commit writes whole from the program's copies by the
//     objects' own actions: inserted or updated so far, or to be written
//     later in the commit (a link whose holder is written anyway,
//     DBDriver.h).  Such a row's link columns hold, or will hold, what the
//     program's members hold after the commit, and its version check vouches
//     that the program read the row as stored; a link end in it only steps
//     its version (SqlLinkEnds.h);
//   - the links the commit made or took back: the engine queues each of two
//     additions of one link, and the repeat finds the link as the commit
//     left it, with nothing to compare;
//   - what the links left in each one-link column they set: a row written
//     whole from the program's copy takes its columns from the copy's
//     members, which must end the commit as its links say (SqlLinkEnds.h).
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
    // anID's row is written whole from the program's copy in this commit.
    void writesWhole(unsigned long anID) { myRows.insert(anID); }
    bool isWrittenWhole(unsigned long anID) const { return myRows.count(anID) != 0; }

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
    // The ends the links left in rows written whole, the last word on each.
    std::vector<End> endsInRowsWrittenWhole() const;

    // The transaction ended.
    void clear();

private:
    std::set<unsigned long> myRows;
    // Per object id and column.
    std::map<std::pair<unsigned long, std::string>, End> myEnds;
    // Per link (its association and both ends, in a fixed order): made or
    // taken back last.
    std::map<std::string, bool> myLinks;
};

}  // namespace Kov

#endif
