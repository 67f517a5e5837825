// Labels.h: how the account names a persistent object.
//
// An object is named by its class and its "Title" or "Name" attribute when
// it has one (Book "The Hobbit", Member "Ann Archer"), otherwise by its
// class and object id (Loan #17).  The label is read through the object's
// handle(), so it works for every class of the model, also inside a
// listener, and never fetches a partner from the store.
#ifndef KOV_EXAMPLES_LIBRARY_LABELS_H
#define KOV_EXAMPLES_LIBRARY_LABELS_H

#include <db/lib.h>

#include <string>

std::string label(Instance* anInstance);

// The object's "Title" or "Name"; empty when it has neither.
std::string nameOf(Instance* anInstance);

#endif
