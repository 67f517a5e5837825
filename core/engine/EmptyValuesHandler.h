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

#include <db/InitAssocHandler.h>

namespace Kov {

class EmptyValuesHandler : public InitAssocHandler {
public:
    // The object id and the version are the engine's own and already set.
    void handleULong(const String& aName, unsigned long& aValue) override {
        if (aName != "KovObjectID" && aName != "KovVersion") aValue = 0;
    }
    void handleLong(const String&, long& aValue) override { aValue = 0; }
    // A String constructs itself empty; only a factory that gave it text
    // costs a new buffer.
    void handleString(const String&, String& aValue, int) override {
        if (aValue[0] != '\0') aValue = "";
    }
    void handleInt(const String&, int& aValue) override { aValue = 0; }
    void handleUInt(const String&, unsigned int& aValue) override { aValue = 0; }
    void handleBool(const String&, bool& aValue) override { aValue = false; }
    void handleFloat(const String&, float& aValue) override { aValue = 0; }
    void handleDouble(const String&, double& aValue) override { aValue = 0; }
    // Timestamps and blobs construct themselves; InitAssocHandler leaves
    // them alone and marks the association members.
};

}  // namespace Kov

#endif
