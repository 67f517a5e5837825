// FilesDriver.cpp: opening and closing a flat-file store, versions, object
// ids, loading class tables, commit and rollback.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <drivers/files/FilesClassFormat.h>
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesLayoutHandler.h>
#include <drivers/files/PasswordVerifier.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Kov {

namespace {

constexpr uint64_t kLastObjectID = 0xFFFFFFFFu;

uint32_t defaultPasswordIterations() {
    const char* setting = std::getenv("KOV_FILES_PASSWORD_ITERATIONS");
    if (setting == nullptr) return kDefaultPasswordIterations;
    uint32_t value = 0;
    const char* end = setting + std::strlen(setting);
    const auto [last, error] = std::from_chars(setting, end, value);
    if (error != std::errc() || last != end || value == 0 || value > kMaxPasswordIterations) {
        return kDefaultPasswordIterations;
    }
    return value;
}

std::string text(const String& aString) { return static_cast<const char*>(aString); }

}  // namespace

FilesDriver* FilesDriver::create() { return new FilesDriver(); }

FilesDriver::FilesDriver(FileSystem& aFileSystem)
    : myFileSystem(aFileSystem),
      myOpen(false),
      myPasswordIterations(defaultPasswordIterations()),
      myTableGeneration(0),
      myNextObjectID(0),
      myStatus(StatusOK) {}

FilesDriver::~FilesDriver() = default;

bool FilesDriver::fail(const std::string& aMessage) {
    myErrorMessage = aMessage.c_str();
    return false;
}

bool FilesDriver::requireOpen() {
    return myOpen || fail("FILES DRIVER: the store is not open");
}

std::string FilesDriver::getDirectory() const {
    return myStore ? myStore->directory() : std::string();
}

bool FilesDriver::open(const String& aUser, const String& aPassword, const String& aDatabase,
                       const String&) {
    if (myOpen) return fail("FILES DRIVER: the store is already open");
    const std::string database = text(aDatabase);
    if (database.find("database.kov") == std::string::npos) {
        return fail("Database file should be named database.kov");
    }
    auto store = std::make_unique<FilesStore>(myFileSystem, database);
    if (!isPlainFileName(store->headerName())) {
        return fail("Database file should be named database.kov");
    }
    std::string error;
    if (!store->recover(error)) {
        // No store there, and none can be made (its directory is missing,
        // say).
        if (store->probe(store->headerName()) == FileSystem::Presence::Missing) {
            return fail("can not create new database " + database);
        }
        return fail("can not open database " + database + ": " + error);
    }

    FilesHeader header;
    switch (store->probe(store->headerName())) {
    case FileSystem::Presence::Missing: {
        header.user = text(aUser);
        header.nextObjectID = 1;
        if (!makePasswordVerifier(text(aPassword), myPasswordIterations, header.passwordField,
                                  error) ||
            !store->commit({{store->headerName(), encodeHeader(header)}}, error)) {
            return fail("can not create new database " + database);
        }
        break;
    }
    case FileSystem::Presence::Restricted:
        return fail("database " + database +
                    " exists but can not be both read and written; it is left as it is");
    case FileSystem::Presence::ReadWrite: {
        std::string bytes;
        if (store->read(store->headerName(), bytes, error) != FileSystem::ReadResult::Ok) {
            return fail("can not read database " + database +
                        (error.empty() ? std::string() : ": " + error));
        }
        if (!decodeHeader(bytes, header, error)) {
            return fail("database " + database + " is damaged (" + error +
                        "); it is left as it is");
        }
        if (header.user != text(aUser)) return fail("Username/password not correct");
        switch (checkPassword(text(aPassword), header.passwordField)) {
        case PasswordCheck::Mismatch: return fail("Username/password not correct");
        case PasswordCheck::Damaged:
            return fail("the password verifier of database " + database + " is damaged");
        case PasswordCheck::Match: break;
        }
        // A store that kept the password as given gets a verifier with the
        // next header write.
        if (!isPasswordVerifier(header.passwordField) &&
            !makePasswordVerifier(text(aPassword), myPasswordIterations, header.passwordField,
                                  error)) {
            return fail("can not open database " + database + ": " + error);
        }
        break;
    }
    }

    myStore = std::move(store);
    myDatabase = database;
    myUser = header.user;
    myPasswordField = header.passwordField;
    // A header that keeps 0 belongs to a store whose ids are used up.
    myNextObjectID = header.nextObjectID == 0 ? kLastObjectID + 1 : header.nextObjectID;
    myVersions = header.versions;
    myOpen = true;
    return true;
}

bool FilesDriver::close() {
    if (!myOpen) return true;
    // What the engine left uncommitted is written, as with a commit; the
    // header carries the object ids handed out since.
    const bool written = writeStore();
    myOpen = false;
    return written;
}

int FilesDriver::getVersion(const String& aName, const String& aKind) {
    auto found = myVersions.find(text(aName) + "_" + text(aKind));
    return found == myVersions.end() ? 0 : found->second;
}

bool FilesDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    myVersions[text(aName) + "_" + text(aKind)] = aVersion;
    return true;
}

// The store has no schema: class files come into being with the first
// commit of their class.
bool FilesDriver::createClass(Class*) { return true; }
bool FilesDriver::dropClassProcedures(Class*) { return true; }
bool FilesDriver::createClassProcedures(Class*) { return true; }
bool FilesDriver::createView(Class*) { return true; }
bool FilesDriver::createAssociation(Association*) { return true; }

