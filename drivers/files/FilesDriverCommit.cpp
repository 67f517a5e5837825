// FilesDriverCommit.cpp: commit and rollback of a flat-file store.
//
// A commit runs under the store's exclusive lock, against the header as it
// is on disk then (the header file's with the journal's entries on top), not
// as this driver read it:
//   1. the versions set since the last commit go onto the header's, unless
//      another program recorded other versions meanwhile (two upgrades at
//      once);
//   2. when another program committed a class of the transaction since its
//      table was read (its generation in the header moved), or an
//      operation found a table other than it expected, the transaction's
//      operations are applied again, in order, to the classes as the store
//      holds them now (FilesDriverReplay.cpp); the first that finds the
//      store other than the transaction read it fails the commit;
//   3. a commit that only changes records of classes whose class and
//      layout files exist appends one entry to the journal: the changed and
//      new records, the removed ids and the header with each class's
//      generation counted up, as a change to the header before it
//      (FilesJournalFormat.h), flushed once;
//   4. any other commit (an upgrade, a class's first file, a store whose
//      header another program of the format wrote) or one that would grow
//      the journal past its limit replaces the layout files still to be
//      written, the class files, the journaled classes folded, an empty
//      journal and the header in one atomic step (FilesStore), the header
//      last, with the file sum of every class file it wrote.
// The header's next id is beyond every block of ids reserved (each
// reservation moves it, FilesDriver::reserveObjectIDs): a commit keeps it,
// so no id a committed record holds is handed out again.
// A failed commit changes nothing the store holds; the engine then rolls
// back, which forgets the changed tables, so they are read again as the
// store holds them.  Closing folds the journal, when the driver wrote.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalApply.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesText.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace Kov {

namespace {

const char* const theUnwritten = "FILES DRIVER: the store could not be written and is left as it was: ";

// A commit may journal this many changed records of a class in any case.
constexpr size_t kJournalRecords = 1024;

int32_t nextGeneration(int32_t aGeneration) {
    return aGeneration >= std::numeric_limits<int32_t>::max() || aGeneration < 1 ? 1
                                                                                  : aGeneration + 1;
}

}  // namespace

bool FilesDriver::isDirty(Class* aClass) const {
    return std::find(myDirtyClasses.begin(), myDirtyClasses.end(), aClass) !=
           myDirtyClasses.end();
}

void FilesDriver::markDirty(Class* aClass) {
    if (!isDirty(aClass)) myDirtyClasses.push_back(aClass);
}

bool FilesDriver::mergeVersions(FilesHeader& aHeader) {
    for (const auto& [key, version] : myNewVersions) {
        auto onDisk = aHeader.versions.find(key);
        auto known = myVersions.find(key);
        const bool same = onDisk == aHeader.versions.end()
                              ? known == myVersions.end()
                              : known != myVersions.end() && known->second == onDisk->second;
        if (!same) {
            return fail("FILES DRIVER: another program changed the store meanwhile: it recorded "
                        "another version under " + key + "; the transaction will be aborted");
        }
        aHeader.versions[key] = version;
    }
    return true;
}

bool FilesDriver::prepareClass(Class* aClass, FilesHeader& aHeader, PreparedClass& aPrepared) {
    FTable* table = findTable(aClass);
    const std::string name = text(aClass->getName());
    // As the header on disk says, before this commit recorded anything.
    const FTable::Origin onDisk = originOf(name, myDisk->header());
    aPrepared.aClass = aClass;
    aPrepared.name = name;
    aPrepared.table = table;
    aPrepared.existed = onDisk.exists;
    // A class rebuilt in a new layout is written whole, over the class file
    // it was rebuilt from; any other table is the store's class with this
    // transaction's changes (mustReplay() saw to it).
    if (!(onDisk == table->origin())) {
        return fail("FILES DRIVER: another program changed the store meanwhile: it "
                    "committed the class " + name + " while this program upgraded it; "
                    "the upgrade will be aborted");
    }
    aHeader.files[name] = nextGeneration(onDisk.exists ? onDisk.generation : 0);
    return true;
}

