// FilesJournalApply.h: reading a class through the commit journal, and
// folding the journal into the class files.
//
// A class as the store holds it is its class file with the journal's
// entries for it put on top, oldest first: each entry's records replace or
// add the records of their ids, then its removed ids go.  Only classes whose
// class file and layout file exist are ever journaled, so the records of an
// entry are always in the layout the layout file holds.
//
// Folding writes each journaled class file anew with its entries applied,
// in exactly the bytes a commit that rewrote it would have written, and
// the header as the last entry left it; the same atomic commit replaces
// the journal by an empty one (FilesStore.h).
//
// Thread-safety: none; called under the store's lock by its one driver.
#ifndef KOV_DRIVERS_FILES_FILES_JOURNAL_APPLY_H
#define KOV_DRIVERS_FILES_FILES_JOURNAL_APPLY_H

#include <drivers/files/FTable.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalFormat.h>
#include <drivers/files/FilesStore.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kov {

// Puts the journal's entries for aName onto aTable, read from its class
// file.  False, with a message, when an entry's records do not read in the
// table's layout.
bool applyJournal(const FilesJournal& aJournal, const std::string& aName, FTable& aTable,
                  std::string& anError);

// The names of the classes the journal changes.
std::set<std::string> journaledClasses(const FilesJournal& aJournal);

// Under the caller's lock: the class file of aName with the journal
// applied, read with the layout the store keeps beside it.  The class file
// must be the one aHeader (the store's header) records, when it records
// its file sum.
bool foldClass(FilesStore& aStore, const FilesJournal& aJournal, const FilesHeader& aHeader,
               const std::string& aName, std::string& aBytes, std::string& anError);

// Adds to aFiles, which a commit is about to write, every journaled class
// file it does not hold yet (folded), and then the empty journal: that
// commit folds the journal.  aHeader is the store's header; it gets the file
// sums of the folded class files.  The caller adds it after them.
bool addFold(FilesStore& aStore, const FilesJournal& aJournal, FilesHeader& aHeader,
             std::vector<FilesNewFile>& aFiles, std::string& anError);

}  // namespace Kov

#endif
