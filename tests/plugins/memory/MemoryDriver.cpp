// MemoryDriver.cpp: the object, link, version and transaction operations
// of the tests' in-memory driver, its entry `gdd` and its control.
//
// Every operation first goes through proceed(), which records the call and
// acts out a failure when a test switched one on; only then does it do its
// work.  Errors that a product driver would report (a gone object, a stale
// version, a restricting link) are reported the same way, by a false result
// with an error text and a status.
#include "tests/plugins/memory/MemoryDriver.h"

#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>

#include <algorithm>
#include <stdexcept>

namespace kovtest {

MemoryDriverControl& control() {
    static MemoryDriverControl* theControl = new MemoryDriverControl();
    return *theControl;
}

std::string describe(Kov::Instance* anInstance) {
    if (anInstance == nullptr) return "null";
    return std::string(anInstance->getClass()->getName()) + "#" +
           std::to_string(anInstance->getObjectID());
}

namespace {

std::string name(Kov::Class* aClass) {
    return aClass != nullptr ? std::string(aClass->getName()) : std::string("null");
}

// The many-ends an instance reports, as (association, role).
class ManyEndsHandler : public Kov::Handler {
public:
    std::vector<std::pair<std::string, std::string>> ends;

    void handleULong(const Kov::String&, unsigned long&) override {}
    void handleLong(const Kov::String&, long&) override {}
    void handleString(const Kov::String&, Kov::String&, int) override {}
    void handleInt(const Kov::String&, int&) override {}
    void handleUInt(const Kov::String&, unsigned int&) override {}
    void handleBool(const Kov::String&, bool&) override {}
    void handleFloat(const Kov::String&, float&) override {}
    void handleDouble(const Kov::String&, double&) override {}
    void handleTimestamp(const Kov::String&, Kov::Timestamp&) override {}
    void handleBlob(const Kov::String&, Kov::Blob&) override {}
    void handleOneAssociated(const Kov::String&, const Kov::String&, Kov::OneAssociatedInstance*,
                             Kov::Association::ConsistencyRule) override {}
    void handleManyAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                              Kov::ManyAssociatedInstances*) override {
        ends.emplace_back(std::string(anAssociation), std::string(aRole));
    }
};

}  // namespace

void FillHandler::handleOneAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                                      Kov::OneAssociatedInstance* aMember,
                                      Kov::Association::ConsistencyRule) {
    std::vector<unsigned long> partners = myStore.partners(std::string(anAssociation), myID, std::string(aRole));
    aMember->setObjectID(partners.empty() ? 0 : partners.front());
}

MemoryDriver::MemoryDriver()
    : myDatabaseName(), myDatabase(nullptr), myWork(), myErrorMessage(), myStatus(StatusNone) {
    ++control().driversMade;
}

MemoryDriver::~MemoryDriver() {
    MemoryFailure unused;
    control().enter("delete", "", unused);
    ++control().driversDeleted;
}

bool MemoryDriver::proceed(const std::string& anOperation, const std::string& anArguments,
                           bool aReturnsBool) {
    MemoryFailure failure;
    if (!control().enter(anOperation, anArguments, failure)) return true;
    if (!aReturnsBool && failure.mode == MemoryFailure::ReturnFalse) {
        failure.mode = MemoryFailure::RaiseError;
    }
    switch (failure.mode) {
        case MemoryFailure::ThrowStd:
            throw std::runtime_error(failure.message);
        case MemoryFailure::RaiseError:
            Kov::Exception(Kov::Exception::Error, "MEMFAIL", ("MemoryDriver::" + anOperation).c_str(),
                           failure.message.c_str())
                .handle();
            break;
        case MemoryFailure::ReturnFalse:
            break;
    }
    myErrorMessage = failure.message.c_str();
    myStatus = failure.status;
    return false;
}

bool MemoryDriver::fail(const std::string& aMessage, int aStatus) {
    myErrorMessage = aMessage.c_str();
    myStatus = aStatus;
    return false;
}