bool FilesDriver::canJournal(const std::vector<PreparedClass>& aPrepared) const {
    if (!myNewVersions.empty()) return false;  // an upgrade rewrites its classes
    for (const PreparedClass& prepared : aPrepared) {
        if (!prepared.existed || prepared.table->rebuilt() || !prepared.table->layoutStored()) {
            return false;
        }
        // Changing a large part of a class costs about what rewriting it
        // does, and would fill the journal at once: it is not encoded for
        // the journal only to find no room there.
        const size_t changed = prepared.table->changes().size();
        if (changed > kJournalRecords && changed > prepared.table->size() / 4) return false;
    }
    return true;
}

bool FilesDriver::journalEntryOf(const std::vector<PreparedClass>& aPrepared,
                                 FilesJournalEntry& anEntry) {
    for (const PreparedClass& prepared : aPrepared) {
        FilesJournalClass changed;
        changed.name = prepared.name;
        std::vector<const FObject*> records;
        for (const auto& [id, before] : prepared.table->changes()) {
            if (const FObject* record = prepared.table->find(id)) {
                records.push_back(record);
            } else {
                changed.removed.push_back(id);
            }
        }
        // In id order, as a class file is: the same changes make the same bytes.
        std::sort(records.begin(), records.end(),
                  [](const FObject* a, const FObject* b) { return a->getID() < b->getID(); });
        std::sort(changed.removed.begin(), changed.removed.end());
        std::string error;
        if (!encodeClassFile(prepared.table->layout(), records, changed.records, error)) {
            return fail("FILES DRIVER: the class " + prepared.name + " can not be written: " +
                        error);
        }
        anEntry.classes.push_back(std::move(changed));
    }
    return true;
}

bool FilesDriver::wholeFilesOf(const std::vector<PreparedClass>& aPrepared,
                               const FilesHeader& aHeader, std::vector<FilesNewFile>& aFiles) {
    // Layout files first, the header last: the order of the renames, and
    // of the writes.  A class file is encoded while it is written, piece by
    // piece, from the table (which outlives the commit that writes it); the
    // header, written after it, records the file sum taken on the way.
    auto header = std::make_shared<FilesHeader>(aHeader);
    std::vector<FilesNewFile> classes;
    for (const PreparedClass& prepared : aPrepared) {
        if (!prepared.table->layoutStored()) {
            aFiles.emplace_back(prepared.name + kFilesLayoutSuffix,
                                encodeLayout(prepared.table->layout()));
        }
        const FTable* table = prepared.table;
        const std::string name = prepared.name;
        classes.emplace_back(
            name + ".cls",
            FilesNewFile::Pieces([table, name, header](
                                     const std::function<bool(std::string_view)>& aWrite,
                                     std::string& anError) {
                FilesFileSum sum;
                auto write = [&](std::string_view aPiece) {
                    sum.add(aPiece);
                    return aWrite(aPiece);
                };
                std::string error;
                if (encodeClassFile(table->layout(), table->records(), write, error)) {
                    header->sums[name] = sum;
                    return true;
                }
                // A write that failed has said why; an encoding that failed says it here.
                if (anError.empty()) anError = "the class " + name + " can not be written: " + error;
                return false;
            }));
    }
    for (auto& file : classes) aFiles.push_back(std::move(file));
    // A commit that rewrites class files folds the journal with them: the
    // journal's entries must not be put onto the files again.  It replaces
    // the journal in any case, as every commit that replaces the header
    // does (FilesStore.h).
    std::string error;
    if (!addFold(*myStore, myDisk->journal(), *header, aFiles, error)) {
        return fail(theUnwritten + error);
    }
    aFiles.emplace_back(myStore->headerName(),
                        FilesNewFile::Pieces([header](const std::function<bool(std::string_view)>& aWrite,
                                                      std::string&) {
                            return aWrite(encodeHeader(*header));
                        }));
    return true;
}

