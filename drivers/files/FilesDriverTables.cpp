// FilesDriverTables.cpp: reading a class's table, keeping it current with
// what other programs commit, and rebuilding it in a new layout when the
// model is upgraded (createClass).
//
// A class is read under the store's shared lock, so that its class file,
// its layout file and the header's record of it come from one commit.  What
// is read is checked before it is used: a class file the header says was
// committed must be there, and the layout the store keeps for the class
// must be the one the class declares.  A store that another program of
// the format wrote has no layout files; it gets one for a class the first
// time this library reads it at the version the store records, since that
// program's declaration is the stored layout.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <db/Model.h>
#include <drivers/files/FilesChecksum.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesJournalApply.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesLayoutHandler.h>
#include <drivers/files/FilesText.h>
#include <drivers/files/FilesUpgrade.h>

#include <optional>

namespace Kov {

namespace {

std::string classFileOf(const std::string& aName) { return aName + ".cls"; }
std::string layoutFileOf(const std::string& aName) { return aName + kFilesLayoutSuffix; }

}  // namespace

bool FilesDriver::checkClassName(Class* aClass) {
    const std::string name = text(aClass->getName());
    if (isPlainFileName(name) && isPlainFileName(classFileOf(name)) &&
        isPlainFileName(layoutFileOf(name))) {
        return true;
    }
    return fail("FILES DRIVER: the class name " + name + " can not name a file");
}

FTable::Origin FilesDriver::originOf(const std::string& aName, const FilesHeader& aHeader) {
    FTable::Origin origin;
    auto found = aHeader.files.find(aName);
    if (found != aHeader.files.end()) {
        origin.exists = true;
        origin.generation = found->second;
    } else if (aHeader.files.empty()) {
        // A header without generations (written by another program of the
        // format): only the file itself tells.
        origin.exists = myStore->probe(classFileOf(aName)) != FileSystem::Presence::Missing;
    }
    return origin;
}

std::string FilesDriver::recordedVersionText(Class* aClass) const {
    auto found = myDisk->header().versions.find(text(aClass->getName()) + "_CLASS");
    return found == myDisk->header().versions.end() ? "none" : std::to_string(found->second);
}

// Under a lock the caller holds, with the header view current.
bool FilesDriver::readStoredClass(Class* aClass, StoredClass& aStored) {
    const std::string name = text(aClass->getName());
    const std::string classFile = classFileOf(name);
    const std::string layoutFile = layoutFileOf(name);
    const std::string path = myStore->pathOf(classFile);
    aStored.origin = originOf(name, myDisk->header());

    std::string error;
    std::string bytes;
    switch (myStore->read(layoutFile, bytes, error)) {
    case FileSystem::ReadResult::Missing: break;
    case FileSystem::ReadResult::Failed:
        return fail("FILES DRIVER: the layout file " + myStore->pathOf(layoutFile) +
                    " can not be read (" + error + "); the class " + name + " is not used");
    case FileSystem::ReadResult::Ok: {
        FLayout layout;
        if (!decodeLayout(bytes, layout, error)) {
            return fail("FILES DRIVER: the layout file " + myStore->pathOf(layoutFile) +
                        " is damaged (" + error + "); the class " + name +
                        " is not used and its files are left as they are");
        }
        aStored.layout = std::move(layout);
        break;
    }
    }

    switch (myStore->probe(classFile)) {
    case FileSystem::Presence::Restricted:
        return fail("FILES DRIVER: the class file " + path +
                    " can not be both read and written; the class " + name + " is not used");
    case FileSystem::Presence::Missing:
    case FileSystem::Presence::ReadWrite: break;
    }
    switch (myStore->read(classFile, aStored.bytes, error)) {
    case FileSystem::ReadResult::Failed:
        return fail("FILES DRIVER: the class file " + path + " can not be read (" + error +
                    "); the class " + name + " is not used");
    case FileSystem::ReadResult::Missing:
        // Never committed, or lost: the header (or the layout beside it)
        // says which.
        if (aStored.origin.exists || aStored.layout) {
            return fail("FILES DRIVER: the class file " + path +
                        " is missing, although the store has committed objects of the class " +
                        name + ": the store is damaged, and the class is not used");
        }
        aStored.origin.exists = false;
        return true;
    case FileSystem::ReadResult::Ok:
        aStored.origin.exists = true;
        return matchesHeader(name, aStored.bytes);
    }
    return true;
}

bool FilesDriver::matchesHeader(const std::string& aName, std::string_view aBytes) {
    // A class file another program of the format wrote has no file sum.
    const FilesHeader& header = myDisk->header();
    auto recorded = header.sums.find(aName);
    std::string error;
    if (recorded == header.sums.end() || matchesFileSum(aBytes, recorded->second, error)) {
        return true;
    }
    return fail("FILES DRIVER: the class file " + myStore->pathOf(classFileOf(aName)) +
                " is damaged, or is not the one the header was written with (" + error +
                "); the class " + aName + " is not used and its file is left as it is");
}

std::unique_ptr<FTable> FilesDriver::tableOf(Class* aClass, const FLayout& aDeclared,
                                             StoredClass& aStored) {
    const std::string name = text(aClass->getName());
    const std::string path = myStore->pathOf(classFileOf(name));
    if (aStored.layout && !(*aStored.layout == aDeclared)) {
        const std::string declared = std::to_string(aClass->getVersion());
        const std::string recorded = recordedVersionText(aClass);
        fail("FILES DRIVER: the class " + name + " is declared at version " + declared +
             " in another layout than the store keeps for it at version " + recorded + " (" +
             describeLayoutChange(*aStored.layout, aDeclared) +
             "); a changed class needs a higher version, and the model a higher one too, so "
             "that opening upgrades the store; the class is not used");
        return nullptr;
    }
    auto table = std::make_unique<FTable>(aDeclared);
    table->setOrigin(aStored.origin);
    table->setLayoutStored(aStored.layout.has_value());
    if (!aStored.origin.exists) return table;
    std::string error;
    if (!decodeClassFile(aStored.bytes, *table, error)) {
        fail("FILES DRIVER: the class file " + path +
             (aStored.layout ? " is damaged" : " is damaged, or was written for another "
                                               "declaration of the class") +
             " (" + error + "); the class " + name + " is not used and its file is left as it is");
        return nullptr;
    }
    // Commits since the last fold are in the journal.
    if (!applyJournal(myDisk->journal(), name, *table, error)) {
        fail("FILES DRIVER: " + error + "; the class " + name + " is not used");
        return nullptr;
    }
    return table;
}

FTable* FilesDriver::findTable(Class* aClass) const {
    const char* name = aClass->getName();
    if (myLastTable != nullptr && myLastTableGeneration == myTableGeneration &&
        myLastTableName == name) {
        return myLastTable;
    }
    FTable* found = findTable(std::string(name));
    if (found != nullptr) {
        myLastTable = found;
        myLastTableName = name;
        myLastTableGeneration = myTableGeneration;
    }
    return found;
}

FTable* FilesDriver::findTable(const std::string& aName) const {
    auto found = myTables.find(aName);
    return found == myTables.end() ? nullptr : found->second.get();
}

void FilesDriver::dropTable(const std::string& aName) {
    auto found = myTables.find(aName);
    if (found == myTables.end()) return;
    myHolders.leaveTable(aName, *found->second);
    myTables.erase(found);
    ++myTableGeneration;
}

FTable* FilesDriver::placeTable(const std::string& aName, std::unique_ptr<FTable> aTable,
                                FIdHolders::Clash& aClash) {
    dropTable(aName);
    if (!myHolders.enterTable(aName, *aTable, aClash)) return nullptr;
    FTable* placed = aTable.get();
    myTables[aName] = std::move(aTable);
    return placed;
}

void FilesDriver::loadEveryClass(Model* aModel) {
    if (aModel == myEveryClassOf && myTableGeneration == myEveryClassTables &&
        myDisk->headerChanges() == myEveryClassHeader) {
        return;
    }
    const String said = myErrorMessage;
    ValPtrHashtableIterator<String, Class> classes(aModel->getClasses());
    while (classes.next()) {
        if (!classes.value()->isAbstract()) getTable(classes.value());
    }
    myErrorMessage = said;
    myEveryClassOf = aModel;
    myEveryClassTables = myTableGeneration;
    myEveryClassHeader = myDisk->headerChanges();
}

FTable* FilesDriver::getTable(Class* aClass) {
    if (FTable* table = findTable(aClass)) return table;
    if (!requireOpen() || !checkClassName(aClass)) return nullptr;
    const FLayout declared = layoutOf(aClass);
    StoredClass stored;
    std::unique_ptr<FTable> table;
    {
        FilesStore::Lock lock;
        std::string error;
        if (!myStore->lockShared(lock, error) || !myDisk->refresh(error)) {
            fail("FILES DRIVER: " + error);
            return nullptr;
        }
        if (!readStoredClass(aClass, stored)) return nullptr;
        table = tableOf(aClass, declared, stored);
        if (!table) return nullptr;
    }
    if (!table->layoutStored() && table->origin().exists &&
        recordedVersionText(aClass) == std::to_string(aClass->getVersion())) {
        storeLayout(aClass, *table);
    }
    const std::string name = text(aClass->getName());
    FIdHolders::Clash clash;
    FTable* loaded = placeTable(name, std::move(table), clash);
    if (loaded == nullptr) {
        fail("FILES DRIVER: " + heldByTwoClasses(clash.id, clash.holder, name) + "; the class " +
             name + " is not used");
    }
    return loaded;
}

void FilesDriver::storeLayout(Class* aClass, FTable& aTable) {
    // The class file was read in the declared layout at the version the
    // store records, so that layout is the stored one.  Written at once,
    // alone, while the class file is still the one read; if that fails the
    // next commit of the class writes it.
    const std::string name = text(aClass->getName());
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error) ||
        !(originOf(name, myDisk->header()) == aTable.origin()) ||
        myStore->probe(layoutFileOf(name)) != FileSystem::Presence::Missing) {
        return;
    }
    if (myDisk->header().checksummed) {
        if (myStore->replaceLocked(layoutFileOf(name), encodeLayout(aTable.layout()), error)) {
            aTable.setLayoutStored(true);
        }
        return;
    }
    // A layout file beside a header without a checksum is a header of this
    // library's that lost its end (FilesHeaderView.h): the header of
    // another program of the format becomes one of this library's, with
    // its journal, in the same step.
    FilesHeader header = myDisk->header();
    if (header.files.empty()) recordClassFiles(header);
    const bool written = myStore->commitLocked(
        {{layoutFileOf(name), encodeLayout(aTable.layout())},
         {myStore->journalName(), std::string()},
         {myStore->headerName(), encodeHeader(header)}},
        error);
    if (!myDisk->reload(error)) myDisk->forget();
    if (written) {
        aTable.setOrigin(originOf(name, header));
        aTable.setLayoutStored(true);
    }
}

