// InitAssocHandler.h: marks every association member of an object fetched.
//
// Applied to objects that do not come from the store (new objects, objects
// re-created by an undo), so that asking them for their partners never
// queries the store.  Only sets the flags: partners already held stay.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DB_INIT_ASSOC_HANDLER_H
#define KOV_DB_INIT_ASSOC_HANDLER_H

#include <db/Export.h>
#include <db/Handler.h>

namespace Kov {

class KOV_API InitAssocHandler : public Handler {
public:
    InitAssocHandler() = default;
    InitAssocHandler(const InitAssocHandler&) = default;
    InitAssocHandler& operator=(const InitAssocHandler&) = default;
    ~InitAssocHandler() override;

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
};

}  // namespace Kov

#endif
