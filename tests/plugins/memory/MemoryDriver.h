// MemoryDriver.h: the in-memory storage driver of the tests (inside the
// plug-in only; tests use MemoryDriverControl.h).
//
// The driver works on its database's committed content until the first
// change of a transaction, then on a working copy that commit installs and
// rollback drops.  Values move between instances and stored objects through
// the two handlers below, by attribute name.
//
// Thread-safety: one driver per model, on the model's thread.
#ifndef KOV_TESTS_PLUGINS_MEMORY_DRIVER_H
#define KOV_TESTS_PLUGINS_MEMORY_DRIVER_H

#include <db/DBDriver.h>
#include <db/Handler.h>

#include <map>
#include <memory>
#include <string>

#include "tests/plugins/memory/MemoryDriverControl.h"

namespace kovtest {

// The one control object of the plug-in.
MemoryDriverControl& control();

// Reads every attribute of an instance into a stored object.
class CaptureHandler : public Kov::Handler {
public:
    explicit CaptureHandler(MemoryObject& anObject) : myObject(anObject) {}

    void handleULong(const Kov::String& aName, unsigned long& aValue) override { keep(aName, aValue); }
    void handleLong(const Kov::String& aName, long& aValue) override { keep(aName, aValue); }
    void handleString(const Kov::String& aName, Kov::String& aValue, int) override {
        keep(aName, aValue);
    }
    void handleInt(const Kov::String& aName, int& aValue) override { keep(aName, aValue); }
    void handleUInt(const Kov::String& aName, unsigned int& aValue) override { keep(aName, aValue); }
    void handleBool(const Kov::String& aName, bool& aValue) override { keep(aName, aValue); }
    void handleFloat(const Kov::String& aName, float& aValue) override { keep(aName, aValue); }
    void handleDouble(const Kov::String& aName, double& aValue) override { keep(aName, aValue); }
    void handleTimestamp(const Kov::String& aName, Kov::Timestamp& aValue) override {
        keep(aName, aValue);
    }
    void handleBlob(const Kov::String& aName, Kov::Blob& aValue) override { keep(aName, aValue); }
    void handleOneAssociated(const Kov::String&, const Kov::String&, Kov::OneAssociatedInstance*,
                             Kov::Association::ConsistencyRule) override {}
    void handleManyAssociated(const Kov::String&, const Kov::String&,
                              Kov::ManyAssociatedInstances*) override {}

private:
    template <class T>
    void keep(const Kov::String& aName, const T& aValue) {
        myObject.fields.push_back(
            MemoryField{std::string(aName), MemoryValue(std::in_place_type<T>, aValue)});
    }

    MemoryObject& myObject;
};

// Writes a stored object's values into an instance, by name; a one-member
// learns its partner's id from the links, as every store's reading gives
// it (the engine then brings a fetched member in step).
class FillHandler : public Kov::Handler {
public:
    FillHandler(const MemoryObject& anObject, const MemoryStore& aStore, unsigned long anID)
        : myObject(anObject), myStore(aStore), myID(anID) {}

    void handleULong(const Kov::String& aName, unsigned long& aValue) override { take(aName, aValue); }
    void handleLong(const Kov::String& aName, long& aValue) override { take(aName, aValue); }
    void handleString(const Kov::String& aName, Kov::String& aValue, int) override {
        take(aName, aValue);
    }
    void handleInt(const Kov::String& aName, int& aValue) override { take(aName, aValue); }
    void handleUInt(const Kov::String& aName, unsigned int& aValue) override { take(aName, aValue); }
    void handleBool(const Kov::String& aName, bool& aValue) override { take(aName, aValue); }
    void handleFloat(const Kov::String& aName, float& aValue) override { take(aName, aValue); }
    void handleDouble(const Kov::String& aName, double& aValue) override { take(aName, aValue); }
    void handleTimestamp(const Kov::String& aName, Kov::Timestamp& aValue) override {
        take(aName, aValue);
    }
    void handleBlob(const Kov::String& aName, Kov::Blob& aValue) override { take(aName, aValue); }
    void handleOneAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                             Kov::OneAssociatedInstance* aMember,
                             Kov::Association::ConsistencyRule) override;
    void handleManyAssociated(const Kov::String&, const Kov::String&,
                              Kov::ManyAssociatedInstances*) override {}

private:
    template <class T>
    void take(const Kov::String& aName, T& aValue) {
        const MemoryValue* stored = myObject.find(std::string(aName));
        if (stored != nullptr && std::holds_alternative<T>(*stored)) aValue = std::get<T>(*stored);
    }