bool MemoryDriver::isOpen() {
    return myDatabase != nullptr || fail("MEMORY DRIVER: the driver is not open", StatusNone);
}

const MemoryStore& MemoryDriver::view() const {
    return myWork ? *myWork : myDatabase->committed;
}

MemoryStore& MemoryDriver::work() {
    if (!myWork) myWork = std::make_unique<MemoryStore>(myDatabase->committed);
    return *myWork;
}

bool MemoryDriver::versionFits(const MemoryObject& aStored, Kov::Instance* anInstance) {
    if (!control().optimistic || aStored.version() + 1 == anInstance->getVersion()) return true;
    return fail("MEMORY DRIVER: the object was changed by someone else since it was read",
                StatusChanged);
}

bool MemoryDriver::open(const Kov::String& aUser, const Kov::String&, const Kov::String& aDatabase,
                        const Kov::String& aHost) {
    if (!proceed("open", std::string(aUser) + "," + std::string(aDatabase) + "," +
                             std::string(aHost))) {
        return false;
    }
    myDatabaseName = std::string(aDatabase);
    myDatabase = &control().databases[myDatabaseName];
    myStatus = StatusNone;
    // What a database driver's bootstrap statements are to its trace.
    trace(("OPEN " + myDatabaseName).c_str());
    return true;
}

bool MemoryDriver::close() {
    if (!proceed("close", myDatabaseName)) return false;
    myWork.reset();
    myDatabase = nullptr;
    return true;
}

int MemoryDriver::getVersion(const Kov::String& aName, const Kov::String& aKind) {
    // A read that fails answers 0 and says so by its status.
    if (!proceed("getVersion", std::string(aName) + "," + std::string(aKind)) || !isOpen()) {
        myStatus = StatusUnreadable;
        return 0;
    }
    return view().version(std::string(aName), std::string(aKind));
}

bool MemoryDriver::setVersion(const Kov::String& aName, const Kov::String& aKind, int aVersion) {
    if (!proceed("setVersion", std::string(aName) + "," + std::string(aKind) + "," +
                                   std::to_string(aVersion)) ||
        !isOpen()) {
        return false;
    }
    work().versions[{std::string(aName), std::string(aKind)}] = aVersion;
    return true;
}

bool MemoryDriver::createClass(Kov::Class* aClass) {
    return proceed("createClass", name(aClass));
}

bool MemoryDriver::dropClassProcedures(Kov::Class* aClass) {
    return proceed("dropClassProcedures", name(aClass));
}

bool MemoryDriver::createClassProcedures(Kov::Class* aClass) {
    return proceed("createClassProcedures", name(aClass));
}

bool MemoryDriver::createView(Kov::Class* aClass) {
    return proceed("createView", name(aClass));
}

bool MemoryDriver::createAssociation(Kov::Association* anAssociation) {
    return proceed("createAssociation", anAssociation->getName().operator const char*());
}

unsigned long MemoryDriver::newObjectID() {
    if (!proceed("newObjectID", "", false) || !isOpen()) return 0;
    return myDatabase->nextObjectID++;
}

bool MemoryDriver::commit() {
    if (!proceed("commit", "") || !isOpen()) return false;
    if (myWork) myDatabase->committed = std::move(*myWork);
    myWork.reset();
    return true;
}

bool MemoryDriver::rollback() {
    if (!proceed("rollback", "") || !isOpen()) return false;
    myWork.reset();
    return true;
}

