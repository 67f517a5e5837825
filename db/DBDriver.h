// DBDriver.h: the storage driver interface, the base code every driver
// carries, and the driver entry.
//
// Every store is reached through a class derived from DBDriver, living in a
// plug-in library of its own that exports one plain function:
//
//     KOV_DRIVER_ENTRY Kov::DBDriver* gdd();   // a new, unopened driver
//
// The engine calls the operations below in a fixed order (trace, when the
// model has a stream, so that the opening's statements show too; open;
// versions and the upgrade passes; commit or rollback; then object ids as
// instances are added, the queued actions and commit at Model::commit,
// refresh, lock, selections whenever asked; close when the driver cache
// evicts it) and reads their results: false means failure, with the text of
// the error in getErrorMessage() and a status in getStatus(), one of
// DBDriver::Status (an int at the interface, so that drivers built against
// an older header keep working):
//     StatusNone (0) nothing to report, StatusChanged (1) refresh found the
//     stored object changed and loaded it again, StatusGone (2) the stored
//     object is gone, StatusRestricted (3) remove refused because stored
//     links of a restricted association remain, StatusUnreadable (4)
//     getVersion could not read the store's records (its answer is no
//     version).
// defineSelection, fetch and the cursors report failure by raising a
// Kov::Exception (SELFAIL in Selection::next).  The engine turns a false
// result into its own error quoting the driver's text (docs/errors.md: which
// operation gives which code).
//
// Version kinds: "MODEL" (with the model's name) and "CLASS" (with a class
// name); a store keeps one version per (name, kind), 0 when it has none.
// A store whose upgrade changes anything that can outlive a failure (the
// SQL stores) records, before its first change, the version the model is
// being upgraded to under the kind "UPGRADE" (with the model's name;
// DBDriver::UpgradeKind), so that the record stands whenever a change does,
// and removes it with the model's new version: the engine reads it at
// every open and refuses a program that declares an older model version
// than an upgrade that has begun.
// One upgrade at a time.  Before an upgrade changes anything, the engine
// takes the store's upgrade lock of the model (beginUpgrade), reads the
// versions again (another program may have upgraded the store while this
// one waited), upgrades, commits or rolls back, and gives the lock back
// (endUpgrade), however the upgrade ended.  The store holds the lock for
// the driver's session, not for a transaction: the upgrade's own commits
// (a store that commits each change of its schema) do not free it.  When a
// program ends without giving it back (a crash), the store frees it
// itself, and the next program finishes the upgrade from the records
// above.  beginUpgrade waits at most aWaitSeconds for a lock that another
// program holds; false when it could not take it, with a text saying that
// another program is upgrading the store and what to do then.  A store
// whose upgrade is one commit under a lock of its own (the flat-file
// store) needs no other and takes this one by doing nothing.
// getVersion has no failure result: a read that fails answers 0, leaves
// its text in getErrorMessage() and sets the status to StatusUnreadable,
// which tells it from a store without the record (the engine sets the
// status to StatusNone before it asks, and refuses to open a store whose
// versions it cannot read).  setVersion answers false when the version
// could not be recorded, also when it could not read the stored one first.
//
// The store referees every link and removal at commit.  Other programs may
// have changed the store since this one read its objects; the engine passes
// what the transaction read, and the store checks it against what it holds
// at commit, inside its lock or transaction, each operation against the
// store as the earlier ones of the same commit left it.  A link add(a, b)
// means the transaction read a and b unlinked from each other (a one-end
// holding no partner, a many-end not holding the other); a link remove
// means it read them linked at both ends.  The first check that fails
// refuses the commit: the operation (or commit) answers false with a text
// that names the object and the association, and nothing of the
// transaction is stored.
//   1. A link is made or taken back only between two objects the store
//      holds at that point of the commit (stored before or inserted earlier
//      in it, not removed by another program or earlier in it).
//   2. Each end is compared and set: a link add needs each one-end empty
//      and sets it, and adds the one partner to each many-end that does not
//      hold it; a link remove needs each one-end to hold the partner and
//      clears it, and takes the one partner out of each many-end that holds
//      it.  A many-end changes only by such single entries, never by
//      writing a program's whole list.  A store may check a's own one-end
//      through a version-checked write of a's record, as long as every
//      write of a one-end by any program steps that record's version.  A
//      link that this commit made or took back already is found as it left
//      it (the engine queues each of two additions of one link): the repeat
//      changes nothing but the versions the engine stepped.
//   3. remove(instance) needs the object stored, and after the
//      transaction's own unlinks earlier in the commit no link of it at any
//      end: one left was made by another program since, or never read.
//      Under a restricting association that is StatusRestricted with the
//      store's restricted text; otherwise StatusChanged, with a text telling
//      that another program linked it since it was read.  A store cascades
//      nothing of its own: the engine cascades over what the program read.
//   4. update(instance) of an object the store no longer holds is refused,
//      never answered as written.
//   5. refresh of an object the store no longer holds answers StatusGone
//      and marks the instance removed (Instance::setRemoved).
//   6. The stored versions step exactly where the engine stepped the
//      program's (add and remove below), so that after a commit the two
//      agree and no later refresh reports a change that did not happen.
//
// The caller of gdd owns the driver and deletes it through the virtual
// destructor.  The instances passed belong to the model's cache; a driver
// never deletes one.
//
// Thread-safety: a driver is used by one model at a time, on that model's
// thread; a cached driver may be handed to a model on another thread.
#ifndef KOV_DB_DB_DRIVER_H
#define KOV_DB_DB_DRIVER_H