    const MemoryObject& myObject;
    const MemoryStore& myStore;
    unsigned long myID;
};

class MemoryDriver : public Kov::DBDriver {
public:
    MemoryDriver();
    ~MemoryDriver() override;

    bool open(const Kov::String& aUser, const Kov::String& aPassword, const Kov::String& aDatabase,
              const Kov::String& aHost) override;
    bool close() override;
    int getVersion(const Kov::String& aName, const Kov::String& aKind) override;
    bool setVersion(const Kov::String& aName, const Kov::String& aKind, int aVersion) override;
    bool createClass(Kov::Class* aClass) override;
    bool dropClassProcedures(Kov::Class* aClass) override;
    bool createClassProcedures(Kov::Class* aClass) override;
    bool createView(Kov::Class* aClass) override;
    bool createAssociation(Kov::Association* anAssociation) override;
    const Kov::String& getErrorMessage() override { return myErrorMessage; }
    int& getStatus() override { return myStatus; }
    int getNamingStore() const override;
    unsigned long newObjectID() override;
    bool commit() override;
    bool rollback() override;
    bool beginUpgrade(const Kov::String& aModelName, int aWaitSeconds) override;
    bool endUpgrade(const Kov::String& aModelName) override;
    bool add(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b, const Kov::String& bRole,
             Kov::Association* anAssociation, bool aWritten) override;
    bool add(Kov::Instance* anInstance) override;
    bool update(Kov::Instance* anInstance) override;
    bool remove(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
                const Kov::String& bRole, Kov::Association* anAssociation, bool aWritten) override;
    bool remove(Kov::Instance* anInstance) override;
    bool refresh(Kov::Instance* anInstance) override;
    bool lock(Kov::Instance* anInstance) override;
    Kov::SelectionDefinition* defineSelection(Kov::AssociatedClass* anAssociated) override;
    Kov::DBDriverSelection* fetch(Kov::Class* aClass, Kov::SelectionDefinition* aDefinition) override;

    // What this driver sees now: its working copy, or the committed store.
    const MemoryStore& view() const;

    // Records the call; false when a switch makes it fail, after acting the
    // failure out (raising or throwing, or setting the error text and status
    // for a false result).  An operation without a bool result (aReturnsBool
    // false) raises where others would return false.
    bool proceed(const std::string& anOperation, const std::string& anArguments,
                 bool aReturnsBool = true);

private:
    MemoryStore& work();
    // Drops the working copy and what this commit did to links.
    void endWork();
    bool fail(const std::string& aMessage, int aStatus);
    // Refuses a write of an object the store no longer holds.
    bool gone(Kov::Instance* anInstance);
    bool isOpen();
    // The stored version must be one below the instance's (optimistic).
    bool versionFits(const MemoryObject& aStored, Kov::Instance* anInstance);
    bool link(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
              const Kov::String& bRole, Kov::Association* anAssociation, bool aWritten,
              bool anAdding);

    std::string myDatabaseName;
    MemoryDatabase* myDatabase;
    std::unique_ptr<MemoryStore> myWork;
    // The links this commit made (true) or took back (false) so far.
    std::map<std::string, bool> myLinksOfThisCommit;
    Kov::String myErrorMessage;
    int myStatus;
};

// "Class#id" for the call record.
std::string describe(Kov::Instance* anInstance);

}  // namespace kovtest

#endif
