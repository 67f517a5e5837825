// SqlIdHolder.h: the query that finds which class's table holds an object
// id, and the refusal of a new object whose id is held.
//
// Object ids are unique in a store, across its classes.  A store whose id
// counter went back below the ids it holds (put back from an older copy,
// or set by hand) hands a new object the id of a stored one; stored beside
// it, in its class or another, the two would answer every read of that id
// and every selection of the new object's class.  So before an insert the
// SQL stores ask the tables of every concrete class of the model at once,
// and refuse the new object when one holds its id, as the flat-file store
// does, with the same text.  The query is one SELECT per table joined by
// UNION ALL, each answering the class's name where its KovObjectID is the
// id: one statement per insert, each part read through the table's
// primary-key index.  A class of the model whose table its upgrade never
// made (a class added without a new model version) holds no object: when
// the store answers that a table the query names is not there, the query
// is asked again of the tables the store has.
//
// Thread-safety: the texts are pure functions; sqlIdHolder runs on the
// thread of the driver whose store it asks.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_ID_HOLDER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_ID_HOLDER_H

#include <db/String.h>

#include <functional>
#include <vector>

namespace Kov {

class Model;
class SqlRefereeStore;
class SqlReservedWords;

// The name of the class whose table holds anID among aModel's concrete
// classes, asked of aStore in one query; empty when none does.  False when
// a table went while it was asked (the store's tables changed under it).
bool sqlIdHolder(Model* aModel, unsigned long anID, SqlRefereeStore& aStore, String& aHolder);

// The names of aModel's concrete classes, whose tables hold its objects,
// in the order of their names; aCheck is called with each before it is
// taken (the store's check of a name that goes into a text).
std::vector<String> sqlObjectTables(Model* aModel,
                                    const std::function<void(const String&)>& aCheck);

// "SELECT 'Desk' FROM Desk WHERE KovObjectID = <marker> UNION ALL ...",
// one part per table of someTables, each table written as aWords write it
// (a reserved word quoted); aMarker(i) gives the i-th part's marker of the
// id (from 0).
String sqlIdHolderQuery(const std::vector<String>& someTables, const SqlReservedWords& aWords,
                        const std::function<String(int)>& aMarker);

// "the store's tables changed while the holder of the object id 7 of a new
// Person was looked for; the transaction will be aborted", without the
// store's prefix.
String sqlIdUnknownRefusal(unsigned long anID, const String& aNewClass);

// "the object id 7 of a new Person is taken: the store holds a Desk 7
// already, which is kept; the transaction will be aborted", without the
// store's prefix.
String sqlIdTakenRefusal(unsigned long anID, const String& aNewClass, const String& aHolder);

}  // namespace Kov

#endif
