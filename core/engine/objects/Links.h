// Links.h: finding an object's association members and what they link.
//
// An object does not know its own members, but its handle() reports each of
// them with the association's name and its role.  These helpers run a small
// handler over an object to find a member, by its address (the member that
// the application passed to a link operation) or by association and role
// (the member at the partner's end), and check that the model can serve a
// link through it.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_LINKS_H
#define KOV_CORE_ENGINE_LINKS_H

#include <db/String.h>

#include <vector>

namespace Kov {

class Association;
class Class;
class Instance;
class ManyAssociatedInstances;
class OneAssociatedInstance;

// One association member as the object reports it; exactly one of the two
// member pointers is set.
struct MemberRef {
    String association;
    String role;
    OneAssociatedInstance* one = nullptr;
    ManyAssociatedInstances* many = nullptr;

    bool isFound() const { return one != nullptr || many != nullptr; }
};

// Every member the object reports, in the order it reports them.
std::vector<MemberRef> listMembers(Instance* anObject);
// The member at that address; not found when the object reports none there.
MemberRef findMember(Instance* anObject, const void* aMember);
// The member of that association reported under that role.
MemberRef findMember(Instance* anObject, const String& anAssociation, const String& aRole);

// A member together with the association it serves.
struct Link {
    MemberRef member;
    Association* association = nullptr;
    // The role of the members at the far end, and the class their objects
    // belong to.
    String partnerRole;
    Class* partnerClass = nullptr;
};

// Resolves the member at aMember of anOwner.  False, after the ERROR
// LINKERR in aContext, when the object does not report such a member, its
// association is unknown to the model, lacks the role, or has only one end.
bool resolveLink(Instance* anOwner, const void* aMember, const char* aContext, Link& aLink);
// Resolves a reported member the same way.
bool resolveLink(Instance* anOwner, const MemberRef& aMember, const char* aContext, Link& aLink);
// False, after LINKERR, when aPartner is null or no object of the link's
// partner class, or has no object id (requireObjectID).
bool acceptPartner(const Link& aLink, Instance* aPartner, const char* aContext);
// False, after LINKERR, when anObject has no object id: it was never
// added, or its insert was rolled back.  A link queued with it would name
// the id 0 in the store.
bool requireObjectID(Instance* anObject, const char* aContext);
// False, after LINKERR, when anObject is removed: by this program, or by
// another one, as a refresh found.  The store holds no link to a removed
// object and takes none.
bool requireNotRemoved(Instance* anObject, const char* aContext);

// Whether a one-member holds aPartner: the object when the member is
// fetched, its object id otherwise.
bool holdsPartner(OneAssociatedInstance& aMember, Instance* aPartner);
// Whether a many-member holds partners that a link made or taken back in
// memory must keep in step: a fetched one, stale or not (a stale one keeps
// its partners until it is next asked for, MemberState.h).
bool keepsPartners(const ManyAssociatedInstances& aMember);
// The far end of a link: anObject's member of the association reported
// under aRole gains or loses aPartner.  A one-member that holds another
// partner is left alone on removal; a stale one, which may hold it in the
// store, lets go (should the store say otherwise, it refuses the commit,
// whose rollback reads the object again); a many-member that keeps no
// partners is left for the store to fill when it is next asked.
void changeLinkEnd(Instance* anObject, const String& anAssociation, const String& aRole,
                   Instance* aPartner, bool anAdd);

}  // namespace Kov

#endif
