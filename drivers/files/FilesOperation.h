// FilesOperation.h: one operation of a transaction as the flat-file store
// keeps it until the commit: a change of an object's values, a removal, or
// a link made or taken back.
//
// The engine hands a transaction's operations to the driver in the order
// it queued them, then commits.  The driver applies each to its tables at
// once (FilesReferee.h) and keeps it, so that a commit that finds a class
// committed by another program since its table was read can apply them
// again, in the same order, to what the store holds then
// (FilesDriverReplay.cpp).  New objects are not kept here: the tables'
// lists of changes name them (FTable::isAdded), and no operation on a new
// object comes before it was added.
//
// An operation names objects by class and id only: the instances may
// change, or go, before the commit; what the store needs of them was read
// when the operation reached the driver.
//
// Thread-safety: plain values.
#ifndef KOV_DRIVERS_FILES_FILES_OPERATION_H
#define KOV_DRIVERS_FILES_FILES_OPERATION_H

#include <cstdint>

namespace Kov {

class Class;

struct FilesOperation {
    enum class Kind : uint8_t { Update, Remove, Link, Unlink };

    // One object of the operation: for a link, one end of it.
    struct End {
        Class* of = nullptr;  // the object's own (concrete) class
        uint32_t id = 0;
        int32_t end = -1;     // links: the end's index in the class's layout
        bool stepped = false;  // links: the engine stepped the object's version for it
    };

    Kind kind = Kind::Update;
    // Whether it found the tables as the transaction read them when it
    // reached the driver, and so changed them then.
    bool applied = false;
    End a;
    End b;  // links: the partner
};

}  // namespace Kov

#endif