FTable* FilesDriver::getFreshTable(Class* aClass) {
    bool looked = false;
    return freshTable(aClass, looked);
}

bool FilesDriver::getFreshTables(const std::vector<Class*>& aClasses) {
    std::vector<FTable*> tables;
    return getFreshTables(aClasses, tables);
}

bool FilesDriver::getFreshTables(const std::vector<Class*>& aClasses,
                                 std::vector<FTable*>& aTables) {
    aTables.clear();
    aTables.reserve(aClasses.size());
    const uint64_t generation = myTableGeneration;
    bool looked = false;
    for (Class* each : aClasses) {
        FTable* table = freshTable(each, looked);
        if (table == nullptr) return false;
        aTables.push_back(table);
    }
    // Should a table handed out on the way have been dropped since, each
    // is found anew.
    if (myTableGeneration != generation) {
        for (size_t i = 0; i < aClasses.size(); ++i) aTables[i] = findTable(aClasses[i]);
    }
    return true;
}

FTable* FilesDriver::confirmedTable(Class* aClass) {
    if (myConfirmed.empty()) return nullptr;
    Confirmed* found = nullptr;
    for (Confirmed& each : myConfirmed) {
        if (each.of == aClass) found = &each;
    }
    if (found == nullptr || isDirty(aClass)) return nullptr;
    return found->table;
}

