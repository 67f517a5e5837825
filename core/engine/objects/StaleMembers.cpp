// StaleMembers.cpp: marking members stale and taking the mark back.
#include "core/engine/objects/StaleMembers.h"

#include <algorithm>

namespace Kov {

void StaleMembers::mark(const Instance* anOwner, const void* aMember) {
    // operator[] adds an empty list for an owner seen first; the find below keeps each member at
    // most once.
    std::vector<const void*>& members = myMembers[anOwner];
    if (std::find(members.begin(), members.end(), aMember) == members.end()) {
        members.push_back(aMember);
    }
}

void StaleMembers::unmark(const Instance* anOwner, const void* aMember) {
    if (myMembers.empty()) return;
    auto found = myMembers.find(anOwner);
    if (found == myMembers.end()) return;
    std::vector<const void*>& members = found->second;
    members.erase(std::remove(members.begin(), members.end(), aMember), members.end());
    // An owner with no stale member left is dropped, so empty() turns true again and the early
    // returns in contains, unmark and forget apply.
    if (members.empty()) myMembers.erase(found);
}

}  // namespace Kov
