// FilesDriver.h: the flat-file storage driver.
//
// A FilesDriver keeps a model in one directory: the header file (the path
// given to open, normally ".../database.kov": user, password verifier, next
// object id, recorded versions) and one class file "<class name>.cls" per
// class.  Each class it touches is loaded into an in-memory table (FTable);
// the engine's object and link operations change only the tables, and
// commit writes the header and the changed class files in one atomic step
// (FilesStore).  rollback forgets the changed tables so they are read again.
//
// Files that exist but cannot be read, or are damaged or cut short, are
// never taken for empty: open fails on such a header, and a class whose
// file is like that is refused (every operation on it fails, and its file
// is never rewritten).
//
// The engine reaches the driver only through DBDriver; tests and the
// driver's own cursors use the public members below directly.
//
// Thread-safety: a driver is used by one model at a time, on its thread.
// Different drivers share nothing.
#ifndef KOV_DRIVERS_FILES_FILES_DRIVER_H
#define KOV_DRIVERS_FILES_FILES_DRIVER_H

#include <db/DBDriver.h>
#include <drivers/files/FTable.h>
#include <drivers/files/FileSystem.h>
#include <drivers/files/FilesStore.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kov {

class FilesSetHandler;

class FilesDriver : public DBDriver {
public:
    // Status codes of getStatus().
    enum { StatusOK = 0, StatusRemoved = 2, StatusRestricted = 3 };

    // A new, unopened driver on the platform's file system.
    static FilesDriver* create();
    explicit FilesDriver(FileSystem& aFileSystem = posixFileSystem());
    ~FilesDriver() override;

    bool open(const String& aUser, const String& aPassword, const String& aDatabase,
              const String& aHost) override;
    bool close() override;
    int getVersion(const String& aName, const String& aKind) override;
    bool setVersion(const String& aName, const String& aKind, int aVersion) override;
    bool createClass(Class* aClass) override;
    bool dropClassProcedures(Class* aClass) override;
    bool createClassProcedures(Class* aClass) override;
    bool createView(Class* aClass) override;
    bool createAssociation(Association* anAssociation) override;
    const String& getErrorMessage() override;
    int& getStatus() override;
    unsigned long newObjectID() override;
    bool commit() override;
    bool rollback() override;
    bool add(Instance* a, const String& aRole, Instance* b, const String& bRole,
             Association* anAssociation, bool aWritten) override;
    bool add(Instance* anInstance) override;
    bool update(Instance* anInstance) override;
    bool remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation, bool aWritten) override;
    bool remove(Instance* anInstance) override;
    bool refresh(Instance* anInstance) override;
    bool lock(Instance* anInstance) override;
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated) override;
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) override;

    // The iterations of the password hash of stores that open() creates.
    // The default is the environment variable KOV_FILES_PASSWORD_ITERATIONS
    // when it holds a number from 1 to kMaxPasswordIterations, otherwise
    // kDefaultPasswordIterations.  Existing stores keep their own count.
    void setPasswordIterations(uint32_t anIterations) { myPasswordIterations = anIterations; }
    uint32_t getPasswordIterations() const { return myPasswordIterations; }

    bool isOpen() const { return myOpen; }
    // The store's directory ("." for a bare file name); empty before open.
    std::string getDirectory() const;
    // The loaded table of a class, loading it on first use; null, with the
    // error message set, when the class's file cannot be used.
    FTable* getTable(Class* aClass);
    // The same, read again first when the class has no uncommitted changes
    // and its file was replaced since (by another driver or process).
    FTable* getFreshTable(Class* aClass);
    // The table of a class if it is loaded, without loading it.
    FTable* findTable(Class* aClass) const;
    // Changes whenever a loaded table is dropped (by a rollback, or to be
    // read again): a table pointer taken before is then no longer valid.
    uint64_t getTableGeneration() const { return myTableGeneration; }

private:
    bool fail(const std::string& aMessage);
    bool requireOpen();
    bool isDirty(Class* aClass) const;
    void markDirty(Class* aClass);
    bool writeStore();
    bool changeLink(Instance* anInstance, const String& aRole, Instance* aPartner,
                    Association* anAssociation, bool anAdd);
    // The instance's values through its handle(); false, with the message,
    // when they do not fit the table or the store.
    bool readValues(Instance* anInstance, FilesSetHandler& aHandler);
    bool detachFormerPartner(Instance* anInstance, uint32_t aFormer, const String& aRole,
                             Association* anAssociation);

    FileSystem& myFileSystem;
    std::unique_ptr<FilesStore> myStore;
    bool myOpen;
    uint32_t myPasswordIterations;
    std::string myDatabase;
    std::string myUser;
    std::string myPasswordField;
    std::unordered_map<std::string, std::unique_ptr<FTable>> myTables;
    uint64_t myTableGeneration;
    std::vector<Class*> myDirtyClasses;
    uint64_t myNextObjectID;
    std::map<std::string, int32_t> myVersions;
    String myErrorMessage;
    int myStatus;
};

}  // namespace Kov

#endif