bool FilesDriver::encodeForJournal(FilesJournalEntry& anEntry, std::string& aBytes,
                                   std::string& anError) {
    anEntry.sequence = static_cast<uint32_t>(myDisk->journal().entries.size()) + 1;
    anEntry.base = myDisk->header().fileChecksum;
    return encodeJournalEntry(anEntry, aBytes, anError);
}

bool FilesDriver::appendToJournal(FilesJournalEntry anEntry, const std::string& aBytes,
                                  const FilesHeader& aHeader, std::string& anError) {
    if (!myStore->appendLocked(myStore->journalName(), myDisk->journal().completeLength, aBytes,
                               anError)) {
        return false;
    }
    // The view takes in what was just appended instead of reading it back;
    // should that fail, it is read again at the next use.
    std::string ignored;
    if (!myDisk->adopt(std::move(anEntry), aHeader, aBytes.size(), ignored)) myDisk->forget();
    return true;
}

bool FilesDriver::writeHeaderLocked(const FilesHeader& aHeader, std::string& anError) {
    myWrote = true;
    // An entry rather than a new header file: one flush, and the journal
    // changes with every commit (FilesStore.h).  The header of another
    // program of the format, which has no journal, becomes one of this
    // library's first, with its journal.
    FilesJournalEntry entry;
    if (!myDisk->header().checksummed ||
        !encodeHeaderChange(myDisk->header(), aHeader, entry.header)) {
        return foldWithHeader(aHeader, anError);
    }
    std::string bytes;
    if (encodeForJournal(entry, bytes, anError) &&
        appendToJournal(std::move(entry), bytes, aHeader, anError)) {
        return true;
    }
    myDisk->forget();
    return false;
}

bool FilesDriver::foldWithHeader(const FilesHeader& aHeader, std::string& anError) {
    myWrote = true;
    std::vector<FilesNewFile> files;
    FilesHeader header = aHeader;
    bool written = addFold(*myStore, myDisk->journal(), header, files, anError);
    if (written) {
        files.emplace_back(myStore->headerName(), encodeHeader(header));
        written = myStore->commitLocked(files, anError);
    }
    std::string ignored;
    if (!myDisk->reload(ignored)) myDisk->forget();
    return written;
}

bool FilesDriver::journalHasRoom(uint64_t anEntryBytes) {
    // A small journal always has room; past that it may hold a quarter of
    // the class files' bytes, so that reading it costs a fraction of
    // reading the classes and folding it is paid for by many commits.
    const uint64_t size = myDisk->journal().completeLength + anEntryBytes;
    if (size <= myJournalLimit) return true;
    // The class files change only together with the header file: their
    // size is looked at again only once that was read again.
    if (!myClassBytes || myClassBytes->first != myDisk->headerReadings()) {
        std::vector<std::string> names;
        std::string error;
        if (!myStore->list(names, error)) return false;
        uint64_t classBytes = 0;
        for (const std::string& name : names) {
            FileStamp stamp;
            if (name.ends_with(".cls") && myStore->stamp(name, stamp)) classBytes += stamp.size;
        }
        myClassBytes.emplace(myDisk->headerReadings(), classBytes);
    }
    return size <= myClassBytes->second / 4;
}

bool FilesDriver::foldJournal() {
    if (!requireOpen()) return false;
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error)) {
        return fail("FILES DRIVER: the journal can not be folded: " + error);
    }
    const FilesJournal& journal = myDisk->journal();
    if (journal.entries.empty()) {
        // Only an append cut short, if anything: it goes.
        if (myDisk->journalSize() > journal.completeLength &&
            !myStore->appendLocked(myStore->journalName(), journal.completeLength, "", error)) {
            return fail("FILES DRIVER: the journal can not be folded: " + error);
        }
        return true;
    }
    if (!foldWithHeader(myDisk->header(), error)) {
        return fail("FILES DRIVER: the journal can not be folded: " + error);
    }
    return true;
}