bool MemoryDriver::add(Kov::Instance* anInstance) {
    if (!proceed("add", describe(anInstance)) || !isOpen()) return false;
    MemoryStore& store = work();
    if (store.objects.count(anInstance->getObjectID()) != 0) {
        return fail("MEMORY DRIVER: an object with this id is stored already", StatusNone);
    }
    MemoryObject& stored = store.objects[anInstance->getObjectID()];
    stored.className = anInstance->getClass()->getName();
    CaptureHandler capture(stored);
    anInstance->handle(&capture);
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::update(Kov::Instance* anInstance) {
    if (!proceed("update", describe(anInstance)) || !isOpen()) return false;
    auto found = work().objects.find(anInstance->getObjectID());
    if (found == work().objects.end()) return fail("MEMORY DRIVER: the object is gone", StatusGone);
    if (!versionFits(found->second, anInstance)) return false;
    found->second.fields.clear();
    CaptureHandler capture(found->second);
    anInstance->handle(&capture);
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::remove(Kov::Instance* anInstance) {
    if (!proceed("remove", describe(anInstance)) || !isOpen()) return false;
    MemoryStore& store = work();
    auto found = store.objects.find(anInstance->getObjectID());
    if (found == store.objects.end()) return fail("MEMORY DRIVER: the object is gone", StatusGone);
    if (!versionFits(found->second, anInstance)) return false;
    ManyEndsHandler ends;
    anInstance->handle(&ends);
    Kov::Model* model = anInstance->getClass()->getModel();
    for (const auto& [associationName, role] : ends.ends) {
        Kov::Association* association = model->getAssociation(associationName.c_str());
        if (association != nullptr &&
            association->getConsistencyRule() == Kov::Association::Restricted &&
            !store.partners(associationName, anInstance->getObjectID(), role).empty()) {
            return fail("MEMORY DRIVER: There are still associated objects stored, that restrict "
                        "the removal of this object. The transaction will be aborted",
                        StatusRestricted);
        }
    }
    store.objects.erase(found);
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::add(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
                       const Kov::String& bRole, Kov::Association* anAssociation, bool aWritten) {
    return link(a, aRole, b, bRole, anAssociation, aWritten, true);
}

bool MemoryDriver::remove(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
                          const Kov::String& bRole, Kov::Association* anAssociation,
                          bool aWritten) {
    return link(a, aRole, b, bRole, anAssociation, aWritten, false);
}

bool MemoryDriver::link(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
                        const Kov::String& bRole, Kov::Association* anAssociation, bool aWritten,
                        bool anAdding) {
    const std::string association(anAssociation->getName());
    const std::string arguments = association + "," + std::to_string(a->getObjectID()) + "." +
                                  std::string(aRole) + "," + std::to_string(b->getObjectID()) +
                                  "." + std::string(bRole);
    if (!proceed(anAdding ? "addLink" : "removeLink", arguments) || !isOpen()) return false;
    MemoryStore& store = work();
    auto aStored = store.objects.find(a->getObjectID());
    if (aStored == store.objects.end() || store.objects.count(b->getObjectID()) == 0) {
        return fail("MEMORY DRIVER: a linked object is not stored", StatusGone);
    }
    // A one-end link lives in a's record: unless a's own action writes that
    // record in this commit, the engine stepped a's version for the link.
    const bool inARecord = anAssociation->getPluralityFor(aRole) == Kov::Association::One;
    if (inARecord && !aWritten && !versionFits(aStored->second, a)) return false;
    // A one-to-one link is the same record for both ends: it is made or
    // taken back only while neither end is linked to a third object, which
    // another program did since this one read them (the engine queues the
    // removal of a former partner before the new link).
    if (inARecord && anAssociation->getPluralityFor(bRole) == Kov::Association::One) {
        const std::vector<unsigned long> aPartners =
            store.partners(association, a->getObjectID(), std::string(aRole));
        const std::vector<unsigned long> bPartners =
            store.partners(association, b->getObjectID(), std::string(bRole));
        const bool aElsewhere = !aPartners.empty() && aPartners.front() != b->getObjectID();
        const bool bElsewhere = !bPartners.empty() && bPartners.front() != a->getObjectID();
        if (aElsewhere || bElsewhere) {
            return fail("MEMORY DRIVER: " + describe(aElsewhere ? a : b) +
                            " was linked to another object since it was read, so " +
                            describe(aElsewhere ? b : a) + " can not be " +
                            (anAdding ? "linked to it" : "unlinked from it"),
                        StatusChanged);
        }
    }
    if (inARecord && !aWritten) {
        if (MemoryValue* version = aStored->second.find("KovVersion")) *version = a->getVersion();
    }
    // A one-to-one link is b's too, as the database stores keep it (a
    // column in b's row): b's stored version steps, as the engine stepped
    // the copy in memory, unless b goes later in the commit.
    if (inARecord && anAssociation->getPluralityFor(bRole) == Kov::Association::One &&
        !b->isRemoved()) {
        MemoryValue* version = store.objects.find(b->getObjectID())->second.find("KovVersion");
        if (version != nullptr && std::holds_alternative<unsigned long>(*version)) {
            *version = std::get<unsigned long>(*version) + 1;
        }
    }

    auto plays = [&](const MemoryLink& aLink, unsigned long anID, const std::string& aRoleName) {
        return (aLink.a == anID && aLink.aRole == aRoleName) ||
               (aLink.b == anID && aLink.bRole == aRoleName);
    };
    auto& links = store.links;
    const std::string aRoleText(aRole);
    const std::string bRoleText(bRole);
    if (anAdding) {
        // A one-end holds one partner: the new link replaces an earlier one.
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const MemoryLink& aLink) {
                                       if (aLink.association != association) return false;
                                       return (inARecord && plays(aLink, a->getObjectID(), aRoleText)) ||
                                              (anAssociation->getPluralityFor(bRole) ==
                                                   Kov::Association::One &&
                                               plays(aLink, b->getObjectID(), bRoleText));
                                   }),
                    links.end());
        links.push_back(MemoryLink{association, a->getObjectID(), aRoleText, b->getObjectID(),
                                   bRoleText});
    } else {
        auto same = std::find_if(links.begin(), links.end(), [&](const MemoryLink& aLink) {
            return aLink.association == association && plays(aLink, a->getObjectID(), aRoleText) &&
                   plays(aLink, b->getObjectID(), bRoleText);
        });
        if (same != links.end()) links.erase(same);
    }
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::refresh(Kov::Instance* anInstance) {
    if (!proceed("refresh", describe(anInstance)) || !isOpen()) return false;
    const MemoryObject* stored = view().object(anInstance->getObjectID());
    if (stored == nullptr) {
        return fail("MEMORY DRIVER: This object is removed, refreshing removed instance??",
                    StatusGone);
    }
    const bool changed = stored->version() != anInstance->getVersion();
    FillHandler fill(*stored, view(), anInstance->getObjectID());
    anInstance->handle(&fill);
    if (changed) return fail("MEMORY DRIVER: the stored object had changed and was loaded again",
                             StatusChanged);
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::lock(Kov::Instance* anInstance) {
    if (!proceed("lock", describe(anInstance)) || !isOpen()) return false;
    const MemoryObject* stored = view().object(anInstance->getObjectID());
    if (stored == nullptr) return fail("MEMORY DRIVER: the object is gone", StatusGone);
    if (stored->version() != anInstance->getVersion()) {
        return fail("MEMORY DRIVER: the object was changed by someone else since it was read",
                    StatusChanged);
    }
    myStatus = StatusNone;
    return true;
}

}  // namespace kovtest

KOV_DRIVER_ENTRY Kov::DBDriver* gdd() {
    kovtest::MemoryFailure unused;
    kovtest::control().enter("gdd", "", unused);
    if (Kov::DBDriver* lent = kovtest::control().lent) {
        kovtest::control().lent = nullptr;
        return lent;
    }
    return new kovtest::MemoryDriver();
}

KOV_DRIVER_ENTRY kovtest::MemoryDriverControl* kovTestMemoryDriverControl() {
    return &kovtest::control();
}
