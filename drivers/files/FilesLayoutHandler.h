// FilesLayoutHandler.h: learns a class's record layout from one object.
//
// Run over an object's handle(), it records every attribute (name, kind,
// maximum length) and every association end (association, role, one or
// many) in the order reported; the values are not looked at.
//
// Thread-safety: one handler per call.
#ifndef KOV_DRIVERS_FILES_FILES_LAYOUT_HANDLER_H
#define KOV_DRIVERS_FILES_FILES_LAYOUT_HANDLER_H

#include <db/TypedHandler.h>
#include <drivers/files/FilesKinds.h>
#include <drivers/files/FilesRecord.h>

namespace Kov {

class Class;

class FilesLayoutHandler : public TypedHandler<FilesLayoutHandler> {
public:
    const FLayout& layout() const { return myLayout; }

private:
    friend class TypedHandler<FilesLayoutHandler>;

    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        myLayout.addField(static_cast<const char*>(aName), kindOf(aValue));
    }
    void onString(const String& aName, String&, int aMaxLength) {
        myLayout.addField(static_cast<const char*>(aName), FKind::String, aMaxLength);
    }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule) {
        myLayout.addEnd(static_cast<const char*>(anAssociation), static_cast<const char*>(aRole),
                        true);
    }
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances*) {
        myLayout.addEnd(static_cast<const char*>(anAssociation), static_cast<const char*>(aRole),
                        false);
    }

    FLayout myLayout;
};

// The layout of a class, from a dummy object of it.
FLayout layoutOf(Class* aClass);

}  // namespace Kov

#endif