const String& FilesDriver::getErrorMessage() { return myErrorMessage; }

int& FilesDriver::getStatus() { return myStatus; }

unsigned long FilesDriver::newObjectID() {
    if (myNextObjectID > kLastObjectID) {
        // 0 is no object id: the insert that gets it is refused.
        fail("FILES DRIVER: the store has handed out every object id it can keep");
        return 0;
    }
    return static_cast<unsigned long>(myNextObjectID++);
}

FTable* FilesDriver::findTable(Class* aClass) const {
    auto found = myTables.find(text(aClass->getName()));
    return found == myTables.end() ? nullptr : found->second.get();
}

FTable* FilesDriver::getTable(Class* aClass) {
    if (FTable* table = findTable(aClass)) return table;
    if (!requireOpen()) return nullptr;
    const std::string name = text(aClass->getName());
    const std::string fileName = name + ".cls";
    if (!isPlainFileName(name) || !isPlainFileName(fileName)) {
        fail("FILES DRIVER: the class name " + name + " can not name a file");
        return nullptr;
    }
    std::string error;
    if (!myStore->settle(error)) {
        fail("FILES DRIVER: " + error);
        return nullptr;
    }
    const std::string path = myStore->pathOf(fileName);
    auto table = std::make_unique<FTable>(layoutOf(aClass));
    // Taken before the file is read: should the file be replaced meanwhile,
    // the table merely counts as out of date.
    FileStamp stamp;
    if (myStore->stamp(fileName, stamp)) table->setStamp(stamp);
    switch (myStore->probe(fileName)) {
    case FileSystem::Presence::Missing: break;  // a class never committed
    case FileSystem::Presence::Restricted:
        fail("FILES DRIVER: the class file " + path +
             " can not be both read and written; the class " + name + " is not used");
        return nullptr;
    case FileSystem::Presence::ReadWrite: {
        std::string bytes;
        const FileSystem::ReadResult read = myStore->read(fileName, bytes, error);
        if (read == FileSystem::ReadResult::Failed) {
            fail("FILES DRIVER: the class file " + path + " can not be read (" + error +
                 "); the class " + name + " is not used");
            return nullptr;
        }
        if (read == FileSystem::ReadResult::Missing) break;
        // Read into the new table directly: a file that fails leaves the
        // table unused.
        if (!decodeClassFile(bytes, *table, error)) {
            fail("FILES DRIVER: the class file " + path + " is damaged, or was written for "
                 "another declaration of the class (" + error + "); the class " + name +
                 " is not used and its file is left as it is");
            return nullptr;
        }
        break;
    }
    }
    FTable* loaded = table.get();
    myTables[name] = std::move(table);
    return loaded;
}

FTable* FilesDriver::getFreshTable(Class* aClass) {
    FTable* table = findTable(aClass);
    if (table != nullptr && !isDirty(aClass)) {
        FileStamp stamp;
        if (myStore->stamp(text(aClass->getName()) + ".cls", stamp) && !(stamp == table->stamp())) {
            myTables.erase(text(aClass->getName()));
            ++myTableGeneration;
        }
    }
    return getTable(aClass);
}

bool FilesDriver::isDirty(Class* aClass) const {
    return std::find(myDirtyClasses.begin(), myDirtyClasses.end(), aClass) !=
           myDirtyClasses.end();
}

void FilesDriver::markDirty(Class* aClass) {
    if (!isDirty(aClass)) myDirtyClasses.push_back(aClass);
}

bool FilesDriver::writeStore() {
    FilesHeader header;
    header.user = myUser;
    header.passwordField = myPasswordField;
    // Past the last id the header keeps 0, which no object has: the store
    // hands out no more.
    header.nextObjectID = static_cast<uint32_t>(myNextObjectID);
    header.versions = myVersions;

    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back(myStore->headerName(), encodeHeader(header));
    for (Class* dirty : myDirtyClasses) {
        const FTable* table = findTable(dirty);
        if (table == nullptr) continue;  // nothing of it was loaded, nothing changed
        std::string bytes;
        std::string error;
        if (!encodeClassFile(table->layout(), table->records(), bytes, error)) {
            return fail("FILES DRIVER: the class " + text(dirty->getName()) +
                        " can not be written: " + error);
        }
        files.emplace_back(text(dirty->getName()) + ".cls", std::move(bytes));
    }
    std::string error;
    if (!myStore->commit(files, error)) {
        return fail("FILES DRIVER: the store could not be written and is left as it was: " +
                    error);
    }
    // The tables now match the files just written.
    for (Class* written : myDirtyClasses) {
        FileStamp stamp;
        FTable* table = findTable(written);
        if (table != nullptr && myStore->stamp(text(written->getName()) + ".cls", stamp)) {
            table->setStamp(stamp);
        }
    }
    myDirtyClasses.clear();
    return true;
}

bool FilesDriver::commit() {
    if (!requireOpen()) return false;
    return writeStore();
}

bool FilesDriver::rollback() {
    for (Class* dirty : myDirtyClasses) {
        if (myTables.erase(text(dirty->getName())) > 0) ++myTableGeneration;
    }
    myDirtyClasses.clear();
    return true;
}

}  // namespace Kov
