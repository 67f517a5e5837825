// Handler.h: the visitor through which persistent objects report their
// fields.
//
// An object's handle(Handler*) calls one operation per attribute (its name
// and a reference to its value) and one per association member (the
// association's name, the role the object plays and a pointer to the member
// object).  Everything that reads, writes, copies, prints or walks objects
// without knowing their classes is a handler: the engine's own, the storage
// drivers', and the application's.
//
// The reporting side keeps this contract:
//  1. "KovObjectID" and then "KovVersion" come first (handleULong); a class
//     reports its base class's members first, then its own, each exactly
//     once, always in the same order.
//  2. Values are passed by reference: a handler may read or assign them.  A
//     handler that assigns does not call change().
//  3. A member is passed by address, the same address on every call for one
//     object; handlers recognise members by address or by (association,
//     role).
//  4. The role is the one the reporting object plays; the partners' role is
//     Association::getAssociatedRole(role).
//  5. The consistency rule comes with one-members only.
//  6. Every String attribute comes with the maximum length the class declares
//     for it (0: unlimited).
//
// Names.  The twelve operations take their names as `const String&`, and
// handlers override them as they stand.  Generated handle() code passes
// the names as literals ("Name"); for these, each operation has a twin
// taking `const char*` (not virtual, so it is not overridden), which finds
// the name's String in a small per-thread table keyed by the text's address
// and confirmed by its contents, instead of making a String per name and
// call: an object's handle() runs whenever it is made, stored, read, copied
// or collected.  The handler receives a String that shares the table's
// buffer; like any String a handler copies, a copy kept from it belongs to
// the thread that made it.  A name given as a String goes straight to the
// virtual operation.  The twins are found through a `Handler*` (as
// generated code calls them); a derived class's own overrides hide them,
// and a literal passed there makes a String as before.
//
// Thread-safety: handlers are used on the thread that owns the model.
#ifndef KOV_DB_HANDLER_H
#define KOV_DB_HANDLER_H

#include <db/Association.h>
#include <db/Blob.h>
#include <db/Export.h>
#include <db/String.h>
#include <db/Timestamp.h>

namespace Kov {

class ManyAssociatedInstances;
class OneAssociatedInstance;

class KOV_API Handler {
public:
    Handler() = default;
    Handler(const Handler&) = default;
    Handler& operator=(const Handler&) = default;
    virtual ~Handler();

    virtual void handleULong(const String& aName, unsigned long& aValue) = 0;
    virtual void handleLong(const String& aName, long& aValue) = 0;
    virtual void handleString(const String& aName, String& aValue, int aMaxLength) = 0;
    virtual void handleInt(const String& aName, int& aValue) = 0;
    virtual void handleUInt(const String& aName, unsigned int& aValue) = 0;
    virtual void handleBool(const String& aName, bool& aValue) = 0;
    virtual void handleFloat(const String& aName, float& aValue) = 0;
    virtual void handleDouble(const String& aName, double& aValue) = 0;
    virtual void handleTimestamp(const String& aName, Timestamp& aValue) = 0;
    virtual void handleBlob(const String& aName, Blob& aValue) = 0;
    virtual void handleOneAssociated(const String& anAssociation, const String& aRole,
                                     OneAssociatedInstance* aMember,
                                     Association::ConsistencyRule aRule) = 0;
    virtual void handleManyAssociated(const String& anAssociation, const String& aRole,
                                      ManyAssociatedInstances* aMember) = 0;

    // The same operations for names given as texts (see Names above).
    void handleULong(const char* aName, unsigned long& aValue) {
        handleULong(nameOf(aName), aValue);
    }
    void handleLong(const char* aName, long& aValue) { handleLong(nameOf(aName), aValue); }
    void handleString(const char* aName, String& aValue, int aMaxLength) {
        handleString(nameOf(aName), aValue, aMaxLength);
    }
    void handleInt(const char* aName, int& aValue) { handleInt(nameOf(aName), aValue); }
    void handleUInt(const char* aName, unsigned int& aValue) {
        handleUInt(nameOf(aName), aValue);
    }
    void handleBool(const char* aName, bool& aValue) { handleBool(nameOf(aName), aValue); }
    void handleFloat(const char* aName, float& aValue) { handleFloat(nameOf(aName), aValue); }
    void handleDouble(const char* aName, double& aValue) {
        handleDouble(nameOf(aName), aValue);
    }
    void handleTimestamp(const char* aName, Timestamp& aValue) {
        handleTimestamp(nameOf(aName), aValue);
    }
    void handleBlob(const char* aName, Blob& aValue) { handleBlob(nameOf(aName), aValue); }
    void handleOneAssociated(const char* anAssociation, const char* aRole,
                             OneAssociatedInstance* aMember, Association::ConsistencyRule aRule) {
        handleOneAssociated(nameOf(anAssociation), nameOf(aRole), aMember, aRule);
    }
    void handleManyAssociated(const char* anAssociation, const char* aRole,
                              ManyAssociatedInstances* aMember) {
        handleManyAssociated(nameOf(anAssociation), nameOf(aRole), aMember);
    }

    // The thread's String for the text (a null text stands for "").  It
    // shares the buffer the thread's table holds, so it costs no
    // allocation once the text has been seen.
    static String nameOf(const char* aText);
};

}  // namespace Kov

#endif
