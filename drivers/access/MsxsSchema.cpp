// MsxsSchema.cpp: the storage of classes and associations, made during the
// engine's upgrade.  None of these operations commits; the engine commits
// (or rolls back) the whole upgrade.  The first change of an upgrade is
// preceded by the record of the upgrade under way (SqlDriver::markUpgrade).
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsCreateHandler.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Model.h>
#include <db/StoreNames.h>

#include <memory>

namespace Kov {

std::unique_ptr<SqlCreateTexts> MsxsDriver::describeClass(Class* aClass) {
    return sqlDescribeClass<MsxsCreateHandler>(aClass);
}

bool MsxsDriver::createView(Class* aClass) {
    return attempt([&] {
        std::unique_ptr<MsxsCreateHandler> texts = sqlDescribeClass<MsxsCreateHandler>(aClass);
        const String view = StoreNames::view(aClass->getName());
        Model* model = aClass->getModel();
        sqlUpgradeStep(tables(), sqlViewHead(aClass), sqlMarkStep(model),
                       [&] { markUpgrade(model); });
        // A view that no longer reads still holds its name: one over a table
        // that went reads as missing, one naming a column that went fails
        // otherwise.  Either is dropped all the same; a view holds no rows,
        // so a probe that failed for another reason loses nothing here, and
        // the CREATE VIEW reports what keeps the name taken.
        bool readable = false;
        try {
            readable = tableExists(view);
        } catch (const Exception&) {
        }
        if (readable) {
            drop(view);
        } else {
            execute("DROP VIEW " + written(view), true);
        }
        sqlUpgradeStep(tables(), sqlViewHead(aClass), "making it",
                       [&] { execute(texts->getCreateView(), false); });
        return true;
    });
}

// The Access database keeps no stored code.
bool MsxsDriver::dropClassProcedures(Class*) {
    return true;
}

bool MsxsDriver::createClassProcedures(Class*) {
    return true;
}

}  // namespace Kov
