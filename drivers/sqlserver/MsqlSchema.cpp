// MsqlSchema.cpp: the storage the engine asks for while it upgrades a
// model: class tables with their indices, views, link tables, and the
// stored procedures of each class.
//
// Each operation builds its texts anew and runs them on the main
// connection, inside the upgrade's transaction: SQL Server undoes schema
// changes with a rollback, so the engine's rollback of a failed upgrade
// (a refused statement, or a version it could not record) leaves the store
// as it was, and its commit makes the whole upgrade at once.  The first
// change of an upgrade is preceded by the record of the upgrade under way,
// inside the same transaction (SqlDriver::markUpgrade).  A refused
// statement ends the operation with the server's message as the last
// error.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlserver/MsqlCreateHandler.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Model.h>
#include <db/StoreNames.h>

#include <iterator>
#include <memory>
#include <vector>

namespace Kov {

std::unique_ptr<SqlCreateTexts> MsqlDriver::describeClass(Class* aClass) {
    return sqlDescribeClass<MsqlCreateHandler>(aClass);
}

bool MsqlDriver::createView(Class* aClass) {
    return attempt([&] {
        const std::unique_ptr<MsqlCreateHandler> texts =
            sqlDescribeClass<MsqlCreateHandler>(aClass);
        Model* model = aClass->getModel();
        sqlUpgradeStep(tables(), sqlViewHead(aClass), sqlMarkStep(model),
                       [&] { markUpgrade(model); });
        // No probe that reads the view: after an upgrade dropped a column
        // it names, it reads no more but still stands in the way.
        execute(texts->getDropView(), true);
        sqlUpgradeStep(tables(), sqlViewHead(aClass), "making it",
                       [&] { execute(texts->getCreateView(), false); });
    });
}

// Only a procedure that is there is dropped: one that is not (a class
// stored for the first time) is no failure, and any failure of the drop (a
// missing right, a lost connection) stops the upgrade, naming the drop,
// rather than the CREATE PROCEDURE that would fail after it.
String MsqlDriver::dropProcedureText(const String& aName) const {
    return "IF OBJECT_ID(" + sqlStringLiteral(aName) + ", 'P') IS NOT NULL DROP PROCEDURE " +
           written(aName);
}

bool MsqlDriver::dropClassProcedures(Class* aClass) {
    return attempt([&] {
        requireSqlIdentifier(aClass->getName(), "BADNAME", "MsqlDriver::dropClassProcedures");
        // The first change of an upgrade: it is recorded as under way first.
        Model* model = aClass->getModel();
        sqlUpgradeStep(tables(), sqlClassHead(aClass), sqlMarkStep(model),
                       [&] { markUpgrade(model); });
        for (int procedure = 0; procedure < StoreNames::ProcedureCount; ++procedure) {
            const String name = StoreNames::procedure(
                aClass->getName(), static_cast<StoreNames::Procedure>(procedure));
            sqlUpgradeStep(tables(), sqlClassHead(aClass), "dropping the procedure " + name,
                           [&] { execute(dropProcedureText(name), false); });
        }
    });
}

bool MsqlDriver::createClassProcedures(Class* aClass) {
    return attempt([&] {
        const std::unique_ptr<MsqlCreateHandler> texts =
            sqlDescribeClass<MsqlCreateHandler>(aClass);
        const String procedures[] = {texts->getInsertProcedure(),  texts->getUpdateProcedure(),
                                     texts->getDeleteProcedure(),  texts->getRefreshProcedure(),
                                     texts->getLockProcedure(),    texts->getCheckProcedure()};
        Model* model = aClass->getModel();
        sqlUpgradeStep(tables(), sqlClassHead(aClass), sqlMarkStep(model),
                       [&] { markUpgrade(model); });
        for (std::size_t i = 0; i < std::size(procedures); ++i) {
            const String name = StoreNames::procedure(aClass->getName(),
                                                      static_cast<StoreNames::Procedure>(i));
            sqlUpgradeStep(tables(), sqlClassHead(aClass), "making the procedure " + name,
                           [&] { execute(procedures[i], false); });
        }
    });
}

}  // namespace Kov
