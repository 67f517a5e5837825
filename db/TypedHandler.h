// TypedHandler.h: a Handler written as what differs, not as twelve
// overrides.
//
// Most handlers treat the ten attribute types alike but for a detail or
// two (a kind tag, a conversion) and the two association members apart.
// TypedHandler<Derived> implements Handler's twelve operations by calling
// the derived class's hooks:
//
//   onAttribute(name, value)             every attribute; value is T& for
//                                        the ten types (unsigned long, long,
//                                        String, int, unsigned int, bool,
//                                        float, double, Timestamp, Blob).
//                                        Required: usually one template plus
//                                        overloads for the types that differ.
//   onString(name, value, maxLength)     a String attribute with its maximum
//                                        length; by default onAttribute(name,
//                                        value).
//   onOneAssociated(association, role, member, rule)
//   onManyAssociated(association, role, member)
//                                        the association members; by default
//                                        onMember(association, role).
//   onMember(association, role)          either kind of member, for handlers
//                                        that treat both alike; by default
//                                        nothing.
//
// For example, a handler that counts the attributes and one-members:
//
//   class Counter : public TypedHandler<Counter> {
//   public:
//       template <class T> void onAttribute(const String&, T&) { ++attributes; }
//       void onOneAssociated(const String&, const String&, OneAssociatedInstance*,
//                            Association::ConsistencyRule) { ++ones; }
//       int attributes = 0, ones = 0;
//   };
//
// A handler family with state of its own (a walk over a record layout, a
// statement) puts its base between: TypedHandler<Derived, Base> derives from
// Base, which derives from Handler, and takes Base's constructors.
//
// The hooks are found by name in Derived, so an overload there takes
// precedence over a template; they are called statically (no virtual call
// beyond Handler's own) and may be private when Derived befriends
// TypedHandler<Derived>.  MemberOnlyHandler<Derived> adds an onAttribute
// that does nothing, for handlers that act on association members only.
//
// Derive from TypedHandler<YourClass> itself: the hooks are bound to
// Derived at compile time, so a class derived from a typed handler again
// keeps its parent's hooks (a shared base for several handlers is a class
// template taking the final class, as TypedHandler does).  The twelve
// operations stay virtual: such a class may still override one of them.  The `const char*` twins of Handler
// remain callable on a TypedHandler (see Handler.h, Names).
//
// Thread-safety: as Handler: used on the thread that owns the model.
#ifndef KOV_DB_TYPED_HANDLER_H
#define KOV_DB_TYPED_HANDLER_H

#include <db/Handler.h>

namespace Kov {

template <class Derived, class Base = Handler>
class TypedHandler : public Base {
public:
    using Base::Base;

    using Handler::handleBlob;
    using Handler::handleBool;
    using Handler::handleDouble;
    using Handler::handleFloat;
    using Handler::handleInt;
    using Handler::handleLong;
    using Handler::handleManyAssociated;
    using Handler::handleOneAssociated;
    using Handler::handleString;
    using Handler::handleTimestamp;
    using Handler::handleUInt;
    using Handler::handleULong;

    void handleULong(const String& aName, unsigned long& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleLong(const String& aName, long& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleString(const String& aName, String& aValue, int aMaxLength) override {
        self().onString(aName, aValue, aMaxLength);
    }
    void handleInt(const String& aName, int& aValue) override { self().onAttribute(aName, aValue); }
    void handleUInt(const String& aName, unsigned int& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleBool(const String& aName, bool& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleFloat(const String& aName, float& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleDouble(const String& aName, double& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleTimestamp(const String& aName, Timestamp& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleBlob(const String& aName, Blob& aValue) override {
        self().onAttribute(aName, aValue);
    }
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override {
        self().onOneAssociated(anAssociation, aRole, aMember, aRule);
    }
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override {
        self().onManyAssociated(anAssociation, aRole, aMember);
    }

    // The defaults; Derived's own hooks of these names take their place.
    void onString(const String& aName, String& aValue, int) { self().onAttribute(aName, aValue); }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule) {
        self().onMember(anAssociation, aRole);
    }
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances*) {
        self().onMember(anAssociation, aRole);
    }
    void onMember(const String&, const String&) {}

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

// A handler that acts on association members only: attributes are passed
// over.
template <class Derived, class Base = Handler>
class MemberOnlyHandler : public TypedHandler<Derived, Base> {
public:
    using TypedHandler<Derived, Base>::TypedHandler;

    template <class T>
    void onAttribute(const String&, T&) {}
};

}  // namespace Kov

#endif
