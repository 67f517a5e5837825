// Gives a new object's attributes defined values through its handle(), the
// way every handler reaches an object's fields without knowing its class.
#include "NewObject.h"

namespace {

class BlankHandler : public Handler {
public:
    void handleULong(const String& aName, unsigned long& aValue) override {
        // The id and the version are the engine's: newInstance set them.
        if (aName != "KovObjectID" && aName != "KovVersion") aValue = 0;
    }
    void handleLong(const String&, long& aValue) override { aValue = 0; }
    void handleString(const String&, String& aValue, int) override { aValue = ""; }
    void handleInt(const String&, int& aValue) override { aValue = 0; }
    void handleUInt(const String&, unsigned int& aValue) override { aValue = 0; }
    void handleBool(const String&, bool& aValue) override { aValue = false; }
    void handleFloat(const String&, float& aValue) override { aValue = 0; }
    void handleDouble(const String&, double& aValue) override { aValue = 0; }
    void handleTimestamp(const String&, Timestamp&) override {}
    void handleBlob(const String&, Blob& aValue) override { aValue.setEmpty(); }
    void handleOneAssociated(const String&, const String&, OneAssociatedInstance*,
                             Association::ConsistencyRule) override {}
    void handleManyAssociated(const String&, const String&,
                              ManyAssociatedInstances*) override {}
};

}  // namespace

void blankAttributes(Instance* anInstance) {
    BlankHandler blank;
    anInstance->handle(&blank);
}
