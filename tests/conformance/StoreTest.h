// StoreTest.h: the fixture of the conformance suite: a new, empty store of
// the backend under test for every test, the test library model, and a
// store-independent account of what a store holds.
//
// KOV_ON_EVERY_STORE(Suite) runs a StoreTest suite against every backend.
#ifndef KOV_TESTS_CONFORMANCE_STORE_TEST_H
#define KOV_TESTS_CONFORMANCE_STORE_TEST_H

#include "StoreBackend.h"

#include "tests/drivers/files/FieldAccess.h"
#include "tests/drivers/files/LibraryDump.h"
#include "tests/drivers/files/LibraryModel.h"
#include "tests/drivers/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace conformance {

// A dump without the versions, which every write steps (an undo is a new
// write), and with the ids of every "[...]" list sorted, since a member's
// order in memory is the order in which it gained its partners.
std::string comparable(const std::string& aDump);

class StoreTest : public ::testing::TestWithParam<const StoreBackend*> {
protected:
    void SetUp() override;
    void TearDown() override;

    const StoreBackend& backend() const { return *GetParam(); }
    // The backend's own text of an error the engine reports for it.
    std::string driverText(const char* aText) const {
        return std::string(backend().messagePrefix) + aText;
    }

    // Opens aModel (the library or another test model) on this test's store.
    void open(Model& aModel) const;

    // The library of these tests, committed in one transaction; its objects
    // are held in myHeld until the test lets them go.  Ids in creation
    // order: Dune 1, Folio 2 (a RareBook), Plain 3, Ann 4, Bob 5, Frank 6,
    // shelf A-1 7.  Bob borrows Dune and Folio, both stand on the shelf,
    // Frank wrote both, Ann is Bob's mentor.
    void fill(Library& aModel);
    // fill() in a model of its own, closed again: the store as a program
    // that opens it finds it.
    void fillStore();

    // What a model opened afresh reads back, made comparable.
    std::string readBack() const;

    // Opens a model of type M afresh (another program, as it were), reads
    // its objects with aRead, makes aChange on them in one transaction,
    // commits it and closes the model.
    template <class M, class Objects>
    void changeStored(Objects (*aRead)(M&), const std::function<void(Objects&)>& aChange) const {
        M model;
        open(model);
        Objects objects = aRead(model);
        model.startTransaction();
        aChange(objects);
        model.commit();
        objects = Objects{};
        model.close();
    }

    // What anAccount tells of a model of type M opened afresh.
    template <class M>
    std::string readFresh(std::string (*anAccount)(M&)) const {
        M fresh;
        open(fresh);
        std::string account = anAccount(fresh);
        fresh.close();
        return account;
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
    std::vector<Pointer<Instance>> myHeld;
};

inline std::string text(const String& aText) { return aText.operator const char*(); }

// The first object of aClass whose attribute anAttribute reads aValue;
// null when there is none.
template <class T>
T* findNamed(Class* aClass, const char* anAttribute, const char* aValue) {
    Selection selection(aClass);
    selection.where(selection[anAttribute] == aValue);
    return selection.next() ? static_cast<T*>(selection.value()) : nullptr;
}

// The texts of the attribute aNameAttribute of the objects of aClass whose
// end aRole of anAssociation is aPartner (null: no partner), in their order,
// joined by blanks.
std::string namesWhere(Class* aClass, const char* anAssociation, const char* aRole,
                       Instance* aPartner, const char* aNameAttribute);

// A new object of aClass with empty values, in the running transaction.
template <class T>
T* make(Class* aClass) {
    T* object = static_cast<T*>(aClass->newInstance());
    kovtest::clearFields(object);
    return object;
}

std::string backendName(const ::testing::TestParamInfo<const StoreBackend*>& anInfo);

}  // namespace conformance

#define KOV_ON_EVERY_STORE(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite,                                                \
                             ::testing::ValuesIn(::conformance::allBackends()),            \
                             ::conformance::backendName)

#endif
