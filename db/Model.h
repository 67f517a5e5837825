// Model.h: where an application enters the system.
//
// An application derives one class from Model, passes the model's name (and
// optionally a cache size) to the constructor and implements defineModel(),
// which declares the persistent classes with addClass (name, version,
// factory), setAbstract, subclassOf and addIndex.  Associations form from
// the members the classes report.
//
//     model.open("kovflsm13", user, password, "/data/lib/database.kov", "");
//     model.startTransaction();
//     ... Class::newInstance, setters, links, remove ...
//     model.commit();          // or rollback(); later undo() / redo()
//     model.close();
//
// open() takes a driver from the process-wide driver cache (same driver
// name, user, password, database and host) or loads one by name, opens it
// and brings the store up to the declared versions.  A store that records
// a newer version of the model or of a class than the program declares is
// refused (DBOPENERR): it was written by a newer program, or is damaged.  close() empties the
// cache of objects (every registered pointer becomes null), clears the undo
// history and hands the driver to the driver cache.
//
// Errors are raised through Kov::Exception::handle.  The model's own
// operations raise: open ALREADYOPEN, DEFERR, DRVERR (after the warning
// LOADLIB or the error LOADDRIV of the driver manager), DBOPENERR, and in
// the upgrade DEFERR (a name the store cannot take, before any change),
// DELCLS, CRECLS, CREVW, CREASS, VERSFAIL and ROLLFAIL; close
// ROLLFAIL and DBCLSERR; addClass DEFERR; commit COMFAIL; rollback
// ROLLFAIL; add ADDERR and CACHEDUP; update CHGERR; refresh REFRFAIL; lock
// LOCKFAIL; undo and redo MDLUNDO, MDLREDO and UNDOREDO; every operation
// that needs the store NOTOPEN on a closed model; the thread check MTERR.
// getInstance runs a selection (SELFAIL, db/Selection.h).  A store may
// raise a code of its own first (VALRANGE, BADNAME, ODBCLib, ...), which
// the model's code then follows.  Every code, its meaning and what the caller does:
// docs/errors.md.
//
// Thread-safety: a model belongs to the first thread that opens, closes,
// starts, commits or rolls back a transaction, undoes, redoes, selects,
// collects or adds an association; another thread gets the fatal MTERR.
// The driver cache is shared by every model of the process and is locked.
#ifndef KOV_DB_MODEL_H
#define KOV_DB_MODEL_H

#include <db/Export.h>
#include <db/Hashtables.h>
#include <db/Lists.h>
#include <db/Mutex.h>
#include <db/String.h>
#include <db/ThreadCheck.h>

#include <memory>
#include <ostream>

namespace Kov {

class AssociatedClass;
class Association;
class Cache;
class Class;
class DBDriver;
class DBDriverSelection;
class DriverCache;
class Instance;
class ModelHome;
class PointerBase;
class SelectionDefinition;
class Transaction;

class KOV_API Model {
public:
    typedef Instance* (*Factory)(Class* aClass);

    explicit Model(const String& aName, int aCacheSize = 10000);
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The application's declarations; the engine calls it on the first open.
    virtual void defineModel() = 0;

    // Declaring.
    Class* addClass(const String& aName, int aVersion, Factory aFactory);
    Class* addClass(Class* aClass);
    void addAssociation(Association* anAssociation);
    void setVersion(int aVersion);
    int getVersion() const;
    const String& getName() const;
    Class* getClass(const String& aName) const;
    Association* getAssociation(const String& aName) const;
    const ValPtrHashtable<String, Class>& getClasses() const;
    const ValPtrHashtable<String, Association>& getAssociations() const;

    // Opening and closing.
    void open(const String& aDriverName, const String& aUser,
              const String& aPassword, const String& aDatabase,
              const String& aHost);
    void close();
    bool isOpen() const;
    DBDriver* getDriver() const;
    void traceSQLTo(std::ostream& aStream);
    void disableSQLTrace();
    // The most drivers the process-wide driver cache keeps (0 by default).
    static void setDriverCacheSize(int aSize);
    // Asks the library to use huge pages for the process's heap, as
    // KOV_HUGE_PAGES=on does (db/HeapPages.h says what that changes for
    // the process, and when it still does nothing).  Call it before the
    // first model; answers whether the library acts.
    static bool useHugePages();

