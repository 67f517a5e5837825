// FieldAccess.h: reads and assigns an object's attributes by name through
// its handle(), for tests that work on objects outside a transaction (where
// the generated setters, which queue changes, cannot be used).
#ifndef KOV_TESTS_DRIVERS_FILES_FIELD_ACCESS_H
#define KOV_TESTS_DRIVERS_FILES_FIELD_ACCESS_H

#include <db/lib.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace kovtest {

// Reads or writes one attribute as handle() visits them all: a field matches only when both its
// name and its exact C++ type T match, so a getField<int> on a long field finds nothing. With T
// unsigned long it also matches a one-member by role.
template <class T>
class FieldHandler : public Kov::Handler {
public:
    // aValue must outlive the handler. aWrite copies *aValue into the field; otherwise the field
    // is copied out into *aValue.
    FieldHandler(const char* aName, T* aValue, bool aWrite)
        : myName(aName), myValue(aValue), myWrite(aWrite), myFound(false) {}

    void handleULong(const String& n, unsigned long& v) override { visit(n, v); }
    void handleLong(const String& n, long& v) override { visit(n, v); }
    void handleString(const String& n, String& v, int) override { visit(n, v); }
    void handleInt(const String& n, int& v) override { visit(n, v); }
    void handleUInt(const String& n, unsigned int& v) override { visit(n, v); }
    void handleBool(const String& n, bool& v) override { visit(n, v); }
    void handleFloat(const String& n, float& v) override { visit(n, v); }
    void handleDouble(const String& n, double& v) override { visit(n, v); }
    void handleTimestamp(const String& n, Timestamp& v) override { visit(n, v); }
    void handleBlob(const String& n, Blob& v) override { visit(n, v); }
    void handleOneAssociated(const String&, const String& aRole, OneAssociatedInstance* aMember,
                             Association::ConsistencyRule) override {
        // Compiled only for unsigned long. Here the role name is compared, not the attribute name,
        // and the value is the partner's object id.
        if constexpr (std::is_same_v<T, unsigned long>) {
            if (aRole == myName) {
                if (myWrite) {
                    aMember->setObjectID(*myValue);
                } else {
                    *myValue = aMember->getObjectID();
                }
                myFound = true;
            }
        }
    }
    // Many-members are never matched, so no name reaches them.
    void handleManyAssociated(const String&, const String&, ManyAssociatedInstances*) override {}

    bool found() const { return myFound; }

private:
    template <class V>
    void visit(const String& aName, V& aValue) {
        // if constexpr drops the assignment when V is not T, so it need not compile for other
        // types. For example, FieldHandler<int> passing a String field compiles and does nothing.
        if constexpr (std::is_same_v<V, T>) {
            if (aName == myName) {
                if (myWrite) {
                    aValue = *myValue;
                } else {
                    *myValue = aValue;
                }
                // Set on each match. Nothing stops a second field of the same name and type from
                // being written as well.
                myFound = true;
            }
        }
    }

    const char* myName;
    T* myValue;
    bool myWrite;
    // Stays false when nothing matched; setField and getField throw then.
    bool myFound;
};

// Gives every attribute its empty value, as an application's constructor
// would (generated classes leave their members uninitialised).
class ClearHandler : public Kov::Handler {
public:
    void handleULong(const String& n, unsigned long& v) override {
        // KovObjectID and KovVersion are skipped, so clearing keeps the id and version the
        // instance was given.
        if (n != "KovObjectID" && n != "KovVersion") v = 0;
    }
    void handleLong(const String&, long& v) override { v = 0; }
    void handleString(const String&, String& v, int) override { v = ""; }
    void handleInt(const String&, int& v) override { v = 0; }
    void handleUInt(const String&, unsigned int& v) override { v = 0; }
    void handleBool(const String&, bool& v) override { v = false; }
    void handleFloat(const String&, float& v) override { v = 0; }
    void handleDouble(const String&, double& v) override { v = 0; }
    // Day 0 and second 0; both parts are set because neither is cleared by the other.
    void handleTimestamp(const String&, Timestamp& v) override {
        v.setAllDays(0);
        v.setAllSeconds(0);
    }
    void handleBlob(const String&, Blob& v) override { v.setEmpty(); }
    // Links are not touched: only attributes get empty values.
    void handleOneAssociated(const String&, const String&, OneAssociatedInstance*,
                             Association::ConsistencyRule) override {}
    void handleManyAssociated(const String&, const String&, ManyAssociatedInstances*) override {}
};

inline void clearFields(Kov::Instance* anInstance) {
    ClearHandler handler;
    anInstance->handle(&handler);
}

// Assigns the attribute aName (or, for an unsigned long, the partner id of
// the one-member of role aName).
template <class T>
void setField(Kov::Instance* anInstance, const char* aName, T aValue) {
    // The handler points at this by-value copy of aValue, which lives until handle() returns.
    FieldHandler<T> handler(aName, &aValue, true);
    anInstance->handle(&handler);
    if (!handler.found()) throw std::logic_error(std::string("no field ") + aName);
}

template <class T>
T getField(Kov::Instance* anInstance, const char* aName) {
    // T must be default-constructible. This value is returned only after a match has filled it.
    T value{};
    FieldHandler<T> handler(aName, &value, false);
    anInstance->handle(&handler);
    // Throws for a wrong type as well as a wrong name, since both must match.
    if (!handler.found()) throw std::logic_error(std::string("no field ") + aName);
    return value;
}

}  // namespace kovtest

#endif
