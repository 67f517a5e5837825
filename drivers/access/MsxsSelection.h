// MsxsSelection.h: selections on the Access store.
//
//   MsxsTranslator          the generic condition text, with Timestamp
//                           literals written as Access reads them:
//                           "#%m/%d/%Y %H:%M:%S#";
//   MsxsSelectionDefinition the generic selection pieces, built with the
//                           translator above;
//   MsxsSelectClauseHandler the select list: "t." + every column, in the
//                           order of the table (t.KovObjectID first);
//   MsxsDriverSelection     one cursor: a SELECT over one concrete class's
//                           table on the driver's main connection, each row
//                           delivered as the cached instance of its object
//                           id (read anew unless it takes part in the
//                           running transaction, and listeners told when
//                           its stored version changed) or as a new
//                           instance entered into the cache.
//
// The SELECT of a cursor:
//   "SELECT <list> FROM C t" + from + where + " " + order-by
// and, when an association condition joins tables that may repeat a row,
//   "SELECT <list> FROM C t WHERE t.KovObjectID IN (SELECT d.KovObjectID
//    FROM C d" + from + where (naming d for t) + " " + ")" + " " + order-by
// so that each object comes once and the outer SELECT is the one sorted.
// The SELECT runs as a plain text: a "?" in a condition's value reaches the
// database unchanged.  Failures raise SELFAIL at "Selection::next"; so does
// a row whose id the cache holds for an object of another class, as damage
// naming the id and both classes (the cached object is left as it was, and
// the cursor delivers nothing for the row).  A cursor that raised SELFAIL
// is at its end, also when an installed handler returns: its statement is
// given back, next() answers false and value() is null.
//
// A cursor belongs to its driver's connection: when the driver closes, it
// lets go of every cursor's statement first, and such a cursor delivers
// nothing more.
//
// Thread-safety: on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_SELECTION_H
#define KOV_DRIVERS_ACCESS_MSXS_SELECTION_H

#include <drivers/access/MsxsColumnHandler.h>
#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/GenSqlSelectionDefinition.h>
#include <drivers/sqlsupport/GenSqlTranslator.h>
#include <drivers/sqlsupport/SQLStatement.h>

#include <db/DBDriverSelection.h>
#include <db/Exception.h>
#include <db/Pointer.h>

class SQLConnection;

namespace Kov {

class MsxsDriver;

class MsxsTranslator : public GenSqlTranslator {
public:
    explicit MsxsTranslator(AssociatedClass* anAssociated);
    ~MsxsTranslator() override;

    using GenSqlTranslator::appendValue;
    void appendValue(const Timestamp& aValue) override;
};

class MsxsSelectionDefinition : public GenSqlSelectionDefinition {
public:
    explicit MsxsSelectionDefinition(AssociatedClass* anAssociated);
    ~MsxsSelectionDefinition() override;

    GenSqlTranslator* createTranslator(AssociatedClass* anAssociated) override;
};

class MsxsSelectClauseHandler : public MsxsColumnHandler {
public:
    MsxsSelectClauseHandler() : MsxsColumnHandler("t.") {}
};

class MsxsDriverSelection : public DBDriverSelection {
public:
    // A cursor of aDriver, which lets go of it when it closes.
    explicit MsxsDriverSelection(MsxsDriver* aDriver);
    ~MsxsDriverSelection() override;

    // Builds and runs the SELECT over aClass's table; raises SELFAIL.
    void execute(SQLConnection& aConnection, Class* aClass, MsxsSelectionDefinition* aDefinition);
    bool next() override;
    Instance* value() override;

    const String& getSQL() const { return mySQL; }
    // The SELECT of a cursor over aClass's table for aDefinition.
    static String selectText(Class* aClass, MsxsSelectionDefinition* aDefinition);
    // Lets go of the statement, while the driver's connection is open.
    void detach();

private:
    // Delivers the row's object (its id already read); false, with the text
    // in aRefusal, when the id is cached for an object of another class.
    bool deliver(unsigned long anID, String& aRefusal);
    // Ends the cursor after a failure: nothing current, the statement and
    // the driver's hold on the cursor given back.
    void end();
    // Raises SELFAIL at "Selection::next" with aMessage.
    static void raiseSelfail(const String& aMessage);

    String mySQL;
    SQLStatement myStatement;
    MsxsGetHandler myGetHandler;
    MsxsSelectionDefinition* myDefinition;
    Pointer<Instance> myCurrent;
    Class* myClass;
    MsxsDriver* myDriver;
};

}  // namespace Kov

#endif
