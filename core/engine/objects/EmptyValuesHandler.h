// EmptyValuesHandler.h: prepares a new object in one pass: gives its scalar
// attributes their empty values and, as InitAssocHandler does, marks its
// association members fetched.
//
// Generated classes declare their attributes without initialisers, and
// their setters compare the old value with the new one before they assign.
// A fresh object from a factory therefore holds indeterminate numbers and
// bools, and the first setter would read them.  Class::newInstance runs
// this handler over every new object first, so a new object starts at 0,
// false and the empty text; objects read from a store get every value from
// the driver instead.  Both jobs share one walk because every handle() call
// makes a String of each attribute's name, a good part of what making an
// object costs.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_EMPTY_VALUES_HANDLER_H
#define KOV_CORE_ENGINE_EMPTY_VALUES_HANDLER_H

#include <db/AssociationMembers.h>
#include <db/Instance.h>
#include <db/TypedHandler.h>

namespace Kov {

class EmptyValuesHandler : public TypedHandler<EmptyValuesHandler> {
public:
    // For an object whose id and version are both 0 (as a constructed
    // Instance has them), every unsigned long may start at 0 as well,
    // without telling the engine's two from the attributes by their names.
    // Such a pass reads no name at all, so the names are not looked up.
    explicit EmptyValuesHandler(const Instance& anInstance)
        : myEveryULong(anInstance.getObjectID() == 0 && anInstance.getVersion() == 0) {
        ignoreNames(myEveryULong);
    }

    // The numbers start at 0.
    template <class T>
    void onAttribute(const String&, T& aValue) {
        aValue = 0;
    }
    // The object id and the version are the engine's own and already set.
    void onAttribute(const String& aName, unsigned long& aValue) {
        if (myEveryULong || (aName != "KovObjectID" && aName != "KovVersion")) aValue = 0;
    }
    void onAttribute(const String&, bool& aValue) { aValue = false; }
    // A String constructs itself empty; only a factory that gave it text
    // costs a new buffer.
    void onAttribute(const String&, String& aValue) {
        if (aValue[0] != '\0') aValue = "";
    }
    // Timestamps and blobs construct themselves.
    void onAttribute(const String&, Timestamp&) {}
    void onAttribute(const String&, Blob&) {}

    // Only the flag, as InitAssocHandler: a partner already held stays.
    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule) {
        aMember->setFetched(true);
    }
    void onManyAssociated(const String&, const String&, ManyAssociatedInstances* aMember) {
        aMember->setFetched(true);
    }

private:
    bool myEveryULong;
};

}  // namespace Kov

#endif
