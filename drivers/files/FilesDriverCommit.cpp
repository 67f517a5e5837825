// FilesDriverCommit.cpp: commit and rollback of a flat-file store.
//
// A commit runs under the store's exclusive lock, against the header as it
// is on disk then, not as this driver read it:
//   1. the versions set since the last commit go onto the header's, unless
//      another program recorded other versions meanwhile (two upgrades at
//      once);
//   2. each changed class whose file another program replaced since its
//      table was read (its generation in the header moved) is read again
//      and this transaction's changes are put on top (FilesMerge.h); a
//      collision fails the commit;
//   3. the layout files still to be written, the class files and the header
//      with each written class's generation counted up are replaced in one
//      atomic step (FilesStore), the header last.
// The next object id is the header's own: ids were reserved there already.
// A failed commit changes no file; the engine then rolls back, which
// forgets the changed tables, so they are read again as the store holds
// them.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesMerge.h>
#include <drivers/files/FilesText.h>

#include <algorithm>
#include <limits>

namespace Kov {

namespace {

const char* const theUnwritten = "FILES DRIVER: the store could not be written and is left as it was: ";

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

bool FilesDriver::prepareClass(Class* aClass, FilesHeader& aHeader,
                               std::vector<std::pair<std::string, std::string>>& aFiles,
                               std::unique_ptr<FTable>& aMerged) {
    FTable* table = findTable(aClass);
    const std::string name = text(aClass->getName());
    // As the header on disk says, before this commit recorded anything.
    const FTable::Origin onDisk = originOf(name, myDisk->header());
    const FTable* written = table;
    if (!(onDisk == table->origin())) {
        if (table->rebuilt()) {
            return fail("FILES DRIVER: another program changed the store meanwhile: it "
                        "committed the class " + name + " while this program upgraded it; "
                        "the upgrade will be aborted");
        }
        // Read as the other program left it, then this transaction's
        // changes on top.
        StoredClass stored;
        if (!readStoredClass(aClass, stored)) return false;
        aMerged = tableOf(aClass, table->layout(), stored);
        if (!aMerged) return false;
        std::string error;
        if (!mergeChanges(*table, name, *aMerged, error)) return fail("FILES DRIVER: " + error);
        written = aMerged.get();
    }
    std::string bytes;
    std::string error;
    if (!encodeClassFile(written->layout(), written->records(), bytes, error)) {
        return fail("FILES DRIVER: the class " + name + " can not be written: " + error);
    }
    if (!written->layoutStored()) {
        aFiles.emplace_back(name + kFilesLayoutSuffix, encodeLayout(written->layout()));
    }
    aFiles.emplace_back(name + ".cls", std::move(bytes));
    aHeader.files[name] = nextGeneration(onDisk.exists ? onDisk.generation : 0);
    return true;
}

bool FilesDriver::writeStore() {
    if (myDirtyClasses.empty() && myNewVersions.empty() &&
        myPasswordField == myOpenedPasswordField) {
        return true;  // nothing to write: ids are in the header already
    }
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error)) {
        return fail(theUnwritten + error);
    }
    FilesHeader header = myDisk->header();
    if (!mergeVersions(header)) return false;
    if (header.files.empty()) recordClassFiles(header);
    // A password kept as given becomes its verifier, unless the field was
    // changed meanwhile.
    if (header.passwordField == myOpenedPasswordField) header.passwordField = myPasswordField;

    // Layout files first, the header last: the order of the renames.
    std::vector<std::pair<std::string, std::string>> layouts;
    std::vector<std::pair<std::string, std::string>> classes;
    std::vector<std::pair<Class*, std::unique_ptr<FTable>>> merged;
    for (Class* dirty : myDirtyClasses) {
        if (findTable(dirty) == nullptr) continue;  // nothing of it was loaded
        std::vector<std::pair<std::string, std::string>> files;
        std::unique_ptr<FTable> replacement;
        if (!prepareClass(dirty, header, files, replacement)) return false;
        for (auto& file : files) {
            auto& list = file.first.ends_with(".cls") ? classes : layouts;
            list.push_back(std::move(file));
        }
        merged.emplace_back(dirty, std::move(replacement));
    }
    std::vector<std::pair<std::string, std::string>> files = std::move(layouts);
    for (auto& file : classes) files.push_back(std::move(file));
    files.emplace_back(myStore->headerName(), encodeHeader(header));
    if (!myStore->commitLocked(files, error)) return fail(theUnwritten + error);

    // The store now holds what was written; the tables count from it.
    if (!myDisk->reload(error)) myDisk->forget();
    for (auto& [aClass, replacement] : merged) {
        const std::string name = text(aClass->getName());
        if (replacement) {
            dropTable(name);
            myTables[name] = std::move(replacement);
        }
        FTable* table = findTable(aClass);
        table->setOrigin(FTable::Origin{true, header.files[name]});
        table->setLayoutStored(true);
        table->setRebuilt(false);
        table->forgetChanges();
    }
    myVersions = header.versions;
    myNewVersions.clear();
    myOpenedPasswordField = myPasswordField = header.passwordField;
    myDirtyClasses.clear();
    return true;
}

bool FilesDriver::commit() {
    if (!requireOpen()) return false;
    return writeStore();
}

bool FilesDriver::rollback() {
    for (Class* dirty : myDirtyClasses) dropTable(text(dirty->getName()));
    myDirtyClasses.clear();
    // Versions set by an upgrade that failed are never recorded; the
    // recorded ones are those of the header as last read (another
    // program's upgrade among them).
    myNewVersions.clear();
    myVersions = myDisk->header().versions;
    return true;
}

}  // namespace Kov