#include <db/Export.h>
#include <db/String.h>

#include <ostream>

namespace Kov {

class AssociatedClass;
class Association;
class Class;
class DBDriverSelection;
class Instance;
class SelectionDefinition;

class KOV_API DBDriver {
public:
    // What getStatus() reports beside a failure (see above).
    enum Status : int {
        StatusNone = 0,
        StatusChanged = 1,
        StatusGone = 2,
        StatusRestricted = 3,
        StatusUnreadable = 4
    };

    // The version kind of an upgrade under way (see above).
    static constexpr const char* UpgradeKind = "UPGRADE";

    DBDriver() : myTraceStream(nullptr), myTracing(false) {}
    virtual ~DBDriver() {}
    DBDriver(const DBDriver&) = delete;
    DBDriver& operator=(const DBDriver&) = delete;

    // Deletes the driver through its own destructor.
    virtual void destroy() { delete this; }

    virtual bool open(const String& aUser, const String& aPassword,
                      const String& aDatabase, const String& aHost) = 0;
    virtual bool close() = 0;
    virtual int getVersion(const String& aName, const String& aKind) = 0;
    virtual bool setVersion(const String& aName, const String& aKind, int aVersion) = 0;
    virtual bool createClass(Class* aClass) = 0;
    virtual bool dropClassProcedures(Class* aClass) = 0;
    virtual bool createClassProcedures(Class* aClass) = 0;
    virtual bool createView(Class* aClass) = 0;
    virtual bool createAssociation(Association* anAssociation) = 0;
    virtual const String& getErrorMessage() = 0;
    virtual int& getStatus() = 0;
    virtual unsigned long newObjectID() = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    // Stores one link.  aRole/bRole are the roles under which a's and b's
    // members hold it.  When a's end has plurality one the link lives in
    // a's record; aWritten says a's record is written by an action of the
    // same commit anyway.  The engine has stepped the version of every
    // record the link changes before the call: a's unless aWritten, and in
    // a one-to-one association b's too unless b is removed (its record
    // goes later in the commit).  A driver steps no version in memory: a
    // rollback takes back the engine's steps, and only those.
    virtual bool add(Instance* a, const String& aRole, Instance* b,
                     const String& bRole, Association* anAssociation,
                     bool aWritten) = 0;
    virtual bool add(Instance* anInstance) = 0;
    // The engine has already stepped the version; an optimistic driver
    // writes only when the stored version is one lower.
    virtual bool update(Instance* anInstance) = 0;
    virtual bool remove(Instance* a, const String& aRole, Instance* b,
                        const String& bRole, Association* anAssociation,
                        bool aWritten) = 0;
    virtual bool remove(Instance* anInstance) = 0;
    virtual bool refresh(Instance* anInstance) = 0;
    virtual bool lock(Instance* anInstance) = 0;
    // New objects owned by the caller.
    virtual SelectionDefinition* defineSelection(AssociatedClass* anAssociated) = 0;
    virtual DBDriverSelection* fetch(Class* aClass, SelectionDefinition* aDefinition) = 0;

    // The statement trace.  The caller keeps the stream alive until it
    // disables the trace or deletes the driver.
    virtual void traceSQLTo(std::ostream& aStream) {
        myTraceStream = &aStream;
        myTracing = true;
    }
    virtual void disableSQLTrace() {
        myTracing = false;
        myTraceStream = nullptr;
    }
    virtual bool isTracing() const { return myTracing; }
    // Writes the text and an empty line, flushing after each line end.
    virtual void trace(const char* aText) {
        if (!myTracing) return;
        *myTraceStream << aText << '\n' << std::flush << '\n' << std::flush;
    }

    // The store whose rules the names of this driver's schema follow: a
    // StoreNames::Store (StoreNames.h: the names a schema and its upgrades
    // make, and how long each store takes them), or 0 for a store that
    // makes no such names (the flat files).  Before an upgrade changes
    // anything, the engine refuses (DEFERR) a model of which it would make
    // a name this store cannot take.
    virtual int getNamingStore() const { return 0; }

    // The store's upgrade lock of a model (see above); the one model this
    // driver serves is named, so that a store may keep a lock per model.
    // Model::open waits at most UpgradeWaitSeconds.
    static constexpr int UpgradeWaitSeconds = 30;
    virtual bool beginUpgrade(const String& aModelName, int aWaitSeconds) {
        (void)aModelName;
        (void)aWaitSeconds;
        return true;
    }
    virtual bool endUpgrade(const String& aModelName) {
        (void)aModelName;
        return true;
    }

private:
    std::ostream* myTraceStream;
    bool myTracing;
};

// A copyable wrapper of a driver library's entry function.
class KOV_API DBDriverInstantiator {
public:
    typedef DBDriver* (*Entry)();

    DBDriverInstantiator() : myEntry(nullptr) {}
    explicit DBDriverInstantiator(Entry anEntry) : myEntry(anEntry) {}

    // A new driver from the entry (null when there is no entry).
    DBDriver* operator()() const { return myEntry ? myEntry() : nullptr; }
    bool isEmpty() const { return myEntry == nullptr; }

private:
    Entry myEntry;
};

}  // namespace Kov

#endif
