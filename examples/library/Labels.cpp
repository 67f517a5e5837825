// Names objects for the account from the attributes their handle() reports.
#include "Labels.h"

#include <db/Class.h>

namespace {

// Picks up the text of the attribute named "Title" or "Name".
class NameHandler : public Handler {
public:
    // Stays empty when handle() reports no "Title" or "Name" string.
    std::string myName;

    // If a class reported both, whichever handle() passes last would win.
    void handleString(const String& aName, String& aValue, int) override {
        if (aName == "Title" || aName == "Name") myName = static_cast<const char*>(aValue);
    }
    // The remaining callbacks leave values untouched; the association callbacks ignore the
    // partners, so no partner is fetched.
    void handleULong(const String&, unsigned long&) override {}
    void handleLong(const String&, long&) override {}
    void handleInt(const String&, int&) override {}
    void handleUInt(const String&, unsigned int&) override {}
    void handleBool(const String&, bool&) override {}
    void handleFloat(const String&, float&) override {}
    void handleDouble(const String&, double&) override {}
    void handleTimestamp(const String&, Timestamp&) override {}
    void handleBlob(const String&, Blob&) override {}
    void handleOneAssociated(const String&, const String&, OneAssociatedInstance*,
                             Association::ConsistencyRule) override {}
    void handleManyAssociated(const String&, const String&,
                              ManyAssociatedInstances*) override {}
};

}  // namespace

std::string nameOf(Instance* anInstance) {
    // Null gives the same empty result as an object with no name.
    if (anInstance == nullptr) return "";
    NameHandler names;
    anInstance->handle(&names);
    return names.myName;
}

// E.g. a book gives Book "The Hobbit", and a loan, which has no name, gives Loan #17.
std::string label(Instance* anInstance) {
    if (anInstance == nullptr) return "(none)";
    std::string text = static_cast<const char*>(anInstance->getClass()->getName());
    const std::string name = nameOf(anInstance);
    if (!name.empty()) return text + " \"" + name + "\"";
    // Falls back to the object id when nameOf is empty.
    return text + " #" + std::to_string(anInstance->getObjectID());
}
