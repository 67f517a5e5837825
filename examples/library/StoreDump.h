// StoreDump.h: every object of a model written out as one line of text.
//
// A line holds the object's class, id and version, every attribute with
// its value (floating-point numbers to their last digit, blobs in hex) and,
// for every association member, the ids of its partners in ascending
// order.  Two dumps of the same stored state are equal text, so the example
// compares what it wrote with what it reads back after reopening the store.
// Members that are not yet loaded are fetched from the store on the way.
#ifndef KOV_EXAMPLES_LIBRARY_STORE_DUMP_H
#define KOV_EXAMPLES_LIBRARY_STORE_DUMP_H

#include <db/lib.h>

#include <map>
#include <string>

// Object id -> line, for every object of every root class of aModel.
typedef std::map<unsigned long, std::string> StoreDump;

StoreDump dumpStore(Model& aModel);

// One object's line.
std::string dumpObject(Instance* anInstance);

#endif
