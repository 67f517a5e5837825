// FilesLayoutHandler.h: learns a class's record layout from one object.
//
// Run over an object's handle(), it records every attribute (name, kind,
// maximum length) and every association end (association, role, one or
// many) in the order reported; the values are not looked at.
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_LAYOUT_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_LAYOUT_HANDLER_H

#include <db/Handler.h>
#include <drivers/files/FilesRecord.h>

namespace Kov {

class Class;

class FilesLayoutHandler : public Handler {
public:
    void handleULong(const String& aName, unsigned long&) override;
    void handleLong(const String& aName, long&) override;
    void handleString(const String& aName, String&, int aMaxLength) override;
    void handleInt(const String& aName, int&) override;
    void handleUInt(const String& aName, unsigned int&) override;
    void handleBool(const String& aName, bool&) override;
    void handleFloat(const String& aName, float&) override;
    void handleDouble(const String& aName, double&) override;
    void handleTimestamp(const String& aName, Timestamp&) override;
    void handleBlob(const String& aName, Blob&) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance*, Association::ConsistencyRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances*) override;

    const FLayout& layout() const { return myLayout; }

private:
    FLayout myLayout;
};

// The layout of a class, from a dummy object of it.
FLayout layoutOf(Class* aClass);

}  // namespace Kov

#endif
