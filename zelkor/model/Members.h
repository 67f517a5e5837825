// Members.h: the partners an association member of the tool's stored
// classes holds, as a plain vector.
//
// The tool walks stored members in their stored order while it may call
// into the engine (fetches, listeners); a copy of the partner pointers
// keeps such calls from disturbing the walk.  The caller fetches the member
// first (the stored classes' getters do).
//
// inCreationOrder() gives the partners by object id instead, which the
// store hands out in rising order: the order in which they were made.  A
// member's own order depends on how it was filled: Undo links a partner
// whose removal it takes back at the member's end, and a member read from
// a database store comes in whatever order the database gives.  What must
// come out the same in every session (the generated headers) walks members
// in creation order.
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_MODEL_MEMBERS_H
#define ZELKOR_MODEL_MEMBERS_H

#include <db/lib.h>

#include <algorithm>
#include <vector>

namespace zelkor {

template <class T>
std::vector<T*> elementsOf(const AssociatedList<T>& aMember) {
  std::vector<T*> elements;
  PtrListIterator<T> it(aMember);
  while (it.next()) elements.push_back(it.value());
  return elements;
}

template <class T>
std::vector<T*> elementsOf(const AssociatedVector<T>& aMember) {
  std::vector<T*> elements;
  PtrVectorIterator<T> it(aMember);
  while (it.next()) elements.push_back(it.value());
  return elements;
}

template <class Member>
auto inCreationOrder(const Member& aMember) {
  auto elements = elementsOf(aMember);
  std::sort(elements.begin(), elements.end(),
            [](Instance* a, Instance* b) { return a->getObjectID() < b->getObjectID(); });
  return elements;
}

}  // namespace zelkor

#endif
