// SqlRefereeStore.h: what a database store runs for the referee of its
// commits (SqlReferee.h), and no more.
//
// The referee decides what a link, a removal or an insert needs and which
// texts say it; a store only runs them on the connection that carries its
// transaction and tells what they did: how many rows a text changed, what
// the first row of a query holds.  The stores reach their databases in
// different ways (ODBC statements for Access and SQL Server, statement
// streams over the call interface for Oracle), so the referee speaks to
// them through this interface and never through either.  What differs
// beyond running a text is here too, each as small as it can be: how a
// store holds an object's row for its transaction (a procedure on SQL
// Server, a package function on Oracle, a write of the row unchanged on
// Access), and how it makes or takes back the row of a many-to-many link
// (a package on Oracle, plain texts on the others).
//
// Every failure of the database is thrown, whatever the store throws; the
// referee lets it through to the driver's own handling.
//
// Thread-safety: called on the thread of the driver that implements it.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_REFEREE_STORE_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_REFEREE_STORE_H

#include <db/String.h>

#include <optional>

namespace Kov {

class Instance;
class SqlReservedWords;
struct SqlLink;

class SqlRefereeStore {
public:
    // Refuses (throws) a name of the model the store cannot write into a
    // text; aWhat says which name it is: "class", "role" or "association".
    virtual void requireName(const String& aName, const char* aWhat) = 0;
    // The database's reserved words: how its SQL writes a name.
    virtual const SqlReservedWords& words() const = 0;

    // Runs aText, which writes rows and has no markers; answers how many
    // rows it changed.
    virtual long rowsChanged(const String& aText) = 0;
    // Runs aQuery, which has no markers: true with the first column of its
    // first row, an object id, in anID; false when it gives no row.
    virtual bool firstID(const String& aQuery, unsigned long& anID) = 0;
    // Runs aQuery, whose aMarkers markers (idMarker) all take anID: the
    // first column of its first row as a text, empty when it gives no row.
    // Nothing when the database answers that a table the query names is
    // not there; any other failure is thrown.
    virtual std::optional<String> firstText(const String& aQuery, int aMarkers,
                                            unsigned long anID) = 0;
    // The anIndex-th marker (from 0) of an object id in a query.
    virtual String idMarker(int anIndex) const = 0;
    // Whether a table or view of that name can be read.
    virtual bool tableExists(const String& aName) = 0;

    // Holds anObject's row until the transaction ends, so that no other
    // program can remove it meanwhile: false when the row is gone.
    virtual bool hold(Instance* anObject) = 0;
    // Inserts aLink's row in its link table where there is none (aMaking),
    // or deletes it where there is one; answers how many rows changed.
    virtual long linkRowsChanged(bool aMaking, const SqlLink& aLink) = 0;

protected:
    ~SqlRefereeStore() = default;
};

}  // namespace Kov

#endif