    // Transactions.  A rollback (also that of a failed commit) reads the
    // changed objects again from the store; a new object of the rolled-back
    // transaction is marked removed and loses its object id, so that no
    // lookup finds it and nothing of it is written; it is kept while a
    // Pointer holds it.
    void startTransaction();
    bool transactionStarted() const;
    void commit();
    void rollback();

    // Links, queued in the current transaction.  The roles are those under
    // which each instance's member holds the link.
    void add(Instance* a, const String& aRole, Instance* b, const String& bRole,
             Association* anAssociation);
    void remove(Instance* a, const String& aRole, Instance* b, const String& bRole,
                Association* anAssociation);

    // The store.  refresh reads the stored object into the instance: one
    // that changed in the store fires instanceChanged, one that is gone is
    // marked removed and fires instanceRemoved; a refresh the driver could
    // not do raises REFRFAIL.  The links of an object read take what the
    // store holds, and the cached partners' ends that the read shows to
    // have moved ask the store when next asked; none of them is read.
    void refresh(Instance* anInstance);
    void lock(Instance* anInstance);
    SelectionDefinition* defineSelection(AssociatedClass* anAssociated);
    DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition);

    // The cache.
    Instance* get(unsigned long anObjectID);
    void set(Instance* anInstance);
    // The object with that id in aClass or its subclasses, from the cache
    // or else from the store; null when there is none (also when the cache
    // holds that id under an unrelated class).
    Instance* getInstance(unsigned long anObjectID, Class* aClass);
    void addPointer(PointerBase* aPointer);
    void removePointer(PointerBase* aPointer);
    void garbageCollect();

    // Undo and redo of committed transactions.
    void undo();
    void redo();
    bool isUndoable() const;
    bool isRedoable() const;
    void setMaxUndoSize(int aSize);
    int getMaxUndoSize() const;

protected:
    // Called through the home the model hands its classes (Instance::add,
    // change and remove).
    void add(Instance* anInstance);
    void update(Instance* anInstance);
    void remove(Instance* anInstance);

    DBDriver* getCachedDriver();
    void cacheDriver(DBDriver* aDriver);
    // Brings the store up to the declared versions.  False when a step
    // failed and an installed handler returned: then no version is
    // recorded, and open() rolls the driver back.
    bool updateModel();

    static Mutex myMutex;
    static PtrList<DriverCache> myDriverCache;
    static int myDriverCacheSize;

private:
    // The home the model hands to its classes (engine-internal): how the
    // engine's objects, selections and undo steps reach the model.
    friend class ModelHome;

    // The driver of an open model.  On a closed model raises the ERROR
    // NOTOPEN in aContext and, should the handler return, answers null
    // (the caller then does nothing).
    DBDriver* requireDriver(const char* aContext) const;
    // refresh() without what follows for the object's links: true when the
    // stored object was read into anInstance.
    bool readAgain(Instance* anInstance);
    // What open() runs in place of a bare defineModel(): defineModel() when
    // no class is declared yet, then the check of the declarations.  Every
    // association end takes the most general class that reports it
    // (whatever the order of the addClass and subclassOf calls); an
    // association that only one class declares, and a class or association
    // whose table would bear a name the database stores make for something
    // else (StoreNames.h), raise the ERROR DEFERR.  False when one was
    // raised (and an installed handler returned).
    bool define();
    // The upgrade and its commit, rolled back on any failure; the upgrade
    // lock is given back either way.
    void upgradeStore();
    // Gives the upgrade lock back; a store that keeps it is closed.
    void endUpgrade();

    String myDriverName;
    String myUser;
    String myDatabase;
    String myHost;
    // Kept only to match driver-cache entries; never written or shown.
    String myPassword;
    String myName;
    ValPtrHashtable<String, Class> myClasses;
    ValPtrHashtable<String, Association> myAssociations;
    int myVersion;
    std::unique_ptr<DBDriver> myDriver;
    std::unique_ptr<Transaction> myTransaction;
    std::unique_ptr<Cache> myCache;
    std::unique_ptr<ModelHome> myHome;
    std::ostream* myTraceStream;
    ThreadCheck myThreadCheck;
    // How often the model was closed: a selection started before a close
    // must not move its cursors, whose driver may be gone.
    unsigned long myClosings;
    // Classes and associations replaced under their name: no longer reached
    // through the tables but maybe still through other schema objects, so
    // they live as long as the model.
    PtrList<Class> myRetiredClasses;
    PtrList<Association> myRetiredAssociations;
};

}  // namespace Kov

#endif
