// Writes objects out through their handle(): a handler that formats every
// attribute and fetches every association member to list its partners.
#include "StoreDump.h"

#include "Text.h"

#include <algorithm>
#include <vector>

namespace {

// Formats one object's members into myLine as its handle() visits them, in the order handle()
// calls them. Association members are first loaded through myInstance, so partners are listed even
// when not yet in memory.
class DumpHandler : public Handler {
public:
    explicit DumpHandler(Instance* anInstance) : myInstance(anInstance) {}

    // Built up as " name=value" pairs, each with a leading space, so dumpObject can append it
    // straight after the class name once handle() returns.
    std::string myLine;

    void handleULong(const String& aName, unsigned long& aValue) override {
        field(aName, std::to_string(aValue));
    }
    void handleLong(const String& aName, long& aValue) override {
        field(aName, std::to_string(aValue));
    }
    void handleString(const String& aName, String& aValue, int) override {
        field(aName, "\"" + std::string(static_cast<const char*>(aValue)) + "\"");
    }
    void handleInt(const String& aName, int& aValue) override {
        field(aName, std::to_string(aValue));
    }
    void handleUInt(const String& aName, unsigned int& aValue) override {
        field(aName, std::to_string(aValue));
    }
    void handleBool(const String& aName, bool& aValue) override {
        field(aName, aValue ? "true" : "false");
    }
    void handleFloat(const String& aName, float& aValue) override {
        // %.9g gives enough digits for any float to read back unchanged, e.g. 0.1f prints as
        // 0.100000001.
        field(aName, printed("%.9g", static_cast<double>(aValue)));
    }
    void handleDouble(const String& aName, double& aValue) override {
        // %.17g does the same for double: 0.1 prints as 0.10000000000000001.
        field(aName, printed("%.17g", aValue));
    }
    void handleTimestamp(const String& aName, Timestamp& aValue) override {
        field(aName, static_cast<const char*>(aValue.asString("%Y-%m-%d %H:%M:%S")));
    }
    void handleBlob(const String& aName, Blob& aValue) override {
        std::string hex;
        const unsigned char* bytes = static_cast<const unsigned char*>(aValue.getData());
        // Two lowercase hex digits per byte, so bytes 0x0a, 0xff give x0aff; an empty blob is
        // written as (empty) rather than a bare x.
        for (int i = 0; i < aValue.size(); ++i)
            hex += printed("%02x", static_cast<unsigned>(bytes[i]));
        field(aName, aValue.isEmpty() ? "(empty)" : "x" + hex);
    }
    void handleOneAssociated(const String&, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule) override {
        myInstance->get(*aMember);
        Instance* partner = aMember->getInstance();
        // With no partner the value is "-", otherwise "#" and the partner's object id, e.g. #12.
        field(aRole, partner == nullptr ? "-" : "#" + std::to_string(partner->getObjectID()));
    }
    void handleManyAssociated(const String&, const String& aRole,
                              ManyAssociatedInstances* aMember) override {
        myInstance->get(*aMember);
        std::vector<unsigned long> ids;
        aMember->reset();
        while (aMember->next()) ids.push_back(aMember->value()->getObjectID());
        // Sorting makes the list independent of the member's own order: partners 7 and 3 give
        // [#3,#7], and no partners give [].
        std::sort(ids.begin(), ids.end());
        std::string list;
        for (unsigned long id : ids) list += (list.empty() ? "#" : ",#") + std::to_string(id);
        field(aRole, "[" + list + "]");
    }

private:
    void field(const String& aName, const std::string& aValue) {
        myLine += " ";
        myLine += static_cast<const char*>(aName);
        myLine += "=";
        myLine += aValue;
    }

    // The object being dumped, not owned here; used only to load association members.
    Instance* myInstance;
};

}  // namespace

std::string dumpObject(Instance* anInstance) {
    DumpHandler dump(anInstance);
    anInstance->handle(&dump);
    return std::string(static_cast<const char*>(anInstance->getClass()->getName())) + dump.myLine;
}

StoreDump dumpStore(Model& aModel) {
    StoreDump lines;
    // The classes come in hash-table order, so the result is a map keyed by object id, which
    // yields the lines in ascending id order whatever order classes and selections give.
    ValPtrHashtableIterator<String, Class> entry(aModel.getClasses());
    while (entry.next()) {
        Class* root = entry.value();
        if (root->getSuperClass() != nullptr) continue;  // selected with its root
        Selection all(root);
        while (all.next()) {
            Instance* object = all.value();
            lines[object->getObjectID()] = dumpObject(object);
        }
    }
    return lines;
}
