// StoredLinks.h: an object read again from the store takes the links the
// store holds, and so do the partners at the other ends of the links that
// changed.
//
// A driver that reads a stored object into a cached one (a refresh, or a
// selection that meets the object in the cache) gives each one-member the
// object id of its stored partner and leaves the many-members alone: a
// fetched one-member would go on holding the partner it held, and a
// fetched many-member the partners it held, whatever another program linked
// since.  takeStoredLinks brings the members in step with the store:
//
//  1. A fetched one-member holding another partner than the store names
//     lets go of it: it is left unfetched with the stored partner's id and
//     loads that partner when it is next asked for.
//  2. A fetched many-member is made stale: it keeps its partners until it
//     is next asked for, and then asks the store which partners it links
//     (InstanceFetch.h), without reading over the values of those it held.
//  3. Where a one-member's partner changed, the partner it held and the
//     one the store names are looked at too, if cached: a one-member at
//     their end that still names the object (or does not name it yet) is
//     read again from the store, with the same steps for that object; a
//     fetched many-member there is made stale.  So no cached object goes on
//     claiming a link the store no longer holds, and a link the engine then
//     takes from the partner's former holder is the stored one.
//
// An object that takes part in the running transaction is left alone: its
// members hold what the transaction changed, which the store only gets at
// the commit.  Each object is read again at most once per call.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_STORED_LINKS_H
#define KOV_CORE_ENGINE_STORED_LINKS_H

namespace Kov {

class Association;
class Instance;
class String;

// anObject was just read from the store: its members, and the members of
// the partners at the other ends of links that changed, take the store's
// links.
void takeStoredLinks(Instance* anObject);

// The store no longer links (aLinked false) or now links anObject with
// aPartner, whose end of anAssociation is aPartnerRole: aPartner's end
// follows (step 3 above).
void takeStoredLink(Instance* anObject, Instance* aPartner, const Association& anAssociation,
                    const String& aPartnerRole, bool aLinked);

}  // namespace Kov

#endif
