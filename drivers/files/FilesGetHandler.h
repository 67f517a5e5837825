// FilesGetHandler.h: copies a record into an object.
//
// Run over the object's handle(), it gives every attribute its stored
// value (KovObjectID and KovVersion included) and every one-association
// member the object id of its stored partner; many-association members are
// left alone, they fetch their partners later through a selection.
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_GET_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_GET_HANDLER_H

#include <drivers/files/FilesRecordHandler.h>

namespace Kov {

class FilesGetHandler : public FilesRecordHandler {
public:
    FilesGetHandler(const FObject& aRecord, const FLayout& aLayout, const char* aClassName)
        : FilesRecordHandler(aLayout, aClassName), myRecord(aRecord) {}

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

private:
    const FObject& myRecord;
};

}  // namespace Kov

#endif
