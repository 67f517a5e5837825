// MsxsSelection.cpp: the Access translator, definitions and cursors.
#include <drivers/access/MsxsSelection.h>

#include <drivers/access/MsxsDriver.h>
#include <drivers/access/MsxsReservedWords.h>
#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>

namespace Kov {

MsxsTranslator::MsxsTranslator(AssociatedClass* anAssociated)
    : GenSqlTranslator(anAssociated, msxsReservedWords()) {}

MsxsTranslator::~MsxsTranslator() = default;

void MsxsTranslator::appendValue(const Timestamp& aValue) {
    // Access reads a date literal between "#" signs, with the month before the day.
    myCondition += aValue.asString("#%m/%d/%Y %H:%M:%S#");
}

MsxsSelectionDefinition::MsxsSelectionDefinition(AssociatedClass* anAssociated)
    : GenSqlSelectionDefinition(anAssociated, msxsReservedWords()) {}

MsxsSelectionDefinition::~MsxsSelectionDefinition() = default;

GenSqlTranslator* MsxsSelectionDefinition::createTranslator(AssociatedClass* anAssociated) {
    return new MsxsTranslator(anAssociated);
}

MsxsDriverSelection::MsxsDriverSelection(MsxsDriver* aDriver)
    : mySQL(),
      myStatement(),
      myGetHandler(myStatement),
      myDefinition(nullptr),
      myCurrent(),
      myClass(nullptr),
      myDriver(aDriver) {
    // Registers the cursor so that the driver can detach it when the driver closes.
    myDriver->adopt(this);
}

MsxsDriverSelection::~MsxsDriverSelection() {
    // myDriver is null after detach or end, so a cursor whose driver closed or that was already
    // let go makes no further call on it.
    if (myDriver != nullptr) myDriver->letGo(this);
}

void MsxsDriverSelection::detach() {
    // The get handler is rebound as well, so it cannot read through the statement that was given
    // back.
    myStatement.reset();
    myGetHandler.setStatement(myStatement);
    myDriver = nullptr;
}

void MsxsDriverSelection::end() {
    myCurrent = nullptr;
    // Must come before detach, which clears myDriver.
    if (myDriver != nullptr) myDriver->letGo(this);
    detach();
}

void MsxsDriverSelection::raiseSelfail(const String& aMessage) {
    Exception report(Exception::Error, "SELFAIL", "Selection::next", aMessage);
    report.handle();
}

String MsxsDriverSelection::selectText(Class* aClass, MsxsSelectionDefinition* aDefinition) {
    requireSqlIdentifier(aClass->getName(), "SELFAIL", "Selection::next");
    const String name = msxsReservedWords().written(aClass->getName());
    MsxsSelectClauseHandler columns;
    // The dummy instance is used only to list the columns, and the unique_ptr deletes it.
    std::unique_ptr<Instance> instance(aClass->getDummy());
    instance->handle(&columns);
    String sql = "SELECT " + columns.getColumns() + " FROM " + name + " t";
    // A join can repeat a row. The inner SELECT over alias d only picks ids, and the IN test
    // yields each object once. For "Person" this gives "... FROM Person t WHERE t.KovObjectID IN
    // (SELECT d.KovObjectID FROM Person d<from><where> )".
    if (aDefinition->isJoined()) {
        sql += " WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM " + name + " d" +
               aDefinition->getFrom() + aDefinition->getWhere("d") + " )";
        // The order of the outer SELECT, whose alias t the sort text names.
        const String orderBy = aDefinition->getOrderBy();
        // Appended only when there is a sort, so an unsorted joined SELECT ends at the closing
        // bracket.
        if (orderBy.size() > 0) sql += " " + orderBy;
    } else {
        sql += aDefinition->getFrom() + aDefinition->getWhere() + " " +
               aDefinition->getOrderBy();
    }
    return sql;
}

void MsxsDriverSelection::execute(SQLConnection& aConnection, Class* aClass,
                                  MsxsSelectionDefinition* aDefinition) {
    myDefinition = aDefinition;
    myClass = aClass;
    try {
        mySQL = selectText(aClass, aDefinition);
        myStatement = aConnection.execute(mySQL);
        myGetHandler.setStatement(myStatement);
    } catch (const Exception& e) {
        end();
        raiseSelfail(e.asString());
    }
}

bool MsxsDriverSelection::next() {
    // A cursor that was detached or ended delivers nothing.
    if (myDriver == nullptr) return false;
    bool found = false;
    String refusal;
    try {
        found = myStatement.fetch();
        if (!found) {
            myCurrent = nullptr;
            return false;
        }
        unsigned int id = 0;
        // The select list puts t.KovObjectID first, so the first column of the row is the object
        // id.
        myStatement.get(id);
        found = deliver(id, refusal);
    } catch (const Exception& e) {
        // Also the row's object half read: nothing of it is handed out.
        end();
        raiseSelfail(e.asString());
        return false;
    }
    // A refusal means the id is cached for an object of another class. The cursor ends, and the
    // row is not delivered.
    if (refusal.size() > 0) {
        end();
        raiseSelfail("MSACCESS DRIVER: " + refusal);
        return false;
    }
    return found;
}

bool MsxsDriverSelection::deliver(unsigned long anID, String& aRefusal) {
    // sqlReadRowObject picks the cached or new instance. The lambda fills it from the current row
    // and passes aStore through.
    return sqlReadRowObject(
        *this, myClass, anID, myCurrent,
        [this](Instance* anInstance, bool aStore) { myGetHandler.readInto(anInstance, aStore); },
        aRefusal);
}

Instance* MsxsDriverSelection::value() {
    return myCurrent;
}

SelectionDefinition* MsxsDriver::defineSelection(AssociatedClass* anAssociated) {
    auto* definition = new MsxsSelectionDefinition(anAssociated);
    definition->build();
    return definition;
}

DBDriverSelection* MsxsDriver::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    // The cast gives null for a definition built by another driver.
    auto* definition = dynamic_cast<MsxsSelectionDefinition*>(aDefinition);
    std::unique_ptr<MsxsDriverSelection> selection(new MsxsDriverSelection(this));
    try {
        if (definition == nullptr) {
            Exception report(Exception::Error, "SELFAIL", "Selection::next",
                             "MSACCESS DRIVER: the selection was not prepared by this driver");
            report.handle();
            // The throw reaches the catch below, which traces the empty SQL and the message.
            throw report;
        }
        selection->execute(*myConnection, aClass, definition);
    } catch (const Exception& e) {
        trace(selection->getSQL());
        trace(e.asString());
        Exception again(e);
        again.handle();
    }
    trace(selection->getSQL());
    // Ownership passes to the caller, also after a failure has ended the cursor.
    return selection.release();
}

}  // namespace Kov
