// StoredLinks.h: an object read from the store takes the links the store
// holds, and the cached partners whose ends the read showed to have moved
// are marked, never read.
//
// A driver that reads a stored object gives each one-member the object id
// of its stored partner and leaves the many-members alone: a fetched
// one-member would go on holding the partner it held, and a fetched
// many-member the partners it held, whatever another program linked since.
// takeStoredLinks brings the object's members in step (MemberState.h):
//
//  1. A fetched one-member holding another partner than the store names
//     (or a partner that left its object id) is left unfetched with the
//     stored partner's id, and loads that partner when it is asked for.  A
//     stale one-member knows its stored partner again: unfetched too.
//  2. A fetched many-member of an object read into is made stale where the
//     read shows it may hold other partners than the store links (the
//     driver's cursor tells; a refresh cannot, and counts every one).
//  3. Where a one-link moved (the partner before the read and the one the
//     store names differ), the cached objects at both ends are looked at:
//     an end that says otherwise than the store (the former partner's end
//     still naming the object, the stored partner's end not naming it) is
//     marked stale.  So is the end of the stored partner of an object made
//     anew that does not name it.  Nothing is read: a marked member asks
//     the store when it is next asked for.
//
// An end of an object that takes part in the running transaction is left
// alone: its members hold what the transaction changed, which the store
// only gets at the commit.  So is a removed object's.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_STORED_LINKS_H
#define KOV_CORE_ENGINE_STORED_LINKS_H

#include <db/Pointer.h>

#include <functional>
#include <vector>

namespace Kov {

class Association;
class Instance;
class ManyAssociatedInstances;
class OneAssociatedInstance;
class String;

// The partners an object's one-members named before the engine asked the
// store to read it again (a refresh, a rollback's repair): the read then
// tells also where an unfetched member's partner moved.
class LinksBeforeRead {
public:
    explicit LinksBeforeRead(Instance* anObject);

    struct Held {
        const OneAssociatedInstance* member;
        // The partner it held, when it was fetched; kept through the read.
        Pointer<Instance> partner;
        // The partner's object id (0: none).
        unsigned long id;
    };
    // The entry of aMember; null when the object reported no such member.
    const Held* find(const OneAssociatedInstance* aMember) const;

private:
    std::vector<Held> myHeld;
};

// What a read of an object was.
struct StoredRead {
    enum Kind {
        // The object was made from the store: no member of it held anything.
        MadeNew,
        // The stored values were read into the cached object.
        ReadInto
    };
    Kind kind = ReadInto;
    // For ReadInto: whether a fetched many-member may hold other partners
    // than the store links; empty: every one may.
    std::function<bool(const ManyAssociatedInstances&)> manyMayDiffer;
    // The partners of the one-members before the read, where the engine
    // took them.
    const LinksBeforeRead* before = nullptr;
    // The object whose member the read is filling (a lazy fetch): its end,
    // which the objects read name, is being filled and is not looked at.
    const Instance* filling = nullptr;
};

// anObject was just read from the store: its members take the store's
// links, and the ends of its partners that the read showed to have moved
// are marked stale (steps 1 to 3 above).
void takeStoredLinks(Instance* anObject, const StoredRead& aRead);

// The store no longer links (aLinked false), or links, anObject with
// aPartner, whose end of the association is aPartnerRole: that end is
// marked stale when it says otherwise (step 3).
void markPartnerEnd(Instance* anObject, Instance* aPartner, const String& anAssociation,
                    const String& aPartnerRole, bool aLinked);

// anObject is gone from the store: the ends of the partners its members
// hold, which still name it, are marked stale.
void markPartnersOfGone(Instance* anObject);

}  // namespace Kov

#endif
