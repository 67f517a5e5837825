// MsxsSelection.cpp: the Access translator, definitions and cursors.
#include <drivers/access/MsxsSelection.h>

#include <drivers/access/MsxsDriver.h>
#include <drivers/sqlsupport/SQLConnection.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <memory>

namespace Kov {

MsxsTranslator::MsxsTranslator(AssociatedClass* anAssociated) : GenSqlTranslator(anAssociated) {}

MsxsTranslator::~MsxsTranslator() = default;

void MsxsTranslator::appendValue(const Timestamp& aValue) {
    myCondition += aValue.asString("#%m/%d/%Y %H:%M:%S#");
}

MsxsSelectionDefinition::MsxsSelectionDefinition(AssociatedClass* anAssociated)
    : GenSqlSelectionDefinition(anAssociated) {}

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
    myDriver->adopt(this);
}

MsxsDriverSelection::~MsxsDriverSelection() {
    if (myDriver != nullptr) myDriver->letGo(this);
}

void MsxsDriverSelection::detach() {
    myStatement.reset();
    myGetHandler.setStatement(myStatement);
    myDriver = nullptr;
}

void MsxsDriverSelection::raiseSelfail(const Exception& aCause) {
    Exception report(Exception::Error, "SELFAIL", "Selection::next", aCause.asString());
    report.handle();
}

String MsxsDriverSelection::selectText(Class* aClass, MsxsSelectionDefinition* aDefinition) {
    const String& name = aClass->getName();
    requireSqlIdentifier(name, "SELFAIL", "Selection::next");
    MsxsSelectClauseHandler columns;
    std::unique_ptr<Instance> instance(aClass->getDummy());
    instance->handle(&columns);
    String sql = "SELECT " + columns.getColumns() + " FROM " + name + " t";
    if (aDefinition->isJoined()) {
        sql += " WHERE t.KovObjectID IN (SELECT d.KovObjectID FROM " + name + " d" +
               aDefinition->getFrom() + aDefinition->getWhere("d") + " )";
        // The order of the outer SELECT, whose alias t the sort text names.
        const String orderBy = aDefinition->getOrderBy();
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
        raiseSelfail(e);
    }
}

bool MsxsDriverSelection::next() {
    if (myDriver == nullptr) return false;
    bool found = false;
    try {
        found = myStatement.fetch();
        if (!found) {
            myCurrent = nullptr;
            return false;
        }
        unsigned int id = 0;
        myStatement.get(id);
        deliver(id);
    } catch (const Exception& e) {
        raiseSelfail(e);
    }
    return found;
}

void MsxsDriverSelection::deliver(unsigned long anID) {
    sqlReadRowObject(myClass, anID, myCurrent, [this](Instance* anInstance, bool aStore) {
        myGetHandler.readInto(anInstance, aStore);
    });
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
    auto* definition = dynamic_cast<MsxsSelectionDefinition*>(aDefinition);
    std::unique_ptr<MsxsDriverSelection> selection(new MsxsDriverSelection(this));
    try {
        if (definition == nullptr) {
            Exception report(Exception::Error, "SELFAIL", "Selection::next",
                             "MSACCESS DRIVER: the selection was not prepared by this driver");
            report.handle();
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
    return selection.release();
}

}  // namespace Kov
