// OraSelection.h: an Oracle selection cursor over one concrete class.
//
// The cursor selects, from the class's table under the alias t, the columns
// its instance reports (a Timestamp as its 'DD-MM-YYYY HH24:MI:SS' text, a
// one-link as its column, a many-link not at all), restricted by the
// definition's condition and ordered by its sort orders:
//
//   SELECT <list> FROM <class> t<from><where> <order by>
//
// When the condition joined tables that may repeat a row, the condition
// moves into a subquery and each object comes once:
//
//   SELECT <list> FROM <class> t WHERE t.KovObjectID IN (SELECT d.KovObjectID
//       FROM <class> d<from><where with t as d>) <order by>
//
// Rows are fetched 25 at a time.  A row whose object is in the model's
// cache refreshes it unless the object is in a transaction (then its
// values stay and the row is only read past); a changed version fires
// instanceChanged.  Other rows become new instances entered in the cache.
// A row whose id the cache holds for an object of another class is refused
// as damage naming the id and both classes; the cached object is left as it
// was.  Any failure raises SELFAIL at "Selection::next"; should an installed
// handler return, the cursor is at its end.
//
// Thread-safety: used on the selection's thread.
#ifndef KOV_DRIVERS_ORACLE_ORA_SELECTION_H
#define KOV_DRIVERS_ORACLE_ORA_SELECTION_H

#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>

#include <db/DBDriverSelection.h>
#include <db/Pointer.h>
#include <db/StoreNames.h>
#include <db/TypedHandler.h>

namespace Kov {

class Class;
class OraDriver;
class OraSelectionDefinition;

class OraSelectClauseHandler : public TypedHandler<OraSelectClauseHandler> {
public:
    // The list without its last ",".
    String getSelectList() const;

private:
    friend class TypedHandler<OraSelectClauseHandler>;

    // Every column by its name, but a Timestamp as its text.
    template <class T>
    void onAttribute(const String& aName, T&) {
        add(aName);
    }
    void onAttribute(const String& aName, Timestamp&);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule) {
        add(StoreNames::oneLinkColumn(aRole, anAssociation));
    }

    void add(const String& aColumn);

    String mySelectList;
};

// The SELECT text of a cursor over aClass (checked names; raises
// OraRefusal for one that is no identifier).
String oraSelectText(Class* aClass, OraSelectionDefinition* aDefinition);

class OraDriverSelection : public DBDriverSelection {
public:
    OraDriverSelection(OraDriver* aDriver, StreamConnection& aConnection, Class* aClass,
                       OraSelectionDefinition* aDefinition);
    ~OraDriverSelection() override;

    bool next() override;
    Instance* value() override;

    static String errorText(const StreamError& anError);

private:
    // Makes the next row's object current; false at the end, or with the
    // text in aRefusal when the row's id is cached for an object of another
    // class.
    bool readRow(String& aRefusal);

    OraStream myStream;
    OraGetHandler myGetHandler;
    Pointer<Instance> myCurrent;
    Class* myClass;
};

}  // namespace Kov

#endif