bool FilesDriver::lookAtStore(bool& aLooked) {
    if (aLooked) return true;
    if (!myDisk->isCurrent()) {
        FilesStore::Lock lock;
        std::string error;
        if (!myStore->lockShared(lock, error) || !myDisk->refresh(error)) {
            return fail("FILES DRIVER: " + error);
        }
    }
    aLooked = true;
    return true;
}

bool FilesDriver::confirmedStale() const {
    return myConfirmedHeader != myDisk->headerChanges() || myConfirmedTables != myTableGeneration;
}

void FilesDriver::confirm(Class* aClass, FTable* aTable) {
    if (confirmedStale() || myConfirmed.size() >= 16) {
        myConfirmed.clear();
        myConfirmedHeader = myDisk->headerChanges();
        myConfirmedTables = myTableGeneration;
    }
    myConfirmed.push_back({aClass, aTable});
}

FTable* FilesDriver::freshTable(Class* aClass, bool& aLooked) {
    if (FTable* confirmed = confirmedTable(aClass)) {
        if (!lookAtStore(aLooked)) return nullptr;
        // A table leaves or replaces another only through dropTable (the
        // generation moves), and its origin changes only with the header.
        if (!confirmedStale()) return confirmed;
        myConfirmed.clear();
    }
    const std::string name = text(aClass->getName());
    FTable* table = findTable(name);
    if (table == nullptr) return getTable(aClass);
    if (isDirty(aClass)) return table;
    if (!lookAtStore(aLooked)) return nullptr;
    // A table still of the file the header names is kept as it is.
    if (originOf(name, myDisk->header()) == table->origin()) {
        confirm(aClass, table);
        return table;
    }
    dropTable(name);
    return getTable(aClass);
}

