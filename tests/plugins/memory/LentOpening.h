// LentOpening.h: a model opened through a driver the test made, as an
// application opens a store, and closed again.
//
// Tests of two programs on one store open each program's model this way:
// the driver is lent to the in-memory plug-in (MemoryDriverControl.h:
// lent), so that the whole of Model::open runs over it, the version
// checks and the upgrade included.
//
// Thread-safety: none; one test thread.
#ifndef KOV_TESTS_PLUGINS_MEMORY_LENT_OPENING_H
#define KOV_TESTS_PLUGINS_MEMORY_LENT_OPENING_H

#include "tests/plugins/memory/MemoryDriverControl.h"

#include <db/Exception.h>
#include <db/Model.h>

#include <optional>

namespace kovtest {

// Opens aModel on aDriver, which it owns from then on, with the values an
// application gives, and closes it: the failure raised, or nothing.  A
// driver whose connection is gone may fail its close too; that failure
// counts only where the open raised none.
inline std::optional<Kov::Exception> openThroughLent(Kov::Model& aModel, Kov::DBDriver* aDriver,
                                                     const char* aUser, const char* aPassword,
                                                     const char* aDatabase, const char* aHost) {
    memoryDriver().lent = aDriver;
    std::optional<Kov::Exception> failure;
    try {
        aModel.open(memoryDriverName, aUser, aPassword, aDatabase, aHost);
    } catch (const Kov::Exception& raised) {
        failure.emplace(raised);
    }
    try {
        if (aModel.isOpen()) aModel.close();
    } catch (const Kov::Exception& raised) {
        if (!failure) failure.emplace(raised);
    }
    return failure;
}

}  // namespace kovtest

#endif
