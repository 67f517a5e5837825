// FilesDriver.cpp: opening and closing a flat-file store, versions and
// object ids.
//
// Object ids come from the header on disk: under the store's exclusive lock
// the driver reads the header's next object id, writes the header back with
// a block of ids taken, and only then hands them out.  So no id is handed
// out twice, by two programs or after a crash.  Blocks grow as a program
// keeps adding objects (a bulk insert pays a header write per block, not per
// id), and a driver that closes gives back what it did not use, when nobody
// reserved after it.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesHeaderFormat.h>
#include <drivers/files/FilesLayoutFormat.h>
#include <drivers/files/FilesText.h>
#include <drivers/files/PasswordVerifier.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Kov {

namespace {

constexpr uint64_t kLastObjectID = 0xFFFFFFFFu;
// Each reservation takes the store's lock: a driver that makes
// many objects reserves blocks eight times larger each time, while one that
// makes a few (or crashes) keeps few ids from the others.  A transaction
// that has already taken a block's worth of ids by itself is a bulk insert:
// its next block holds a thousand times what it has taken so far, so that
// an insert of up to about 16,000 objects reserves twice (not five times),
// and a program that then stops without closing loses at most that
// multiple of what it used (never more than the largest block).
constexpr uint64_t kFirstReservation = 16;
constexpr uint64_t kReservationGrowth = 8;
constexpr uint64_t kDemandGrowth = 1024;
constexpr uint64_t kLargestReservation = 65536;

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

uint64_t defaultJournalLimit() {
    const char* setting = std::getenv("KOV_FILES_JOURNAL_LIMIT");
    if (setting == nullptr) return FilesDriver::kDefaultJournalLimit;
    uint64_t value = 0;
    const char* end = setting + std::strlen(setting);
    const auto [last, error] = std::from_chars(setting, end, value);
    return error != std::errc() || last != end ? FilesDriver::kDefaultJournalLimit : value;
}

bool endsWith(const std::string& aName, const std::string& aSuffix) {
    return aName.size() > aSuffix.size() &&
           aName.compare(aName.size() - aSuffix.size(), aSuffix.size(), aSuffix) == 0;
}

// The next object id a header says, beyond the last id when it says 0 (a
// store whose ids are used up).
uint64_t nextIDOf(const FilesHeader& aHeader) {
    return aHeader.nextObjectID == 0 ? kLastObjectID + 1 : aHeader.nextObjectID;
}

// The header's form of a next object id: 0 past the last id, which no
// object has, so the store hands out no more.
uint32_t storedNextID(uint64_t aNext) {
    return aNext > kLastObjectID ? 0 : static_cast<uint32_t>(aNext);
}

}  // namespace

FilesDriver* FilesDriver::create() { return new FilesDriver(); }

FilesDriver::FilesDriver(FileSystem& aFileSystem)
    : myFileSystem(aFileSystem),
      myOpen(false),
      myPasswordIterations(defaultPasswordIterations()),
      myJournalLimit(defaultJournalLimit()),
      myTableGeneration(0),
      myNextObjectID(0),
      myReservedEnd(0),
      myReservationSize(kFirstReservation),
      myStatus(StatusNone) {}

FilesDriver::~FilesDriver() {
    // The view holds the header open through the store: it goes first.
    myDisk.reset();
}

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
    myStore = std::move(store);
    myDisk = std::make_unique<FilesHeaderView>(*myStore);
    myConfirmed.clear();
    myClassBytes.reset();
    myEveryClassOf = nullptr;
    std::string error;
    if (!openStore(*myStore, text(aUser), text(aPassword), error)) {
        myDisk.reset();
        myStore.reset();
        return fail(error);
    }
    myDatabase = database;
    myOpen = true;
    myWrote = false;
    return true;
}

