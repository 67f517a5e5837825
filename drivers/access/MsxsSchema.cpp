// MsxsSchema.cpp: the storage of classes and associations, made during the
// engine's upgrade.  None of these operations commits; the engine commits
// (or rolls back) the whole upgrade.
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsCreateHandler.h>

#include <db/Association.h>
#include <db/Class.h>

#include <memory>

namespace Kov {

std::unique_ptr<SqlCreateTexts> MsxsDriver::describeClass(Class* aClass) {
    return sqlDescribeClass<MsxsCreateHandler>(aClass);
}

bool MsxsDriver::createView(Class* aClass) {
    return attempt([&] {
        std::unique_ptr<MsxsCreateHandler> texts = sqlDescribeClass<MsxsCreateHandler>(aClass);
        const String view = aClass->getName() + "_C";
        if (tableExists(view)) {
            drop(view);
        } else {
            // A view that no longer reads (a column it names went with an
            // upgrade of a table under it) still holds its name.  A view
            // that is not there makes this fail, which is what to ignore;
            // any other conflict is the CREATE VIEW's to report.
            execute("DROP VIEW " + view, true);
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
