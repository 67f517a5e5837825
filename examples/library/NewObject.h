// NewObject.h: making new persistent objects of the generated classes.
//
// Generated classes leave their scalar attributes uninitialised, and their
// setters compare the old value with the new one before they store it, so a
// new object is given defined values (zero, false, empty; timestamps keep
// the moment they were made) before any setter runs.  The example then sets
// every attribute it stores.
#ifndef KOV_EXAMPLES_LIBRARY_NEW_OBJECT_H
#define KOV_EXAMPLES_LIBRARY_NEW_OBJECT_H

#include <db/lib.h>

// Gives every attribute but the object id and the version a defined value,
// directly, without queuing a change.
void blankAttributes(Instance* anInstance);

// A new object of aClass, queued for insertion in the current transaction,
// with defined values.
template <class T>
T* newObject(Class* aClass) {
    T* object = static_cast<T*>(aClass->newInstance());
    blankAttributes(object);
    return object;
}

#endif
