// FilesGetHandler.h: copies a record into an object.
//
// Run over the object's handle(), it gives every attribute its stored
// value (KovObjectID and KovVersion included) and every one-association
// member the object id of its stored partner; many-association members are
// left alone, they fetch their partners later through a selection.  Asked
// to (noteUnchanged), it lists the fetched many-members that hold exactly
// the partners the record lists, as a set: a selection's cursor tells the
// engine so (db/DBDriverSelection.h).
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_GET_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_GET_HANDLER_H

#include <db/TypedHandler.h>
#include <drivers/files/FilesKinds.h>
#include <drivers/files/FilesRecordHandler.h>

#include <vector>

namespace Kov {

class FilesGetHandler : public TypedHandler<FilesGetHandler, FilesRecordHandler> {
public:
    FilesGetHandler(const FObject& aRecord, const FLayout& aLayout, const char* aClassName)
        : TypedHandler(aLayout, aClassName), myRecord(aRecord), myValues(aRecord) {}

    // From now on, the fetched many-members that hold the record's partners
    // are appended to aUnchanged.
    void noteUnchanged(std::vector<const ManyAssociatedInstances*>* aUnchanged) {
        myUnchanged = aUnchanged;
    }

private:
    friend class TypedHandler<FilesGetHandler, FilesRecordHandler>;

    // A number or flag, as the store keeps it (FilesKinds.h).
    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        const int index = nextField(aName, kindOf(aValue));
        if (index >= 0) aValue = myValues.fixedValue<typename FStoredAs<T>::type>(index);
    }
    void onAttribute(const String& aName, String& aValue);
    void onAttribute(const String& aName, Timestamp& aValue);
    void onAttribute(const String& aName, Blob& aValue);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule);
    // A many-end keeps its place; its partners come later through a
    // selection.
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember);

    const FObject& myRecord;
    // The values are asked for in layout order.
    FValueReader myValues;
    std::vector<const ManyAssociatedInstances*>* myUnchanged = nullptr;
};

}  // namespace Kov

#endif
