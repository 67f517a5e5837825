// InspectHandler.h: prints every attribute of an object, for debugging.
//
// Each attribute becomes one line on standard output: the name, ":", the
// value and one blank; the stream is flushed after each line.  Association
// members print nothing and are never fetched.  Timestamps use the format
// "%A, %d %B %Y %H:%M:%S"; a blob prints "size: " n " data: " and its bytes.
//
// Thread-safety: writes to the process's standard output without a lock.
#ifndef KOV_DB_INSPECT_HANDLER_H
#define KOV_DB_INSPECT_HANDLER_H

#include <db/Export.h>
#include <db/Handler.h>

namespace Kov {

class KOV_API InspectHandler : public Handler {
public:
    InspectHandler() = default;
    InspectHandler(const InspectHandler&) = default;
    InspectHandler& operator=(const InspectHandler&) = default;
    ~InspectHandler() override;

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
