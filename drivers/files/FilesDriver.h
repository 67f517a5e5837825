// FilesDriver.h: the flat-file storage driver.
//
// A FilesDriver keeps a model in one directory: the header file (the path
// given to open, normally ".../database.kov": user, password verifier, next
// object id, recorded versions, the generation of each class file), one
// class file "<class name>.cls" per class and beside it the layout its
// records were written in, "<class name>.layout".  Each class it touches is
// loaded into an in-memory table (FTable); the engine's object and link
// operations change only the tables, and commit writes the header and the
// changed class files in one atomic step (FilesStore).  rollback forgets the
// changed tables and versions, so they are read again.
//
// Several programs may share a store.  Object ids are reserved under the
// store's lock, a block at a time, from the header's next id, which the
// reservation moves beyond the block: the header alone bounds every id
// handed out, so none is handed out twice.  Ids are unique in the whole
// store: adding an object under an id any class holds fails rather than
// replace or shadow the object, and a class that holds an id another class
// holds is refused as damage (FIdHolders.h).  The store referees every
// change: each operation is applied to the tables only where they hold what
// the transaction read (FilesReferee.h), and kept; a commit runs under the
// lock, and when another program committed a class since its table was
// read (or an operation found a table other than it expected), the
// transaction's operations are applied again, in order, to the store as it
// is then (FilesDriverReplay.cpp).  The first that finds the store other
// than the transaction read it fails the commit, which then changes
// nothing.
//
// Files that exist but cannot be read, or are damaged or cut short, are
// never taken for empty: open fails on such a header, and a class whose
// file is like that is refused (every operation on it fails, and its file
// is never rewritten).  So is a class whose file is missing although the
// header says it was committed, or is not the file whose size and checksum
// the header records, and one declared in another layout than the store
// keeps for it.  createClass carries a class's records into its new
// layout when the model is upgraded.
//
// The engine reaches the driver only through DBDriver; tests and the
// driver's own cursors use the public members below directly.
//
// Thread-safety: a driver is used by one model at a time, on its thread.
// Different drivers share nothing.
#ifndef KOV_DRIVERS_FILES_FILES_DRIVER_H
#define KOV_DRIVERS_FILES_FILES_DRIVER_H

#include <db/DBDriver.h>
#include <drivers/files/FIdHolders.h>
#include <drivers/files/FTable.h>
#include <drivers/files/FileSystem.h>
#include <drivers/files/FilesHeaderView.h>
#include <drivers/files/FilesOperation.h>
#include <drivers/files/FilesReferee.h>
#include <drivers/files/FilesStore.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kov {

class FilesSetHandler;
class Model;

class FilesDriver : public DBDriver {
public:
    // A new, unopened driver on the platform's file system.
    static FilesDriver* create();
    explicit FilesDriver(FileSystem& aFileSystem = posixFileSystem());
    ~FilesDriver() override;

    // The store: its lock, header and ids (FilesDriver.cpp).
    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    int getVersion(const String& aName, const String& aKind) override;
    bool setVersion(const String& aName, const String& aKind, int aVersion) override;
    unsigned long newObjectID() override;
    const String& getErrorMessage() override;
    int& getStatus() override;

