// The object a SQL cursor reads a row into: the cached object under the
// row's id only when it is of the row's class (a class declared anew under
// the same name included); an object of another class there is refused and
// never read into.  The drivers' own tests show the refusal as their
// selections raise it.
#include "NamedModel.h"

#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Pointer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SqlRowObjectTest, TheCachedObjectIsReadOnlyWhenItIsOfTheRowsClass) {
    theModelNames = ModelNames();
    Named model;
    model.defineModel();
    Class* declaredFirst = model.myDepotClass;
    // Declared anew: objects made before keep the class they were made of.
    Class* depot = model.addClass("Depot", 2, Depot::getInstance);
    ASSERT_NE(depot, declaredFirst);

    struct Case {
        const char* label;
        Class* cachedClass;
        unsigned long id;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"the row's class", depot, 11, ""},
        {"the row's class declared anew", declaredFirst, 12, ""},
        {"another class", model.myCrateClass, 13,
         "The store is damaged: the object id 13 is held by the classes Depot and Crate; the "
         "selection of Depot is refused"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Held before it enters the cache: the insertion may collect.
        Pointer<Instance> cached(each.cachedClass->getDummy());
        cached->setObjectID(each.id);
        model.set(cached.getInstance());
        Pointer<Instance> current;
        std::vector<Instance*> read;
        String refusal;
        const bool delivered = Kov::sqlReadRowObject(
            depot, each.id, current, [&](Instance* anInstance, bool) { read.push_back(anInstance); },
            refusal);
        EXPECT_EQ(std::string(static_cast<const char*>(refusal)), each.refusal);
        EXPECT_EQ(delivered, each.refusal.empty());
        EXPECT_EQ(current.getInstance(), delivered ? cached.getInstance() : nullptr);
        EXPECT_EQ(read, delivered ? std::vector<Instance*>{cached.getInstance()}
                                  : std::vector<Instance*>{});
        EXPECT_EQ(model.get(each.id), cached.getInstance());
    }
}

}  // namespace
