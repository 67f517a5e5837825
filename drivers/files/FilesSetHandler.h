// FilesSetHandler.h: copies an object's attribute values into the values
// of its record.
//
// Run over the object's handle(), it fills a fresh list of values in layout
// order (each value as its attribute is reported: nothing is filled in
// ahead); the caller puts it into the record only when the whole walk
// succeeded, so a refused value leaves the record as it was.  The store
// keeps every integer in 32 bits: an unsigned long above 4294967295, or a
// long (or a Timestamp's day or second count) outside -2147483648 to
// 2147483647, is refused with a message rather than cut.  Association ends
// are only checked against the layout: their id lists change through the
// driver's link operations alone.  The value of KovObjectID becomes the
// record's id.
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_SET_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_SET_HANDLER_H

#include <drivers/files/FilesRecordHandler.h>

#include <vector>

namespace Kov {

class FilesSetHandler : public FilesRecordHandler {
public:
    FilesSetHandler(const FLayout& aLayout, const char* aClassName);

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

    // The values read, in layout order; complete only when complete().
    std::vector<FValue>& values() { return myValues; }
    uint32_t id() const { return myID; }

private:
    bool fitsInt32(const String& aName, long aValue);
    // The value of the field at anIndex, the next one in layout order.
    template <class T>
    void put(int anIndex, T&& aValue);

    std::vector<FValue> myValues;
    uint32_t myID;
};

}  // namespace Kov

#endif
