// MsxsObjects.cpp: storing, changing, removing, refreshing and locking
// objects, and storing and removing links, on the main connection.
//
// Statements that carry values are prepared once per class, traced when
// prepared, and kept in the driver's caches; after each use their cursor is
// closed and they stay ready.  A statement whose use raised an error is
// taken out of its cache, so the next use prepares it afresh.  Optimistic
// locking: an update or removal matches the row only while its stored
// version is below the instance's (the engine has raised the instance's
// version by one before), a lock only while it equals the instance's.
// Every link and removal is refereed against the rows as they are at
// commit (SqlReferee.h), which this driver tells of every row it inserts,
// writes or deletes; it holds an object's row by writing it unchanged.
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsColumnHandler.h>
#include <drivers/access/MsxsRestrictedHandler.h>
#include <drivers/access/MsxsUpdateHandler.h>
#include <drivers/sqlsupport/SqlGetHandler.h>
#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlParameterHandler.h>
#include <drivers/sqlsupport/SqlSetHandler.h>
#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>

namespace Kov {

namespace {

const char* const changedOrRemovedText =
    "MSACCESS DRIVER: Someone else has changed or removed this object since you have read it. "
    "The transaction will be aborted";
const char* const restrictedText =
    "MSACCESS DRIVER: There are still associated objects stored, that restrict the removal of "
    "this object. The transaction will be aborted";

// The name of an instance's class, checked to be a plain identifier (the
// texts write its table as written(name)).
const String& tableOf(Instance* anInstance) {
    const String& name = anInstance->getClass()->getName();
    requireSqlIdentifier(name, "MSXSNAME", "MsxsDriver");
    return name;
}

unsigned int idOf(Instance* anInstance) {
    return static_cast<unsigned int>(anInstance->getObjectID());
}

// The version an unchanged stored row has: one below the instance's.
unsigned int previousVersion(Instance* anInstance) {
    const unsigned long version = anInstance->getVersion();
    return static_cast<unsigned int>(version > 0 ? version - 1 : 0);
}

}  // namespace

SQLStatement MsxsDriver::cached(MsxsStatementCache& aCache, const String& aClass,
                                const std::function<String()>& aText) {
    SQLStatement statement;
    if (aCache.find(aClass, statement)) return statement;
    const String sql = aText();
    trace(sql);
    statement = myConnection->prepare(sql);
    aCache.keep(aClass, statement);
    return statement;
}

bool MsxsDriver::use(MsxsStatementCache& aCache, const String& aClass, SQLStatement& aStatement,
                     const std::function<bool()>& aUse) {
    bool result = false;
    try {
        result = aUse();
        aStatement.close(false);
    } catch (...) {
        // Its queued values and cursor are in no known state.
        aCache.forget(aClass);
        try {
            aStatement.close(false);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
    return result;
}

bool MsxsDriver::writeOneRow(MsxsStatementCache& aCache, const String& aClass,
                             SQLStatement& aStatement, const std::function<void()>& aValues) {
    return use(aCache, aClass, aStatement, [&] {
        aValues();
        aStatement.execute();
        return aStatement.getRowCount() == 1 || changedOrRemoved();
    });
}

bool MsxsDriver::changedOrRemoved() {
    myLastError = changedOrRemovedText;
    return false;
}

SQLStatement MsxsDriver::preparedQuery(const String& aText) {
    return cached(myQueryStatements, aText, [&] { return aText; });
}

void MsxsDriver::forgetQuery(const String& aText) { myQueryStatements.forget(aText); }

bool MsxsDriver::add(Instance* anInstance) {
    return attempt([&] {
        beforeWrite();
        if (!idIsFree(anInstance)) return false;
        const String& name = tableOf(anInstance);
        SQLStatement statement = cached(myInsertStatements, name, [&] {
            MsxsColumnHandler columns;
            MsxsParameterHandler markers;
            anInstance->handle(&columns);
            anInstance->handle(&markers);
            return "INSERT INTO " + written(name) + "(" + columns.getColumns() + ") VALUES(" +
                   markers.getParameters() + ")";
        });
        use(myInsertStatements, name, statement, [&] {
            MsxsSetHandler values(statement);
            anInstance->handle(&values);
            statement.execute();
            return true;
        });
        rowInserted(anInstance);
        return true;
    });
}

bool MsxsDriver::update(Instance* anInstance) {
    return attempt([&] {
        beforeWrite();
        const String& name = tableOf(anInstance);
        SQLStatement statement = cached(myUpdateStatements, name, [&] {
            MsxsUpdateHandler assignments;
            anInstance->handle(&assignments);
            return "UPDATE " + written(name) + " SET " + assignments.getAssignments() +
                   " WHERE kovobjectid = ?unsigned? AND kovversion <= ?unsigned?";
        });
        return writeOneRow(myUpdateStatements, name, statement, [&] {
            MsxsSetHandler values(statement, SqlSetHandler::WithoutLinks);
            anInstance->handle(&values);
            statement.set(idOf(anInstance));
            statement.set(previousVersion(anInstance));
        }) && held(anInstance);
    });
}

bool MsxsDriver::remove(Instance* anInstance) {
    return attempt([&] {
        beforeWrite();
        const String& name = tableOf(anInstance);
        MsxsRestrictedHandler restriction(anInstance->getClass()->getModel());
        anInstance->handle(&restriction);
        if (restriction.isRestricted()) {
            SQLStatement check = cached(myRestrictStatements, name, [&] {
                return "SELECT 1 FROM " + written(name) + " WHERE kovobjectid = ?unsigned? " + " AND (" +
                       restriction.getCondition() + ")";
            });
            const bool restricted = use(myRestrictStatements, name, check, [&] {
                check.set(idOf(anInstance));
                check.execute();
                return check.fetch();
            });
            if (restricted) {
                myStatus = StatusRestricted;
                myLastError = restrictedText;
                return false;
            }
        }
        SQLStatement statement = cached(myDeleteStatements, name, [&] {
            return "DELETE FROM " + written(name) +
                   " WHERE kovobjectid = ?unsigned? AND kovversion <= ?unsigned?";
        });
        return writeOneRow(myDeleteStatements, name, statement, [&] {
                   statement.set(idOf(anInstance));
                   statement.set(previousVersion(anInstance));
               }) &&
               rowRemoved(anInstance);
    });
}

bool MsxsDriver::refresh(Instance* anInstance) {
    myStatus = StatusNone;
    return attempt([&] {
        const String& name = tableOf(anInstance);
        SQLStatement statement = cached(myRefreshStatements, name, [&] {
            MsxsColumnHandler columns;
            anInstance->handle(&columns);
            return "SELECT " + columns.getColumns() + " FROM " + written(name) +
                   " WHERE kovobjectid = ?unsigned?";
        });
        return use(myRefreshStatements, name, statement, [&] {
            statement.set(idOf(anInstance));
            statement.execute();
            if (!statement.fetch()) {
                anInstance->setRemoved(true);
                myStatus = StatusGone;
                return false;
            }
            unsigned int id = 0;
            statement.get(id);
            const unsigned long held = anInstance->getVersion();
            MsxsGetHandler values(statement);
            sqlReadWhole(*anInstance, [&] { anInstance->handle(&values); });
            if (anInstance->getVersion() < held) return true;
            myStatus = StatusChanged;
            // Unchanged since it was read: nothing to tell.
            return anInstance->getVersion() == held;
        });
    });
}

bool MsxsDriver::lock(Instance* anInstance) {
    return attempt([&] {
        beforeWrite();
        const String& name = tableOf(anInstance);
        SQLStatement statement = cached(myLockStatements, name, [&] {
            return "UPDATE " + written(name) + " SET kovversion = kovversion" +
                   " WHERE kovobjectid = ?unsigned? AND kovversion = ?unsigned?";
        });
        return writeOneRow(myLockStatements, name, statement, [&] {
            statement.set(idOf(anInstance));
            statement.set(static_cast<unsigned int>(anInstance->getVersion()));
        }) && held(anInstance);
    });
}

// The row written unchanged: there, and held until the transaction ends.
bool MsxsDriver::hold(Instance* anObject) {
    beforeWrite();
    const String& name = tableOf(anObject);
    SQLStatement statement = cached(myLockRowStatements, name, [&] {
        return "UPDATE " + written(name) + " SET kovobjectid = ?unsigned?" +
               " WHERE kovobjectid = ?unsigned?";
    });
    return writeOneRow(myLockRowStatements, name, statement, [&] {
        statement.set(idOf(anObject));
        statement.set(idOf(anObject));
    });
}

bool MsxsDriver::held(Instance* anInstance) {
    rowHeld(anInstance);
    return true;
}

}  // namespace Kov
