// MsxsRestrictedHandler.h: the condition under which stored links forbid
// removing an object.
//
// For every many-link member of the object whose partners hold it through
// a one-link column of a Restricted association, the condition gains
// "kovobjectid IN (SELECT <partner role>_<association> FROM D) OR " for
// every concrete class D of the partner's class: true while any partner
// row still holds this object's id.  getCondition gives the condition
// without its last " OR "; isRestricted tells whether there is one.
// Every other report adds nothing.
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_RESTRICTED_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_RESTRICTED_HANDLER_H

#include <db/TypedHandler.h>
#include <db/String.h>

namespace Kov {

class Model;

class MsxsRestrictedHandler : public MemberOnlyHandler<MsxsRestrictedHandler> {
public:
    // aModel: the model of the object's class (not owned).
    explicit MsxsRestrictedHandler(Model* aModel);
    ~MsxsRestrictedHandler() override;

    String getCondition() const;
    bool isRestricted() const { return myRestricted; }

private:
    friend class TypedHandler<MsxsRestrictedHandler>;

    // One IN test per partner table of a restricting link.
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances* aMember);

    String myCondition;
    bool myRestricted;
    Model* myModel;
};

}  // namespace Kov

#endif
