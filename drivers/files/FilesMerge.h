// FilesMerge.h: a transaction's changes to one class, put onto the class
// as another program committed it meanwhile.
//
// A commit runs under the store's exclusive lock.  When it finds that a
// class file it is about to replace was replaced since its table was read,
// it reads the new file and puts its own changes on top, record by record,
// so that neither program's commit undoes the other's:
//   - a record this transaction added goes in (its id is its own: ids are
//     handed out once);
//   - a record's values, when this transaction changed them, replace the
//     stored ones; otherwise the other program's stay;
//   - a one-end this transaction changed takes its partner, unless the
//     other program set another one;
//   - a many-end keeps the other program's links, takes out the ones this
//     transaction removed and adds the ones it added (a link both added is
//     kept once);
//   - a record this transaction removed goes.
// Where the two collide the merge fails and names the object: the same
// object's values changed by both, an object changed by one and removed
// by the other, an object removed by both, a one-end set to two different
// partners.  A link to an object the other program removed is such a
// collision too, since a link changes the records at both its ends.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_FILES_FILES_MERGE_H
#define KOV_DRIVERS_FILES_FILES_MERGE_H

#include <drivers/files/FTable.h>

#include <string>

namespace Kov {

// Puts aMine's changes (FTable::changes()) onto aTheirs, a table of the
// same layout read from the class file as it is now.  False, with a message
// naming the class and object, at the first collision; aTheirs is then to
// be thrown away.
bool mergeChanges(const FTable& aMine, const std::string& aClassName, FTable& aTheirs,
                  std::string& anError);

}  // namespace Kov

#endif
