// Members.h: the partners an association member of the tool's stored
// classes holds, as a plain vector.
//
// The tool walks stored members in their stored order while it may call
// into the engine (fetches, listeners); a copy of the partner pointers
// keeps such calls from disturbing the walk.  The caller fetches the member
// first (the stored classes' getters do).
//
// Thread-safety: used on the thread that owns the tool's connection.
#ifndef ZELKOR_MODEL_MEMBERS_H
#define ZELKOR_MODEL_MEMBERS_H

#include <db/lib.h>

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

}  // namespace zelkor

#endif
