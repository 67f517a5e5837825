// GardenSupport.h: what the tests of the schema, instance, link and cache
// code share: the garden model in generated form, objects made as a store
// would make them (a dummy with an id, entered in the cache), and a check
// that an operation raises a given error.
//
//   Plant (abstract)        Species, Planted            Care.Gardener (one)
//     Tree : Plant          Height, Rings               Planting.Plot (one, cascading)
//       FruitTree : Tree    Fruit
//   Gardener                Name     Care.Plants (many, vector), Tending.Plots (many,
//                                    vector), Mentorship.Mentor (one) and
//                                    .Apprentices (many, list), Stewardship.Ward (one)
//   Plot                    Label    Planting.Trees (many, list), Tending.Gardeners
//                                    (many, list), Stewardship.Warden (one)
//   Sample                  one attribute of every type
#ifndef KOV_TESTS_CORE_ENGINE_GARDEN_SUPPORT_H
#define KOV_TESTS_CORE_ENGINE_GARDEN_SUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/engine/garden/GardenModel.h"

namespace garden {

// Gives every attribute except object id and version a plain value, as a
// store fills an object it reads (generated classes leave their attributes
// uninitialised).
class PlainValues : public InitAssocHandler {
public:
    void handleULong(const String& aName, unsigned long& aValue) override {
        if (aName != "KovObjectID" && aName != "KovVersion") aValue = 0;
    }
    void handleLong(const String&, long& aValue) override { aValue = 0; }
    void handleString(const String&, String& aValue, int) override { aValue = ""; }
    void handleInt(const String&, int& aValue) override { aValue = 0; }
    void handleUInt(const String&, unsigned int& aValue) override { aValue = 0; }
    void handleBool(const String&, bool& aValue) override { aValue = false; }
    void handleFloat(const String&, float& aValue) override { aValue = 0; }
    void handleDouble(const String&, double& aValue) override { aValue = 0; }
    void handleTimestamp(const String&, Timestamp& aValue) override {
        aValue = Timestamp(2000, 1, 1, 0, 0, 0);
    }
    void handleBlob(const String&, Blob& aValue) override { aValue = Blob(); }
};

// A fresh object that belongs to no cache, with plain values and every
// member fetched and empty; the caller deletes it.
template <class T>
T* loose(Class* aClass) {
    Instance* made = aClass->getDummy();
    PlainValues plain;
    made->handle(&plain);
    return static_cast<T*>(made);
}

// The same object with object id anID, in the model's cache, as if just
// read from a store.
template <class T>
T* cached(Class* aClass, unsigned long anID) {
    T* made = loose<T>(aClass);
    made->setObjectID(anID);
    aClass->getModel()->set(made);
    return made;
}

// Runs aCall, which must raise anError through the default handler (a
// thrown Kov::Exception); answers its message.
template <class Call>
std::string raisedMessage(Call aCall, const char* aCode) {
    try {
        aCall();
    } catch (const Exception& raised) {
        EXPECT_STREQ(raised.getCode(), aCode);
        return raised.getMessage();
    }
    ADD_FAILURE() << "nothing raised, expected " << aCode;
    return "";
}

// Every object of a many-member, in its order.
inline std::vector<Instance*> partnersOf(ManyAssociatedInstances& aMember) {
    std::vector<Instance*> all;
    aMember.reset();
    while (aMember.next()) all.push_back(aMember.value());
    return all;
}

// A handler that sees association members only.
class MemberVisitor : public Handler {
public:
    void handleULong(const String&, unsigned long&) override {}
    void handleLong(const String&, long&) override {}
    void handleString(const String&, String&, int) override {}
    void handleInt(const String&, int&) override {}
    void handleUInt(const String&, unsigned int&) override {}
    void handleBool(const String&, bool&) override {}
    void handleFloat(const String&, float&) override {}
    void handleDouble(const String&, double&) override {}
    void handleTimestamp(const String&, Timestamp&) override {}
    void handleBlob(const String&, Blob&) override {}
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule) override {
        visitOne(std::string(anAssociation), std::string(aRole), aMember);
    }
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override {
        visitMany(std::string(anAssociation), std::string(aRole), aMember);
    }

    virtual void visitOne(const std::string&, const std::string&, OneAssociatedInstance*) {}
    virtual void visitMany(const std::string&, const std::string&, ManyAssociatedInstances*) {}
};

struct MemberFlags {
    int members = 0;
    int fetched = 0;
};

// How many members an object reports, and how many of them are fetched.
inline MemberFlags memberFlags(Instance* anObject) {
    struct Counter : MemberVisitor {
        MemberFlags flags;
        void visitOne(const std::string&, const std::string&,
                      OneAssociatedInstance* aMember) override {
            ++flags.members;
            if (aMember->isFetched()) ++flags.fetched;
        }
        void visitMany(const std::string&, const std::string&,
                       ManyAssociatedInstances* aMember) override {
            ++flags.members;
            if (aMember->isFetched()) ++flags.fetched;
        }
    } counter;
    anObject->handle(&counter);
    return counter.flags;
}

// The object's member of that association and role: one of the two is set,
// or neither when the object reports no such member.
struct Member {
    OneAssociatedInstance* one = nullptr;
    ManyAssociatedInstances* many = nullptr;
};

inline Member memberOf(Instance* anObject, const std::string& anAssociation,
                       const std::string& aRole) {
    struct Finder : MemberVisitor {
        std::string association, role;
        Member found;
        void visitOne(const std::string& a, const std::string& r,
                      OneAssociatedInstance* aMember) override {
            if (a == association && r == role) found.one = aMember;
        }
        void visitMany(const std::string& a, const std::string& r,
                       ManyAssociatedInstances* aMember) override {
            if (a == association && r == role) found.many = aMember;
        }
    } finder;
    finder.association = anAssociation;
    finder.role = aRole;
    anObject->handle(&finder);
    return finder.found;
}

inline OneAssociatedInstance* oneMember(Instance* anObject, const std::string& anAssociation,
                                        const std::string& aRole) {
    return memberOf(anObject, anAssociation, aRole).one;
}

inline ManyAssociatedInstances* manyMember(Instance* anObject,
                                           const std::string& anAssociation,
                                           const std::string& aRole) {
    return memberOf(anObject, anAssociation, aRole).many;
}

// A class with no members of its own.
class Bare : public Instance {
public:
    explicit Bare(Class* aClass) : Instance(aClass) {}
    static Instance* make(Class* aClass) { return NEW1(Bare, aClass); }
};

// An empty model that tests fill by hand.
class HandModel : public Model {
public:
    HandModel() : Model("HandModel") {}
    void defineModel() override {}
};

}  // namespace garden

#endif
