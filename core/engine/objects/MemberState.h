// MemberState.h: the one state of an association member, as the engine
// reads and sets it.
//
// A member is in exactly one of three states:
//   Unfetched  it holds nothing the engine relies on; a one-member may know
//              its stored partner's object id, which a driver gave it, and
//              loads that partner when it is asked for; a many-member asks
//              the store for its partners.
//   Fetched    it holds what the store linked when it was read, with the
//              changes the program made since.
//   Stale      what it holds may no longer be what the store links (a read
//              showed a link of it may have moved).  It keeps what it holds
//              until it is asked for, and then asks the store: a one-member
//              for the object whose end names its owner, a many-member for
//              its partners, dropping those the store no longer links.
//
// The fetched flag is the member's own (db/AssociationMembers.h); whether
// it is stale is the model's (StaleMembers.h), so that the application's
// objects carry nothing for it.  A stale member keeps its fetched flag as
// it was: everything that walks a fetched member (the collector, an
// application's iterator, the engine keeping both ends of a link in step)
// goes on treating it as holding its partners.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_MEMBER_STATE_H
#define KOV_CORE_ENGINE_MEMBER_STATE_H

namespace Kov {

class Instance;
class ManyAssociatedInstances;
class OneAssociatedInstance;

enum class MemberState { Unfetched, Fetched, Stale };

// anOwner is the object whose member it is.
MemberState stateOf(const Instance* anOwner, const OneAssociatedInstance& aMember);
MemberState stateOf(const Instance* anOwner, const ManyAssociatedInstances& aMember);

// Stale: the member keeps what it holds.  An unfetched many-member holds
// nothing and stays unfetched.
void markStale(const Instance* anOwner, OneAssociatedInstance& aMember);
void markStale(const Instance* anOwner, ManyAssociatedInstances& aMember);
// Fetched: it holds what it holds now as the stored links.
void markFetched(const Instance* anOwner, OneAssociatedInstance& aMember);
void markFetched(const Instance* anOwner, ManyAssociatedInstances& aMember);
// Unfetched, knowing only the stored partner's object id (0: none).
void markUnfetched(const Instance* anOwner, OneAssociatedInstance& aMember,
                   unsigned long aStoredID);

// Whether a fetched one-member holds an object that has left its object id
// since (a new object whose insert was rolled back): it stands for nothing
// stored, and the member loads the partner its id names when it is asked
// for.
bool holdsDetachedPartner(OneAssociatedInstance& aMember);

}  // namespace Kov

#endif
