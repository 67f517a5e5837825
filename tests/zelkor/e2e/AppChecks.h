// AppChecks.h: what the end-to-end applications write around the classes
// zelkor generated for them: checks that print what they check and count
// what failed, and the making and finding of instances.
//
// Thread-safety: one thread, as the applications run.
#ifndef KOV_TESTS_ZELKOR_E2E_APP_CHECKS_H
#define KOV_TESTS_ZELKOR_E2E_APP_CHECKS_H

#include <db/lib.h>

#include <cstdio>

namespace e2e {

// The checks that failed so far.
inline int failures = 0;

inline void check(bool aHolds, const char* aWhat) {
  std::printf("%s: %s\n", aHolds ? "ok" : "FAILED", aWhat);
  if (!aHolds) ++failures;
}

template <class T>
T* make(Class* aClass) {
  return static_cast<T*>(aClass->newInstance());
}

// The first instance of aClass whose anAttribute is aValue; null for none.
template <class T>
T* first(Class* aClass, const char* anAttribute, const char* aValue) {
  Selection selection(aClass);
  selection.where(selection[anAttribute] == aValue);
  return selection.next() ? static_cast<T*>(selection.value()) : nullptr;
}

}  // namespace e2e

#endif
