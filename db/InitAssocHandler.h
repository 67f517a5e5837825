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
#include <db/TypedHandler.h>

namespace Kov {

class KOV_API InitAssocHandler : public MemberOnlyHandler<InitAssocHandler> {
public:
    InitAssocHandler() = default;
    InitAssocHandler(const InitAssocHandler&) = default;
    InitAssocHandler& operator=(const InitAssocHandler&) = default;
    ~InitAssocHandler() override;

private:
    friend class TypedHandler<InitAssocHandler>;

    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule aRule);
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember);
};

}  // namespace Kov

#endif
