// DrivenModel.h: a model on a driver object the test made itself (over a
// scripted ODBC driver or a scripted statement-stream backend), with the
// engine's upgrade at hand.
//
// The engine makes its drivers from plug-ins by name, and a scripted
// driver is no plug-in.  openOn() hands the opened driver to the engine's
// driver cache under empty connection values and opens the model with
// those: the model takes the driver as it is, owns it from then on and
// closes it with itself.  upgrade() does what open does with a store that
// records older versions: the engine's upgrade passes, then the driver's
// commit, or its rollback when a step or the commit fails (the failure
// goes on to the test).
//
// Thread-safety: on the test's thread.
#ifndef KOV_TESTS_SUPPORT_DRIVEN_MODEL_H
#define KOV_TESTS_SUPPORT_DRIVEN_MODEL_H

#include "tests/support/ScopedSettings.h"

#include <db/DBDriver.h>
#include <db/Model.h>

namespace kovtest {

template <class M>
class DrivenModel : public M {
public:
    using M::M;

    void openOn(Kov::DBDriver* aDriver) {
        ScopedDriverCacheSize one(1);
        this->cacheDriver(aDriver);
        this->open("", "", "", "", "");
    }

    void upgrade() {
        Kov::DBDriver* driver = this->getDriver();
        try {
            if (this->updateModel() && driver->commit()) return;
        } catch (...) {
            driver->rollback();
            throw;
        }
        driver->rollback();
    }
};

}  // namespace kovtest

#endif