bool FilesDriver::openStore(FilesStore& aStore, const std::string& aUser,
                            const std::string& aPassword, std::string& anError) {
    const std::string& database = aStore.pathOf(aStore.headerName());
    // Opening, creating and recovering all happen under the exclusive lock,
    // so two programs that open a new store at once make it once.
    FilesStore::Lock lock;
    std::string reason;
    if (!aStore.lockExclusive(lock, reason) || !aStore.recoverLocked(reason)) {
        const bool missing =
            aStore.probe(aStore.headerName()) == FileSystem::Presence::Missing;
        anError = (missing ? "can not create new database " : "can not open database ") +
                  database + ": " + reason;
        return false;
    }
    switch (aStore.probe(aStore.headerName())) {
    case FileSystem::Presence::Missing: return createStore(aStore, aUser, aPassword, anError);
    case FileSystem::Presence::Restricted:
        anError = "database " + database +
                  " exists but can not be both read and written; it is left as it is";
        return false;
    case FileSystem::Presence::ReadWrite: break;
    }
    if (!myDisk->reload(reason)) {
        anError = reason + "; it is left as it is";
        return false;
    }
    const FilesHeader& header = myDisk->header();
    // One check of both, which takes as long for a wrong user as for a
    // wrong password.
    switch (checkLogin(aUser, aPassword, header.user, header.passwordField)) {
    case PasswordCheck::Mismatch: anError = "Username/password not correct"; return false;
    case PasswordCheck::Damaged:
        anError = "the password verifier of database " + database + " is damaged";
        return false;
    case PasswordCheck::Match: break;
    }
    myUser = header.user;
    myOpenedPasswordField = header.passwordField;
    myPasswordField = header.passwordField;
    // A store that kept the password as given gets a verifier with the
    // next header write.
    if (!isPasswordVerifier(header.passwordField) &&
        !makePasswordVerifier(aPassword, myPasswordIterations, myPasswordField, reason)) {
        anError = "can not open database " + database + ": " + reason;
        return false;
    }
    myVersions = header.versions;
    return true;
}

bool FilesDriver::createStore(FilesStore& aStore, const std::string& aUser,
                              const std::string& aPassword, std::string& anError) {
    const std::string& database = aStore.pathOf(aStore.headerName());
    std::string reason;
    std::vector<std::string> names;
    if (!aStore.list(names, reason)) {
        anError = "can not create new database " + database + ": " + reason;
        return false;
    }
    // Class or layout files without a header are a store that lost its
    // header: a new one over them would hand out the ids their objects have.
    std::string found;
    for (const std::string& name : names) {
        if (endsWith(name, ".cls") || endsWith(name, kFilesLayoutSuffix) ||
            name == aStore.journalName()) {
            found += (found.empty() ? "" : ", ") + name;
        }
    }
    if (!found.empty()) {
        anError = "database " + database + " is missing, but its directory holds the files " +
                  found + " of a store: no new store is made over them, and they are left as "
                  "they are";
        return false;
    }
    FilesHeader header;
    header.user = aUser;
    header.nextObjectID = 1;
    // With its journal, empty: every commit then appends to it or replaces
    // it (FilesStore.h).
    if (!makePasswordVerifier(aPassword, myPasswordIterations, header.passwordField, reason) ||
        !aStore.commitLocked({{aStore.journalName(), std::string()},
                              {aStore.headerName(), encodeHeader(header)}},
                             reason) ||
        !myDisk->reload(reason)) {
        anError = "can not create new database " + database + ": " + reason;
        return false;
    }
    myUser = header.user;
    myPasswordField = myOpenedPasswordField = header.passwordField;
    myVersions.clear();
    return true;
}

bool FilesDriver::close() {
    if (!myOpen) return true;
    // What the engine left uncommitted is written, as with a commit.
    const bool written = writeStore();
    returnObjectIDs();
    // A driver that wrote leaves the store in its class files; should that
    // fail, the journal keeps every commit and is read as it is, and close
    // reports what the write said.  One that only read changes no file, nor
    // does one that refused the journal (FilesHeaderView.h): it stays as
    // the evidence of what was lost.
    if (myWrote) {
        const String said = myErrorMessage;
        if (!foldJournal()) myErrorMessage = said;
    }
    myDisk->forget();
    myOpen = false;
    return written;
}