    // Views, procedures and link tables are nothing to a flat-file store
    // (links live in the records): these answer true at once
    // (FilesDriver.cpp).
    bool createAssociation(Association* anAssociation) override;
    bool createView(Class* aClass) override;
    bool dropClassProcedures(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;
    // A class's file and layout (FilesDriverTables.cpp).
    bool createClass(Class* aClass) override;

    // Records, changed in the loaded tables until commit
    // (FilesDriverObjects.cpp).  refresh of an object the store no longer
    // holds marks it removed.
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* anInstance) override;
    // Links, kept in the link fields of the records at their ends
    // (FilesDriverObjects.cpp).  aWritten and the association's
    // pluralities say whose stored version the link steps, as the engine
    // stepped them (db/DBDriver.h).
    bool add(Instance* a, const String& aRole, Instance* b, const String& bRole,
             Association* anAssociation, bool aWritten) override;
    bool remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation, bool aWritten) override;
    // The changed tables written, through the journal or whole
    // (FilesDriverCommit.cpp), or dropped.
    bool commit() override;
    bool rollback() override;

    // Selections over a loaded table (FilesSelection.cpp).
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

    // The iterations of the password hash of stores that open() creates.
    // The default is the environment variable KOV_FILES_PASSWORD_ITERATIONS
    // when it holds a number from 1 to kMaxPasswordIterations, otherwise
    // kDefaultPasswordIterations.  Existing stores keep their own count.
    void setPasswordIterations(uint32_t anIterations) { myPasswordIterations = anIterations; }
    uint32_t getPasswordIterations() const { return myPasswordIterations; }
    // The journal always has room up to this many bytes; past it, up to a
    // quarter of the class files' bytes, and a commit beyond that folds it.
    // The default is the environment variable KOV_FILES_JOURNAL_LIMIT when
    // it holds a number, otherwise kDefaultJournalLimit.
    static constexpr uint64_t kDefaultJournalLimit = 1 << 20;
    void setJournalLimit(uint64_t aLimit) { myJournalLimit = aLimit; }

    bool isOpen() const { return myOpen; }
    // The store's directory ("." for a bare file name); empty before open.
    std::string getDirectory() const;
    // The loaded table of a class, loading it on first use; null, with the
    // error message set, when the class's file cannot be used.
    FTable* getTable(Class* aClass);
    // The same, read again first when the class has no uncommitted changes
    // and another driver or program committed it since.
    FTable* getFreshTable(Class* aClass);
    // getFreshTable for each of aClasses, looking at the store once for
    // them all (one instant, as a cursor starts); false, with the error
    // message set, at the first class whose file cannot be used.
    bool getFreshTables(const std::vector<Class*>& aClasses);
    // The same, giving the tables too, one per class in aClasses' order
    // (valid until getTableGeneration() changes).
    bool getFreshTables(const std::vector<Class*>& aClasses, std::vector<FTable*>& aTables);
    // The table of a class if it is loaded, without loading it.
    FTable* findTable(Class* aClass) const;
    FTable* findTable(const std::string& aName) const;
    // Changes whenever a loaded table is dropped or replaced (by a rollback,
    // a commit, or to be read again): a table pointer taken before is then
    // no longer valid.
    uint64_t getTableGeneration() const { return myTableGeneration; }
    // Folds the journal into the class files, under the store's lock, when
    // it holds any entry (or only an append cut short, which goes).  close()
    // does it for a driver that wrote to the store; one that only read
    // changes no file.  False, with the error message set, when the journal
    // or a class it changed cannot be read, or the files cannot be written.
    bool foldJournal();