bool FilesDriver::createClass(Class* aClass) {
    if (!requireOpen() || !checkClassName(aClass)) return false;
    const std::string name = text(aClass->getName());
    const std::string upgrade = "FILES DRIVER: the class " + name +
                                " can not be upgraded from version " +
                                recordedVersionText(aClass) + " to " +
                                std::to_string(aClass->getVersion()) + ": ";
    auto rebuilt = std::make_unique<FTable>(layoutOf(aClass));
    {
        FilesStore::Lock lock;
        std::string error;
        if (!myStore->lockShared(lock, error) || !myDisk->refresh(error)) {
            return fail(upgrade + error);
        }
        StoredClass stored;
        if (!readStoredClass(aClass, stored)) return false;
        rebuilt->setOrigin(stored.origin);
        if (stored.origin.exists) {
            if (!stored.layout) {
                return fail(upgrade + "its class file " + myStore->pathOf(classFileOf(name)) +
                            " was written without a layout file, so nothing tells "
                            "which fields it holds; open the store once with a program that "
                            "declares the version the store records, which records the layout, "
                            "then upgrade; the store is left as it is");
            }
            FTable old(*stored.layout);
            if (!decodeClassFile(stored.bytes, old, error)) {
                return fail(upgrade + "its class file " + myStore->pathOf(classFileOf(name)) +
                            " is damaged (" + error + "); the store is left as it is");
            }
            if (!applyJournal(myDisk->journal(), name, old, error)) {
                return fail(upgrade + error + "; the store is left as it is");
            }
            if (!upgradeTable(old, *rebuilt, error)) {
                return fail(upgrade + error + "; the store is left as it is");
            }
        }
    }
    // Written by the commit that ends the upgrade, with its layout and the
    // new versions, or forgotten by its rollback.
    rebuilt->setRebuilt(true);
    FIdHolders::Clash clash;
    if (placeTable(name, std::move(rebuilt), clash) == nullptr) {
        return fail(upgrade + heldByTwoClasses(clash.id, clash.holder, name) +
                    "; the store is left as it is");
    }
    markDirty(aClass);
    return true;
}

}  // namespace Kov
