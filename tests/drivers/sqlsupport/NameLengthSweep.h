// NameLengthSweep.h: every name of the named model (NamedModel.h) swept
// over the lengths around a store's limits, on a stand-in for the store
// that refuses longer names as the store does (tests/support/LongNames.h),
// once with the engine's check of the names an upgrade makes and once
// without it.
//
// For one name of the model (a class, an attribute, a role, an
// association or the model itself) at each length from 11 below to 1 above
// each limit (the store's longest name and the 30 characters kovmodel
// records: every name the model's names compose is at most 11 characters
// longer than the name itself), the model is stored at version 1 and
// upgraded to version 2, which rebuilds every table beside its copy.  The
// engine refuses (DEFERR) exactly where the store would:
//   - where it lets the model through, both opens succeed on the store;
//   - where it refuses, it does so on the first open already (a store made
//     at version 1 would strand the upgrade to version 2), naming a name
//     longer than the store takes and what to shorten, before the upgrade
//     changed anything; and without the check (a driver that names no
//     store) the store itself refuses a name, on the first open or on the
//     upgrade.
// A store plugs in how it opens the model (SweptStore).
//
// Thread-safety: on the test's thread.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_NAME_LENGTH_SWEEP_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_NAME_LENGTH_SWEEP_H

#include "tests/drivers/sqlsupport/NamedModel.h"

#include <db/Exception.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace namesweep {

// A driver of a store that names no store, so that the engine checks none
// of its names.
template <class Driver>
class Unchecked : public Driver {
public:
    using Driver::Driver;
    int getNamingStore() const override { return 0; }
};

// A model of no classes: opened on a new store, it has the driver make
// its bookkeeping tables and nothing else.
class EmptyModel : public Model {
public:
    EmptyModel() : Model("Empty") {}
    void defineModel() override {}
};

// What a sweep needs of a store.
class SweptStore {
public:
    virtual ~SweptStore() = default;
    // Makes the store new, with the bookkeeping tables a driver's first
    // open makes (EmptyModel).
    virtual void fresh() = 0;
    // Opens the named model (theModelNames) and closes it: the failure it
    // raised, or none.  With aChecked false, on a driver that names no
    // store.
    virtual std::optional<Kov::Exception> open(bool aChecked) = 0;
    // What the store holds, for comparison.
    virtual std::string contents() = 0;
    // Whether aMessage tells the store's own refusal of a name.
    virtual bool refusesName(const std::string& aMessage) const = 0;
};

// A swept name of aLength characters that starts like aStart.
inline std::string nameOfLength(const std::string& aStart, int aLength) {
    std::string name = aStart.substr(0, static_cast<std::size_t>(aLength));
    for (int i = 0; static_cast<int>(name.size()) < aLength; ++i) {
        name += static_cast<char>('a' + i % 26);
    }
    return name;
}

struct SweptName {
    const char* label;
    std::string ModelNames::*field;
};

// The name of a test of it.
inline void PrintTo(const SweptName& aName, std::ostream* anOut) { *anOut << aName.label; }
inline std::string sweptLabel(const ::testing::TestParamInfo<SweptName>& anInfo) {
    return anInfo.param.label;
}

// Every name of the named model.
inline std::vector<SweptName> sweptNames() {
    return {{"model", &ModelNames::model},       {"depot", &ModelNames::depot},
            {"crate", &ModelNames::crate},       {"weight", &ModelNames::weight},
            {"label", &ModelNames::label},       {"outlet", &ModelNames::outlet},
            {"rank", &ModelNames::rank},         {"storage", &ModelNames::storage},
            {"stock", &ModelNames::stock},       {"depots", &ModelNames::depots},
            {"shipping", &ModelNames::shipping}, {"senders", &ModelNames::senders},
            {"receivers", &ModelNames::receivers}};
}

// The longest name kovmodel records.
constexpr int kLongestRecorded = 30;
// How far below a limit the sweep starts.
constexpr int kBelow = 11;

// Sweeps aName over the lengths around aLongest and kLongestRecorded on
// aStore (see above).
inline void sweep(SweptStore& aStore, const SweptName& aName, int aLongest) {
    std::vector<int> lengths;
    for (int limit : {kLongestRecorded, aLongest}) {
        for (int length = limit - kBelow; length <= limit + 1; ++length) lengths.push_back(length);
    }
    int refused = 0;
    for (int length : lengths) {
        theModelNames = ModelNames();
        theModelNames.*aName.field = nameOfLength(theModelNames.*aName.field, length);
        const std::string name = theModelNames.*aName.field;
        SCOPED_TRACE(std::string(aName.label) + " " + name + " (" + std::to_string(length) +
                     " characters)");

        // With the check: a model it lets through is stored and upgraded
        // by the store, which takes every name of it.
        aStore.fresh();
        theModelNames.version = 1;
        const std::string before = aStore.contents();
        std::optional<Kov::Exception> refusal = aStore.open(true);
        if (refusal && std::string(refusal->getCode()) != "DEFERR") {
            ADD_FAILURE() << "let through a name the store refuses: " << refusal->asString();
            continue;
        }
        if (!refusal) {
            theModelNames.version = 2;
            refusal = aStore.open(true);
            EXPECT_FALSE(refusal) << "let through a name the store refuses: "
                                  << refusal->asString();
            continue;
        }
        ++refused;
        const std::string message = refusal->getMessage();
        EXPECT_NE(message.find(" characters long, more than the stores"), std::string::npos)
            << message;
        EXPECT_NE(message.find("; shorten "), std::string::npos) << message;
        EXPECT_EQ(aStore.contents(), before) << "changed the store before refusing";

        // Without it, the store itself refuses one of the names, on the
        // first open or on the upgrade.
        aStore.fresh();
        theModelNames.version = 1;
        std::optional<Kov::Exception> failure = aStore.open(false);
        if (!failure) {
            theModelNames.version = 2;
            failure = aStore.open(false);
        }
        EXPECT_TRUE(failure) << "refused a name the store takes: " << message;
        if (failure) {
            EXPECT_TRUE(aStore.refusesName(failure->getMessage()))
                << "the store failed otherwise: " << failure->asString();
        }
    }
    theModelNames = ModelNames();
    ::testing::Test::RecordProperty("refused", refused);
}

}  // namespace namesweep

#endif