int FilesDriver::getVersion(const String& aName, const String& aKind) {
    const std::string key = text(aName) + "_" + text(aKind);
    auto set = myNewVersions.find(key);
    if (set != myNewVersions.end()) return set->second;
    auto found = myVersions.find(key);
    return found == myVersions.end() ? 0 : found->second;
}

bool FilesDriver::setVersion(const String& aName, const String& aKind, int aVersion) {
    // Recorded with the next commit, together with the storage the upgrade
    // built; a rollback forgets it.
    myNewVersions[text(aName) + "_" + text(aKind)] = aVersion;
    return true;
}

// The store keeps no stored code, views or association storage: links live
// in the records of both ends.
bool FilesDriver::dropClassProcedures(Class*) { return true; }
bool FilesDriver::createClassProcedures(Class*) { return true; }
bool FilesDriver::createView(Class*) { return true; }
bool FilesDriver::createAssociation(Association*) { return true; }

const String& FilesDriver::getErrorMessage() { return myErrorMessage; }

int& FilesDriver::getStatus() { return myStatus; }

unsigned long FilesDriver::newObjectID() {
    // 0 is no object id: the insert that gets it is refused, with this
    // message.
    if (!requireOpen()) return 0;
    if (myNextObjectID >= myReservedEnd && !reserveObjectIDs()) return 0;
    ++myTransactionIDs;
    return static_cast<unsigned long>(myNextObjectID++);
}

bool FilesDriver::reserveObjectIDs() {
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error)) {
        return fail("FILES DRIVER: no object id can be reserved in the store: " + error);
    }
    FilesHeader header = myDisk->header();
    const uint64_t next = nextIDOf(header);
    if (next > kLastObjectID) {
        return fail("FILES DRIVER: the store has handed out every object id it can keep");
    }
    const uint64_t demand = std::min(myTransactionIDs * kDemandGrowth, kLargestReservation);
    const uint64_t size = std::max(myReservationSize, demand);
    const uint64_t end = std::min(next + size, kLastObjectID + 1);
    // The header's next id moves beyond the block before any of its ids is
    // handed out, so that the header alone bounds every id any program
    // holds: the next program reserves after it, whatever else was lost.
    // (An entry in the journal, flushed.)  A header without generations
    // (written by another program of the format) records them now.
    header.nextObjectID = storedNextID(end);
    if (header.files.empty()) recordClassFiles(header);
    if (!writeHeaderLocked(header, error)) {
        return fail("FILES DRIVER: no object id can be reserved in the store: " + error);
    }
    return takeBlock(next, end, size);
}

bool FilesDriver::takeBlock(uint64_t aNext, uint64_t anEnd, uint64_t aSize) {
    myNextObjectID = aNext;
    myReservedEnd = anEnd;
    myReservationSize = std::min(aSize * kReservationGrowth, kLargestReservation);
    return true;
}

void FilesDriver::returnObjectIDs() {
    if (myNextObjectID >= myReservedEnd) return;
    // Only while the header's next id is still the end of this driver's
    // block: ids reserved after it by another program stay theirs.  Should
    // this fail, the ids are merely never used.
    FilesStore::Lock lock;
    std::string error;
    if (!myStore->lockExclusive(lock, error) || !myDisk->refresh(error)) return;
    FilesHeader header = myDisk->header();
    if (nextIDOf(header) != myReservedEnd) return;
    header.nextObjectID = storedNextID(myNextObjectID);
    if (writeHeaderLocked(header, error)) {
        myReservedEnd = myNextObjectID;
    }
}

void FilesDriver::recordClassFiles(FilesHeader& aHeader) {
    // A header without generations (written by another program of the
    // format): every class file there now was committed, and from now on
    // the header says so.
    std::vector<std::string> names;
    std::string error;
    if (!myStore->list(names, error)) return;
    for (const std::string& name : names) {
        if (endsWith(name, ".cls")) aHeader.files[name.substr(0, name.size() - 4)] = 1;
    }
}

}  // namespace Kov
