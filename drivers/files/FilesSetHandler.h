// FilesSetHandler.h: copies an object's attribute values into the values
// of its record.
//
// Run over the object's handle(), it fills a list of values in layout
// order (each value as its attribute is reported, over what the list held:
// a walk that completes has put every field, one that fails is dropped); the
// caller puts it into the record only when the whole walk succeeded, so a
// refused value leaves the record as it was.  The list is the caller's, so
// that one list serves every object a commit stores; a text kept whole is
// borrowed from the object's String, so the list is valid only while the
// object is unchanged (the record copies what it keeps).  The store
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

#include <db/TypedHandler.h>
#include <drivers/files/FilesKinds.h>
#include <drivers/files/FilesRecordHandler.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace Kov {

class FilesSetHandler : public TypedHandler<FilesSetHandler, FilesRecordHandler> {
public:
    // aValues gets the layout's number of values; it must outlive the
    // handler.
    FilesSetHandler(const FLayout& aLayout, const char* aClassName,
                    std::vector<FValue>& aValues);

    // The values read, in layout order; complete only when complete().
    const std::vector<FValue>& values() const { return myValues; }
    uint32_t id() const { return myID; }

private:
    friend class TypedHandler<FilesSetHandler, FilesRecordHandler>;

    // An int, unsigned int, float or double, as the store keeps it
    // (FilesKinds.h); the wider and the odd types have their own.
    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        const int index = nextField(aName, kindOf(aValue));
        if (index >= 0) put(index, static_cast<typename FStoredAs<T>::type>(aValue));
    }
    void onAttribute(const String& aName, unsigned long& aValue);
    void onAttribute(const String& aName, long& aValue);
    void onAttribute(const String& aName, String& aValue);
    void onAttribute(const String& aName, bool& aValue);
    void onAttribute(const String& aName, Timestamp& aValue);
    void onAttribute(const String& aName, Blob& aValue);
    // Association ends are only checked against the layout.
    void onMember(const String& anAssociation, const String& aRole) {
        nextEnd(anAssociation, aRole);
    }

    bool fitsInt32(const String& aName, long aValue);
    // The value of the field at anIndex, the next one in layout order.
    template <class T>
    void put(int anIndex, T&& aValue) {
        myValues[static_cast<size_t>(anIndex)] = std::forward<T>(aValue);
    }

    std::vector<FValue>& myValues;
    uint32_t myID;
};

}  // namespace Kov

#endif
