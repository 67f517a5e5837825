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
#include <db/TypedHandler.h>

namespace Kov {

class KOV_API InspectHandler : public TypedHandler<InspectHandler> {
public:
    InspectHandler() = default;
    InspectHandler(const InspectHandler&) = default;
    InspectHandler& operator=(const InspectHandler&) = default;
    ~InspectHandler() override;

private:
    friend class TypedHandler<InspectHandler>;

    // Numbers print as the standard output stream prints them.
    template <class T>
    void onAttribute(const String& aName, T& aValue);
    void onAttribute(const String& aName, String& aValue);
    void onAttribute(const String& aName, bool& aValue);
    void onAttribute(const String& aName, Timestamp& aValue);
    void onAttribute(const String& aName, Blob& aValue);
};

}  // namespace Kov

#endif
