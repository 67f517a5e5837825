// InstanceLinks.cpp: the link operations of Instance: setting a one-member,
// adding to and removing from a many-member, and removing an object with
// what its consistency rules say about its partners.  Both ends of a link
// are kept in step in memory and the change is queued with the model
// through the class's home.
//
// Every operation holds the objects it works on in registered pointers: a
// fetch from the store may collect garbage on the way.
#include <db/Instance.h>

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Pointer.h>

#include <deque>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/objects/Links.h"
#include "core/engine/objects/MemberState.h"
#include "core/engine/objects/ObjectHome.h"

namespace Kov {

namespace {

// A partner whose own end is a one-member can belong to one object only:
// the object that held it so far lets go in memory, so that no two objects
// both believe they hold it, and the old link is queued for removal.  A
// store that keeps a one-to-many link in the partner's record would replace
// it with the new link anyway, but the removal is what an undo of the
// transaction turns back into the old link, what keeps the store right
// when the new link is taken back again in the same transaction, and what
// tells the store the link this program read: the store checks the removal
// against both ends as it holds them, so it is queued whatever the previous
// holder's end says in memory (a cached end that says otherwise makes the
// store refuse the commit rather than leave the partner with two holders).
// A removed previous holder is stored no more, nor is a link to it.
void takeFromPreviousHolder(Instance* aNewHolder, const Link& aLink, Instance* aPartner) {
    MemberRef partnerEnd =
        findMember(aPartner, aLink.member.association, aLink.partnerRole);
    if (partnerEnd.one == nullptr) return;
    aPartner->get(*partnerEnd.one);
    Pointer<Instance> previous(partnerEnd.one->getInstance());
    if (previous == nullptr || previous == aNewHolder || previous->isRemoved()) return;
    MemberRef previousEnd = findMember(previous, aLink.member.association, aLink.member.role);
    ObjectHome* home = aNewHolder->getClass()->getHome();
    if (previousEnd.one != nullptr) {
        if (stateOf(previous, *previousEnd.one) == MemberState::Stale) {
            previous->get(*previousEnd.one);
        }
        if (holdsPartner(*previousEnd.one, aPartner)) {
            previousEnd.one->setInstance(nullptr);
            markFetched(previous, *previousEnd.one);
        }
        home->unlink(previous, aLink.member.role, aPartner, aLink.partnerRole, aLink.association);
    } else if (previousEnd.many != nullptr) {
        if (keepsPartners(*previousEnd.many)) previousEnd.many->remove(aPartner);
        home->unlink(aPartner, aLink.partnerRole, previous, aLink.member.role, aLink.association);
    }
}

// Adds aPartner to, or removes it from, aHolder's many-member, keeps the
// partner's end in step and queues the link.  The partner comes first in
// the queued link: in a one-to-many association it holds the one-member,
// in whose record the store keeps the link.
void changeManyMember(Instance* aHolder, ManyAssociatedInstances& aMember, Instance* aPartner,
                      bool anAdding, const char* aContext) {
    Pointer<Instance> self(aHolder);
    Pointer<Instance> partner(aPartner);
    Link link;
    if (!resolveLink(aHolder, &aMember, aContext, link)) return;
    if (!requireObjectID(aHolder, aContext) || !acceptPartner(link, aPartner, aContext)) return;
    if (anAdding &&
        (!requireNotRemoved(aHolder, aContext) || !requireNotRemoved(aPartner, aContext))) {
        return;
    }
    ObjectHome* home = aHolder->getClass()->getHome();
    if (anAdding) {
        if (keepsPartners(aMember)) aMember.add(aPartner);
        takeFromPreviousHolder(aHolder, link, aPartner);
    } else if (keepsPartners(aMember)) {
        aMember.remove(aPartner);
    }
    changeLinkEnd(aPartner, link.member.association, link.partnerRole, aHolder, anAdding);
    if (anAdding) {
        home->link(aPartner, link.partnerRole, aHolder, link.member.role, link.association);
    } else {
        home->unlink(aPartner, link.partnerRole, aHolder, link.member.role, link.association);
    }
}

}  // namespace

void Instance::set(OneAssociatedInstance& aMember, Instance* aPartner) {
    Pointer<Instance> self(this);
    Pointer<Instance> partner(aPartner);
    Link link;
    if (!resolveLink(this, &aMember, "Instance::set", link)) return;
    if (!requireObjectID(this, "Instance::set")) return;
    if (aPartner != nullptr &&
        (!acceptPartner(link, aPartner, "Instance::set") ||
         !requireNotRemoved(this, "Instance::set") ||
         !requireNotRemoved(aPartner, "Instance::set"))) {
        return;
    }
    get(aMember);
    Pointer<Instance> old(aMember.getInstance());
    // Setting what the member holds already changes nothing.
    if (old == aPartner) return;
    // A removed partner is stored no more, nor is a link to it (a refresh
    // found it gone; a removal by this program unlinks it first).
    if (old != nullptr && old->isRemoved()) old = nullptr;
    aMember.setInstance(aPartner);
    markFetched(this, aMember);
    if (old == nullptr && aPartner == nullptr) return;
    const String& association = link.member.association;
    if (old != nullptr) changeLinkEnd(old, association, link.partnerRole, this, false);
    ObjectHome* home = myClass->getHome();
    if (aPartner != nullptr) {
        // The old link is queued for removal before the new one is added:
        // a store keeping the link in this object's record would overwrite
        // it anyway, but undoing the transaction must bring it back.
        if (old != nullptr) {
            home->unlink(this, link.member.role, old, link.partnerRole, link.association);
        }
        takeFromPreviousHolder(this, link, aPartner);
        changeLinkEnd(aPartner, association, link.partnerRole, this, true);
        home->link(this, link.member.role, aPartner, link.partnerRole, link.association);
    } else {
        home->unlink(this, link.member.role, old, link.partnerRole, link.association);
    }
}

void Instance::add(ManyAssociatedInstances& aMember, Instance* aPartner) {
    changeManyMember(this, aMember, aPartner, true, "Instance::add");
}

void Instance::remove(ManyAssociatedInstances& aMember, Instance* aPartner) {
    changeManyMember(this, aMember, aPartner, false, "Instance::remove");
}

void Instance::remove() {
    if (myRemoved) return;
    Pointer<Instance> self(this);
    // Every member is checked before anything changes, so that a bad
    // declaration leaves the object as it was.
    std::vector<Link> links;
    for (const MemberRef& member : listMembers(this)) {
        Link link;
        if (!resolveLink(this, member, "Instance::remove", link)) return;
        links.push_back(link);
    }
    myRemoved = true;
    for (const Link& link : links) {
        if (link.member.one != nullptr) {
            // A one-member always unlinks, whatever the rule.
            get(*link.member.one);
            Instance* partner = link.member.one->getInstance();
            if (partner != nullptr && !partner->isRemoved()) set(*link.member.one, nullptr);
            continue;
        }
        Association::ConsistencyRule rule = link.association->getConsistencyRule();
        Association::Plurality partners = link.association->getPluralityFor(link.partnerRole);
        // A restricting association whose partners hold one partner each is
        // left alone: the store refuses the removal while its links remain.
        if (rule != Association::Cascading && partners != Association::Many) continue;
        ManyAssociatedInstances& member = *link.member.many;
        get(member, true);
        // The partners are copied first: unlinking changes the member.
        std::deque<Pointer<Instance>> linked;
        member.reset();
        while (member.next()) linked.emplace_back(member.value());
        for (Pointer<Instance>& partner : linked) {
            if (partner->isRemoved()) {
                member.remove(partner);
                continue;
            }
            remove(member, partner);
            if (rule == Association::Cascading && partners == Association::One) partner->remove();
        }
    }
    myClass->getHome()->remove(this);
}

}  // namespace Kov
