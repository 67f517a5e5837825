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
// Any failure raises SELFAIL at "Selection::next"; should an installed
// handler return, the cursor is at its end.
//
// Thread-safety: used on the selection's thread.
#ifndef KOV_DRIVERS_ORACLE_ORA_SELECTION_H
#define KOV_DRIVERS_ORACLE_ORA_SELECTION_H

#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraValueHandlers.h>

#include <db/DBDriverSelection.h>
#include <db/Handler.h>
#include <db/Pointer.h>

namespace Kov {

class Class;
class OraDriver;
class OraSelectionDefinition;

class OraSelectClauseHandler : public Handler {
public:
    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

    // The list without its last ",".
    String getSelectList() const;

private:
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
    bool readRow();

    OraStream myStream;
    OraGetHandler myGetHandler;
    Pointer<Instance> myCurrent;
    Class* myClass;
};

}  // namespace Kov

#endif
