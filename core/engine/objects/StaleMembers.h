// StaleMembers.h: the association members a model counts as stale, kept
// beside the objects instead of in them.
//
// A member is stale when what it holds may no longer be what the store
// links: a read of its object, or of a partner, showed a link of it may
// have moved.  It keeps what it holds (an iteration over it stays valid,
// the objects it holds stay reachable) and asks the store when it is next
// asked for (MemberState.h).  The application's members carry only their
// fetched flag; this table, one per model (its cache owns it), says which
// of them are stale.  Few are at any time: a member leaves the table when
// it is fetched again, and an object's entries go when the cache deletes
// the object.
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_STALE_MEMBERS_H
#define KOV_CORE_ENGINE_STALE_MEMBERS_H

#include <unordered_map>
#include <vector>

namespace Kov {

class Instance;

class StaleMembers {
public:
    // Members are named by their address inside their object.
    void mark(const Instance* anOwner, const void* aMember);
    void unmark(const Instance* anOwner, const void* aMember);
    bool contains(const Instance* anOwner, const void* aMember) const {
        if (myMembers.empty()) return false;
        auto found = myMembers.find(anOwner);
        if (found == myMembers.end()) return false;
        for (const void* member : found->second) {
            if (member == aMember) return true;
        }
        return false;
    }
    // The object is deleted: its members go with it.
    void forget(const Instance* anOwner) {
        if (!myMembers.empty()) myMembers.erase(anOwner);
    }
    void clear() { myMembers.clear(); }
    bool empty() const { return myMembers.empty(); }

private:
    // An object has few members, and few of them are stale at once.
    std::unordered_map<const Instance*, std::vector<const void*>> myMembers;
};

}  // namespace Kov

#endif
