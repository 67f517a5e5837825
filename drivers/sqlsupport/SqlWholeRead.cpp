// SqlWholeRead.cpp: holding an object's values and putting them back.
#include <drivers/sqlsupport/SqlWholeRead.h>

#include <db/AssociationMembers.h>
#include <db/Instance.h>
#include <db/TypedHandler.h>

namespace Kov {

namespace {

// Takes every attribute's value and every one-link's partner id.
class Holder : public TypedHandler<Holder> {
public:
    explicit Holder(std::vector<SqlHeldValues::Value>& aValues) : myValues(aValues) {}

    template <class T>
    void onAttribute(const String&, T& aValue) {
        myValues.emplace_back(aValue);
    }
    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule) {
        myValues.emplace_back(aMember->getObjectID());
    }

private:
    std::vector<SqlHeldValues::Value>& myValues;
};

// Gives them back in the same order; a value of another type than the
// field reported at its place (a handle() that reports differently now)
// leaves that field alone.
class Restorer : public TypedHandler<Restorer> {
public:
    explicit Restorer(const std::vector<SqlHeldValues::Value>& aValues) : myValues(aValues) {}

    template <class T>
    void onAttribute(const String&, T& aValue) {
        if (const T* held = next<T>()) aValue = *held;
    }
    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule) {
        if (const unsigned long* held = next<unsigned long>()) aMember->setObjectID(*held);
    }

private:
    template <class T>
    const T* next() {
        if (myNext >= myValues.size()) return nullptr;
        return std::get_if<T>(&myValues[myNext++]);
    }

    const std::vector<SqlHeldValues::Value>& myValues;
    std::size_t myNext = 0;
};

}  // namespace

SqlHeldValues::SqlHeldValues(Instance& anInstance) : myInstance(anInstance) {
    Holder holder(myValues);
    myInstance.handle(&holder);
}

void SqlHeldValues::restore() {
    Restorer restorer(myValues);
    myInstance.handle(&restorer);
}

}  // namespace Kov