bool FilesDriver::writeStore() {
    if (myDirtyClasses.empty() && myOperations.empty() && myNewVersions.empty() &&
        myPasswordField == myOpenedPasswordField) {
        return true;  // nothing to write: no stored record holds a reserved id
    }
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error)) {
        return fail(theUnwritten + error);
    }
    FilesHeader header = myDisk->header();
    if (!mergeVersions(header)) return false;
    if (mustReplay()) {
        if (!replayLocked()) return false;
    } else if (FilesReferee::Refusal refusal; !myReferee.settle(refusal)) {
        return refuseTransaction(refusal);
    }
    if (myDirtyClasses.empty() && myNewVersions.empty() &&
        myPasswordField == myOpenedPasswordField) {
        forgetOperations();
        return true;  // what the transaction did came to nothing
    }
    const bool generations = !header.files.empty();
    if (!generations) recordClassFiles(header);
    // A password kept as given becomes its verifier, unless the field was
    // changed meanwhile.
    if (header.passwordField == myOpenedPasswordField) header.passwordField = myPasswordField;

    std::vector<PreparedClass> prepared;
    for (Class* dirty : myDirtyClasses) {
        if (findTable(dirty) == nullptr) continue;  // nothing of it was loaded
        prepared.emplace_back();
        if (!prepareClass(dirty, header, prepared.back())) return false;
    }
    // Record changes go to the journal, one append; anything else, or a
    // journal that has grown too large, rewrites the files and folds it.
    bool journaled = false;
    FilesJournalEntry entry;
    // What changed is enough for an entry, and keeps the user and the
    // password verifier out of every entry; a change it cannot say (of the
    // user or the password field, or an entry gone) rewrites the header.
    if (generations && myDisk->header().checksummed && canJournal(prepared) &&
        encodeHeaderChange(myDisk->header(), header, entry.header)) {
        if (!journalEntryOf(prepared, entry)) return false;
        std::string bytes;
        if (encodeForJournal(entry, bytes, error) && journalHasRoom(bytes.size())) {
            if (!appendToJournal(std::move(entry), bytes, header, error)) {
                return fail(theUnwritten + error);
            }
            journaled = true;
        }
    }
    myWrote = true;
    if (!journaled) {
        std::vector<FilesNewFile> files;
        if (!wholeFilesOf(prepared, header, files)) return false;
        if (!myStore->commitLocked(files, error)) return fail(theUnwritten + error);
        // The store now holds what was written.
        if (!myDisk->reload(error)) myDisk->forget();
    }

    // The tables count from what the store now holds.
    for (PreparedClass& done : prepared) {
        done.table->setOrigin(FTable::Origin{true, header.files[done.name]});
        done.table->setLayoutStored(true);
        done.table->setRebuilt(false);
        done.table->forgetChanges();
    }
    myVersions = header.versions;
    myNewVersions.clear();
    myOpenedPasswordField = myPasswordField = header.passwordField;
    myDirtyClasses.clear();
    forgetOperations();
    return true;
}

bool FilesDriver::commit() {
    if (!requireOpen()) return false;
    myTransactionIDs = 0;
    return writeStore();
}

bool FilesDriver::rollback() {
    myTransactionIDs = 0;
    for (Class* dirty : myDirtyClasses) dropTable(text(dirty->getName()));
    myDirtyClasses.clear();
    forgetOperations();
    // Versions set by an upgrade that failed are never recorded; the
    // recorded ones are those of the header as last read (another
    // program's upgrade among them).
    myNewVersions.clear();
    myVersions = myDisk->header().versions;
    return true;
}

}  // namespace Kov