private:
    // getFreshTable; aLooked says whether the store was looked at already
    // in the same step, and is set once it was.
    FTable* freshTable(Class* aClass, bool& aLooked);
    // The table of aClass that freshTable found to be of the file the
    // header names, without a lookup by name; null when there is none, or
    // the class has uncommitted changes.  It is freshTable's answer while
    // the store holds nothing new and neither the header nor the loaded
    // tables changed since it was confirmed (confirmedStale()).
    FTable* confirmedTable(Class* aClass);
    // The view brought up to the store, unless aLooked says that was done
    // in the same step already: one look at the files while nothing was
    // committed, else the view refreshed under the shared lock.  Sets
    // aLooked; false, with the error message set, when the store cannot be
    // read.
    bool lookAtStore(bool& aLooked);
    void confirm(Class* aClass, FTable* aTable);
    // Whether the header or the loaded tables changed since the tables
    // remembered were confirmed.
    bool confirmedStale() const;
    // What the store holds of one class, read under its lock.
    struct StoredClass {
        FTable::Origin origin;
        std::string bytes;              // the class file, when origin.exists
        std::optional<FLayout> layout;  // the layout file, when there is one
    };

    bool fail(const std::string& aMessage);
    bool requireOpen();
    // How update, remove and refresh start on anInstance: the status
    // cleared, then its class's table (read again first when aFresh, as
    // getFreshTable); null, with the error message set, when the store is
    // not open or the table cannot be used.
    FTable* startOn(Instance* anInstance, bool aFresh);
    bool openStore(FilesStore& aStore, const std::string& aUser, const std::string& aPassword,
                   std::string& anError);
    bool createStore(FilesStore& aStore, const std::string& aUser, const std::string& aPassword,
                     std::string& anError);
    bool isDirty(Class* aClass) const;
    void markDirty(Class* aClass);
    void dropTable(const std::string& aName);
    // Puts a table into myTables, its ids into myHolders.  Null, placing
    // nothing, when another class holds one of its ids (aClash says which).
    FTable* placeTable(const std::string& aName, std::unique_ptr<FTable> aTable,
                       FIdHolders::Clash& aClash);
    // The table of every concrete class of aModel loaded, so that myHolders
    // knows every id the store holds; a class whose files cannot be used
    // is passed over (its operations fail on their own).  Looked at again
    // only once the tables or the store changed.
    void loadEveryClass(Model* aModel);
    std::string recordedVersionText(Class* aClass) const;

    // Tables.
    bool checkClassName(Class* aClass);
    bool readStoredClass(Class* aClass, StoredClass& aStored);
    // Whether aBytes are the class file of aName that the header records;
    // false, with the error message set, when not.
    bool matchesHeader(const std::string& aName, std::string_view aBytes);
    std::unique_ptr<FTable> tableOf(Class* aClass, const FLayout& aDeclared,
                                    StoredClass& aStored);
    void storeLayout(Class* aClass, FTable& aTable);
    FTable::Origin originOf(const std::string& aName, const FilesHeader& aHeader);

    // Object ids.
    bool reserveObjectIDs();
    // The block reserved, [aNext, anEnd), becomes the driver's; the next
    // one is sized from aSize.
    bool takeBlock(uint64_t aNext, uint64_t anEnd, uint64_t aSize);
    void returnObjectIDs();

    // Commit.
    bool writeStore();
    // Under the exclusive lock, with the view current: the header written
    // alone, as a journal entry, flushed.  A header that no entry can carry
    // (FilesHeaderFormat.h) folds the journal with it.  The view is current
    // again afterwards, or forgotten.
    bool writeHeaderLocked(const FilesHeader& aHeader, std::string& anError);
    // Under the exclusive lock: the journal folded and aHeader written, in
    // one atomic step.  The view is read again afterwards, or forgotten.
    bool foldWithHeader(const FilesHeader& aHeader, std::string& anError);
    // Numbers an entry as the journal's next and encodes it.
    bool encodeForJournal(FilesJournalEntry& anEntry, std::string& aBytes, std::string& anError);
    // Appends a commit's entry (aBytes, the encoding of anEntry, whose
    // header is aHeader) to the journal and hands it to the view; false
    // when it is not on disk.
    bool appendToJournal(FilesJournalEntry anEntry, const std::string& aBytes,
                         const FilesHeader& aHeader, std::string& anError);
    // Whether a commit of anEntryBytes more may go to the journal rather
    // than fold it: the journal stays within a fraction of the store.
    bool journalHasRoom(uint64_t anEntryBytes);
    bool mergeVersions(FilesHeader& aHeader);
    void recordClassFiles(FilesHeader& aHeader);
    // The files of one changed class; aHeader gets the class file's next
    // generation.
    struct PreparedClass {
        Class* aClass = nullptr;
        std::string name;
        FTable* table = nullptr;  // with this transaction's changes
        bool existed = false;     // the class file was there
    };
    bool prepareClass(Class* aClass, FilesHeader& aHeader, PreparedClass& aPrepared);
    // Whether these changes can go to the journal (record changes of
    // classes whose class and layout files exist, none changing both more
    // than 1024 records and more than a quarter of its class).
    bool canJournal(const std::vector<PreparedClass>& aPrepared) const;
    // The records of anEntry, whose header change is already in it.
    bool journalEntryOf(const std::vector<PreparedClass>& aPrepared, FilesJournalEntry& anEntry);
    bool wholeFilesOf(const std::vector<PreparedClass>& aPrepared, const FilesHeader& aHeader,
                      std::vector<FilesNewFile>& aFiles);

    // An operation that reached the driver: kept for the commit, or,
    // refused (applied false), failed at once where the tables it read are
    // what the store holds and nothing earlier was left to the commit; else
    // left to the commit to decide.
    bool keep(FilesOperation& anOp, bool anApplied, const FilesReferee::Refusal& aRefusal);
    // Whether the table of anOp's classes are those the store holds now.
    bool isCurrent(const FilesOperation& anOp);
    // Whether aClass's table is loaded and of the class file the header
    // (as last read) names.
    bool isCurrent(Class* aClass);
    // Makes or takes back a link (anAdd) between a and b.
    bool changeLink(Instance* a, const String& aRole, Instance* b, const String& bRole,
                    Association* anAssociation, bool aWritten, bool anAdd);
    // An end of a link: its object's class, loaded, id and end of aRole;
    // false, with the message, when the class cannot be used or has no
    // such end, or the id does not fit the store.
    bool endOf(Instance* anInstance, const String& aRole, Association* anAssociation,
               FilesOperation::End& anEnd);
    // The instance's values through its handle(); false, with the message,
    // when they do not fit the table or the store.
    bool readValues(Instance* anInstance, FilesSetHandler& aHandler);
    // A new transaction: no operation kept.
    void forgetOperations();

    // Replaying (FilesDriverReplay.cpp), under the exclusive lock with the
    // view current.
    struct SetAside;
    // The classes the transaction changed or names in an operation.
    std::vector<Class*> involvedClasses() const;
    // Whether the commit must apply the operations again to what the
    // store holds now, rather than write the tables as they are.
    bool mustReplay();
    // The transaction's operations applied again to the store as it is now;
    // false, with the message and status, at the first refused
    // (refuseTransaction).
    bool replayLocked();
    // Takes what the transaction made of aClass out of its table, leaving
    // the table as the store holds the class now (read again when another
    // program committed it); false, with the message, when it cannot be
    // read.
    bool setAside(Class* aClass, SetAside& anAside);
    // The objects the transaction added, back in: their values as it left
    // them, their links made again by the operations.
    bool addAgain(SetAside& anAside);
    bool replayOperation(const FilesOperation& anOp, std::vector<SetAside>& anAsides,
                         FilesReferee& aReferee);
    // A commit refused: the tables of every class involved dropped, to be
    // read again as the store holds them, and the transaction forgotten,
    // as a rollback forgets it; false, with aRefusal's message and status.
    bool refuseTransaction(const FilesReferee::Refusal& aRefusal);

    FileSystem& myFileSystem;
    std::unique_ptr<FilesStore> myStore;
    std::unique_ptr<FilesHeaderView> myDisk;
    bool myOpen;
    uint32_t myPasswordIterations;
    uint64_t myJournalLimit;
    // The bytes of the class files, and the header reading they go with.
    std::optional<std::pair<uint64_t, uint64_t>> myClassBytes;
    std::string myDatabase;
    std::string myUser;
    // The password field the next header write keeps, and the one the
    // header held at open (they differ once a password kept as given is
    // replaced by its verifier).
    std::string myPasswordField;
    std::string myOpenedPasswordField;
    std::unordered_map<std::string, std::unique_ptr<FTable>> myTables;
    uint64_t myTableGeneration;
    // The table findTable(Class*) found last, its name and the generation
    // it was found in: every insert and update of a bulk insert asks for
    // the same class's table, and a lookup by name makes a string and
    // hashes it.  A table leaves myTables only through dropTable, which
    // moves the generation on.
    mutable FTable* myLastTable = nullptr;
    mutable std::string myLastTableName;
    mutable uint64_t myLastTableGeneration = 0;
    // Tables freshTable found to be of the files the header names, at the
    // header change (FilesHeaderView::headerChanges()) and table generation
    // below: a lazy fetch asks for the same few classes' tables each time.
    // Emptied at open (a new view counts from the start).
    struct Confirmed {
        Class* of;
        FTable* table;
    };
    std::vector<Confirmed> myConfirmed;
    uint64_t myConfirmedHeader = 0;
    uint64_t myConfirmedTables = 0;
    std::vector<Class*> myDirtyClasses;
    // The class of every id the loaded tables hold.
    FIdHolders myHolders;
    // What loadEveryClass loaded for: the model, the table generation and
    // the header change it left.
    Model* myEveryClassOf = nullptr;
    uint64_t myEveryClassTables = 0;
    uint64_t myEveryClassHeader = 0;
    // The values of the object being stored: one list serves every insert
    // and update (FilesSetHandler.h).
    std::vector<FValue> myStoredValues;
    // The operations of the transaction, in the order they came
    // (FilesOperation.h), and whether one of them was refused and left to
    // the commit, which then applies them all again.
    std::vector<FilesOperation> myOperations;
    bool myLeftToCommit = false;
    // The version steps of the operations left to the commit, by object id:
    // the tables do not hold them, the program's objects do.
    std::unordered_map<uint32_t, uint32_t> myStepsLeftToCommit;
    FilesReferee myReferee{myHolders};
    // Object ids reserved: myNextObjectID up to, not
    // including, myReservedEnd; the next reservation takes
    // myReservationSize, or more when the transaction has taken
    // myTransactionIDs ids since the last commit or rollback.
    uint64_t myNextObjectID;
    uint64_t myReservedEnd;
    uint64_t myReservationSize;
    uint64_t myTransactionIDs = 0;
    // Whether this driver wrote to the store since it was opened.
    bool myWrote = false;
    // The versions as committed, and those set since.
    std::map<std::string, int32_t> myVersions;
    std::map<std::string, int32_t> myNewVersions;
    String myErrorMessage;
    int myStatus;
};

}  // namespace Kov

#endif
