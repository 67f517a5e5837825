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
// taking `const char*` (not virtual, so it is not overridden), which hands
// the virtual operation one kept String for that text instead of
// making a String per name and call: an object's handle() runs whenever it
// is made, stored, read, copied or collected.  Such a name is permanent
// (String::permanent): a handler or a driver may keep copies of it and use
// them on any thread, even after the thread that was given it has ended.
// A name given as a String goes straight to the virtual operation.  The
// twins are found through a `Handler*` (as generated code calls them); a
// derived class's own overrides hide them, and a literal passed there
// makes a String as before.  A handler that uses no names at all (it
// tells members apart by their addresses, say) may say so with
// ignoreNames(): its twins then hand the virtual operations an empty name
// without looking the text up.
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
        withName(aName, [&](const String& aText) { handleULong(aText, aValue); });
    }
    void handleLong(const char* aName, long& aValue) {
        withName(aName, [&](const String& aText) { handleLong(aText, aValue); });
    }
    void handleString(const char* aName, String& aValue, int aMaxLength) {
        withName(aName, [&](const String& aText) { handleString(aText, aValue, aMaxLength); });
    }
    void handleInt(const char* aName, int& aValue) {
        withName(aName, [&](const String& aText) { handleInt(aText, aValue); });
    }
    void handleUInt(const char* aName, unsigned int& aValue) {
        withName(aName, [&](const String& aText) { handleUInt(aText, aValue); });
    }
    void handleBool(const char* aName, bool& aValue) {
        withName(aName, [&](const String& aText) { handleBool(aText, aValue); });
    }
    void handleFloat(const char* aName, float& aValue) {
        withName(aName, [&](const String& aText) { handleFloat(aText, aValue); });
    }
    void handleDouble(const char* aName, double& aValue) {
        withName(aName, [&](const String& aText) { handleDouble(aText, aValue); });
    }
    void handleTimestamp(const char* aName, Timestamp& aValue) {
        withName(aName, [&](const String& aText) { handleTimestamp(aText, aValue); });
    }
    void handleBlob(const char* aName, Blob& aValue) {
        withName(aName, [&](const String& aText) { handleBlob(aText, aValue); });
    }
    void handleOneAssociated(const char* anAssociation, const char* aRole,
                             OneAssociatedInstance* aMember, Association::ConsistencyRule aRule) {
        withName(anAssociation, [&](const String& anAssociationText) {
            withName(aRole, [&](const String& aRoleText) {
                handleOneAssociated(anAssociationText, aRoleText, aMember, aRule);
            });
        });
    }
    void handleManyAssociated(const char* anAssociation, const char* aRole,
                              ManyAssociatedInstances* aMember) {
        withName(anAssociation, [&](const String& anAssociationText) {
            withName(aRole, [&](const String& aRoleText) {
                handleManyAssociated(anAssociationText, aRoleText, aMember);
            });
        });
    }

    // The process's permanent String for the text (a null text stands for
    // ""); null when the process keeps no more names (it keeps a few
    // thousand texts) or the calling thread is ending.
    static const String* internedName(const char* aText);

protected:
    // From now on (or again, for false) the operations taking texts hand
    // this handler an empty name instead of the text's: for handlers that
    // read no name.
    void ignoreNames(bool anIgnore = true) { myIgnoresNames = anIgnore; }

private:
    // Calls aCall with the process's String for aText, or with a String
    // made for the call when it has none; with the empty name when this
    // handler ignores names.
    template <class Call>
    void withName(const char* aText, Call&& aCall) {
        if (myIgnoresNames) {
            aCall(ignoredName());
        } else if (const String* name = internedName(aText)) {
            aCall(*name);
        } else {
            aCall(String(aText));
        }
    }

    // The empty name, never destroyed.
    static const String& ignoredName();

    bool myIgnoresNames = false;
};

}  // namespace Kov

#endif
