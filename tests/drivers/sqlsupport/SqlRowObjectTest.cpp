// The object a SQL cursor reads a row into: the cached object under the
// row's id only when it is of the row's class (a class declared anew under
// the same name included); an object of another class there is refused and
// never read into.  The drivers' own tests show the refusal as their
// selections raise it.  The values go into the cached object only when the
// cursor may read into it, and the cursor learns how it came by the object.
#include "NamedModel.h"

#include <drivers/sqlsupport/SqlRowObject.h>

#include <db/Pointer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A cursor that only takes the reports of sqlReadRowObject.
class ReportedCursor : public Kov::DBDriverSelection {
public:
    bool next() override { return false; }
    Instance* value() override { return nullptr; }
};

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
        ReportedCursor cursor;
        const bool delivered = Kov::sqlReadRowObject(
            cursor, depot, each.id, current,
            [&](Instance* anInstance, bool) { read.push_back(anInstance); }, refusal);
        EXPECT_EQ(std::string(static_cast<const char*>(refusal)), each.refusal);
        EXPECT_EQ(delivered, each.refusal.empty());
        EXPECT_EQ(current.getInstance(), delivered ? cached.getInstance() : nullptr);
        EXPECT_EQ(read, delivered ? std::vector<Instance*>{cached.getInstance()}
                                  : std::vector<Instance*>{});
        EXPECT_EQ(model.get(each.id), cached.getInstance());
    }
}

// A row's values go into the cached object unless it takes part in the
// running transaction or the engine asked for it to be left alone (its
// columns are read all the same); a row of an object not cached makes a
// new one.  The cursor reports which it was.
TEST(SqlRowObjectTest, TheValuesGoWhereTheCursorMayReadAndTheCursorLearnsHow) {
    theModelNames = ModelNames();
    Named model;
    model.defineModel();
    Class* depot = model.myDepotClass;
    Pointer<Instance> alone(depot->getDummy());
    alone->setObjectID(21);
    model.set(alone.getInstance());
    const std::vector<const Instance*> leftAlone{alone.getInstance()};

    struct Case {
        const char* label;
        unsigned long id;
        bool cached;
        bool inTransaction;
        bool stored;
        Kov::DBDriverSelection::Delivery delivery;
    };
    const std::vector<Case> cases = {
        {"cached", 22, true, false, true, Kov::DBDriverSelection::ReadInto},
        {"cached, in the transaction", 23, true, true, false, Kov::DBDriverSelection::AsCached},
        {"cached, left alone", 21, true, false, false, Kov::DBDriverSelection::AsCached},
        {"not cached", 24, false, false, true, Kov::DBDriverSelection::MadeNew},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        Pointer<Instance> cached(model.get(each.id));
        if (each.cached && cached == nullptr) {
            cached = depot->getDummy();
            cached->setObjectID(each.id);
            model.set(cached.getInstance());
        }
        if (cached != nullptr) cached->setInTransaction(each.inTransaction);
        Pointer<Instance> current;
        std::vector<bool> stores;
        String refusal;
        ReportedCursor cursor;
        cursor.setLeftAlone(&leftAlone);
        ASSERT_TRUE(Kov::sqlReadRowObject(
            cursor, depot, each.id, current,
            [&](Instance*, bool aStore) { stores.push_back(aStore); }, refusal));
        EXPECT_EQ(stores, std::vector<bool>{each.stored});
        EXPECT_EQ(cursor.getDelivery(), each.delivery);
        EXPECT_EQ(current.getInstance(), model.get(each.id));
        if (cached != nullptr) cached->setInTransaction(false);
    }
}

}  // namespace
