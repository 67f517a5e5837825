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

#include <core/foundation/EnglishArticle.h>

#include <algorithm>
#include <stdexcept>
#include <tuple>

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

// One link, whichever of its objects comes first.
std::string linkKey(const std::string& anAssociation, unsigned long a, const std::string& aRole,
                    unsigned long b, const std::string& bRole) {
    std::string first = std::to_string(a) + "." + aRole;
    std::string second = std::to_string(b) + "." + bRole;
    if (second < first) std::swap(first, second);
    return anAssociation + "," + first + "," + second;
}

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

void MemoryDriver::endWork() {
    myWork.reset();
    myLinksOfThisCommit.clear();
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
    endWork();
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

int MemoryDriver::getNamingStore() const { return kovtest::control().namingStore; }

unsigned long MemoryDriver::newObjectID() {
    if (!proceed("newObjectID", "", false) || !isOpen()) return 0;
    return myDatabase->nextObjectID++;
}

bool MemoryDriver::commit() {
    if (!proceed("commit", "") || !isOpen()) return false;
    if (myWork) myDatabase->committed = std::move(*myWork);
    endWork();
    return true;
}

bool MemoryDriver::rollback() {
    if (!proceed("rollback", "") || !isOpen()) return false;
    endWork();
    return true;
}

bool MemoryDriver::beginUpgrade(const Kov::String& aModelName, int aWaitSeconds) {
    if (!proceed("beginUpgrade", std::string(aModelName) + "," + std::to_string(aWaitSeconds)) ||
        !isOpen()) {
        return false;
    }
    if (control().whileUpgradeLocked) control().whileUpgradeLocked();
    return true;
}

bool MemoryDriver::endUpgrade(const Kov::String& aModelName) {
    return proceed("endUpgrade", std::string(aModelName)) && isOpen();
}

bool MemoryDriver::add(Kov::Instance* anInstance) {
    if (!proceed("add", describe(anInstance)) || !isOpen()) return false;
    MemoryStore& store = work();
    const auto held = store.objects.find(anInstance->getObjectID());
    if (held != store.objects.end()) {
        // The text every store gives.
        const std::string id = std::to_string(anInstance->getObjectID());
        const std::string holder = held->second.className;
        return fail("MEMORY DRIVER: the object id " + id + " of a new " +
                        static_cast<const char*>(anInstance->getClass()->getName()) +
                        " is taken: the store holds " + Kov::englishArticle(holder) + " " +
                        holder + " " + id + " already, which is kept; the transaction will be "
                        "aborted",
                    StatusNone);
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
    if (found == work().objects.end()) return gone(anInstance);
    if (!versionFits(found->second, anInstance)) return false;
    found->second.fields.clear();
    CaptureHandler capture(found->second);
    anInstance->handle(&capture);
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::gone(Kov::Instance* anInstance) {
    return fail("MEMORY DRIVER: " + describe(anInstance) +
                    " is no longer stored: someone else removed it since it was read",
                StatusGone);
}

// The store holds no link of the object any more, at any end: the links it
// read were taken back earlier in the commit, so one that is left was made
// by another program since, or was never read.  A restricting association
// refuses first, with its own text.
bool MemoryDriver::remove(Kov::Instance* anInstance) {
    if (!proceed("remove", describe(anInstance)) || !isOpen()) return false;
    MemoryStore& store = work();
    auto found = store.objects.find(anInstance->getObjectID());
    if (found == store.objects.end()) return gone(anInstance);
    if (!versionFits(found->second, anInstance)) return false;
    const unsigned long id = anInstance->getObjectID();
    Kov::Model* model = anInstance->getClass()->getModel();
    const MemoryLink* left = nullptr;
    for (const MemoryLink& link : store.links) {
        if (link.a != id && link.b != id) continue;
        Kov::Association* association = model->getAssociation(link.association.c_str());
        if (association != nullptr &&
            association->getConsistencyRule() == Kov::Association::Restricted) {
            return fail("MEMORY DRIVER: There are still associated objects stored, that restrict "
                        "the removal of this object. The transaction will be aborted",
                        StatusRestricted);
        }
        if (left == nullptr) left = &link;
    }
    if (left != nullptr) {
        const bool atA = left->a == id;
        const unsigned long partner = atA ? left->b : left->a;
        const MemoryObject* other = store.object(partner);
        return fail("MEMORY DRIVER: " + describe(anInstance) + " was linked to " +
                        (other != nullptr ? other->className : std::string("?")) + "#" +
                        std::to_string(partner) + " (" + left->association + "." +
                        (atA ? left->aRole : left->bRole) +
                        ") since it was read, so it can not be removed; refresh it and try "
                        "again",
                    StatusChanged);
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

// Each end is compared with what the transaction read and then set: a link
// is made only where each one-end holds no partner and the pair is not
// linked yet, and taken back only where the store holds exactly that link
// (the engine queues the removal of a former partner before a new link).
// Both objects must be stored.  Otherwise the commit is refused, naming
// the objects and the association.  A link that this commit made or took
// back already is found as it left it: making or taking it back again (the
// engine queues each of two additions of a link) changes nothing but the
// versions the engine stepped.
bool MemoryDriver::link(Kov::Instance* a, const Kov::String& aRole, Kov::Instance* b,
                        const Kov::String& bRole, Kov::Association* anAssociation, bool aWritten,
                        bool anAdding) {
    const std::string association(anAssociation->getName());
    const std::string aRoleText(aRole);
    const std::string bRoleText(bRole);
    const std::string arguments = association + "," + std::to_string(a->getObjectID()) + "." +
                                  aRoleText + "," + std::to_string(b->getObjectID()) + "." +
                                  bRoleText;
    if (!proceed(anAdding ? "addLink" : "removeLink", arguments) || !isOpen()) return false;
    MemoryStore& store = work();
    const std::string theLink = describe(a) + " and " + describe(b) + " (" + association + ")";
    const std::string refused =
        ", so " + theLink + " can not be " + (anAdding ? "linked" : "unlinked");
    for (Kov::Instance* each : {a, b}) {
        if (store.objects.count(each->getObjectID()) == 0) {
            return fail("MEMORY DRIVER: " + describe(each) + " is no longer stored" + refused,
                        StatusGone);
        }
    }
    auto plays = [](const MemoryLink& aLink, unsigned long anID, const std::string& aRoleName) {
        return (aLink.a == anID && aLink.aRole == aRoleName) ||
               (aLink.b == anID && aLink.bRole == aRoleName);
    };
    const std::string key = linkKey(association, a->getObjectID(), aRoleText, b->getObjectID(),
                                    bRoleText);
    auto ofThisCommit = myLinksOfThisCommit.find(key);
    const bool again = ofThisCommit != myLinksOfThisCommit.end() && ofThisCommit->second == anAdding;
    auto& links = store.links;
    auto same = std::find_if(links.begin(), links.end(), [&](const MemoryLink& aLink) {
        return aLink.association == association && plays(aLink, a->getObjectID(), aRoleText) &&
               plays(aLink, b->getObjectID(), bRoleText);
    });
    const bool aOne = anAssociation->getPluralityFor(aRole) == Kov::Association::One;
    const bool bOne = anAssociation->getPluralityFor(bRole) == Kov::Association::One;
    if (again) {
        // Found as this commit left it.
    } else if (anAdding) {
        for (const auto& [end, role, isOne] : {std::tuple{a, aRoleText, aOne},
                                                std::tuple{b, bRoleText, bOne}}) {
            if (!isOne) continue;
            const std::vector<unsigned long> held =
                store.partners(association, end->getObjectID(), role);
            if (held.empty()) continue;
            const MemoryObject* partner = store.object(held.front());
            return fail("MEMORY DRIVER: " + describe(end) + " was linked to " +
                            (partner != nullptr ? partner->className : std::string("?")) + "#" +
                            std::to_string(held.front()) + " (" + association + "." + role +
                            ") since it was read" + refused,
                        StatusChanged);
        }
        if (same != links.end()) {
            return fail("MEMORY DRIVER: someone else linked " + theLink + " since they were read",
                        StatusChanged);
        }
    } else if (same == links.end()) {
        return fail("MEMORY DRIVER: someone else unlinked " + theLink + " since they were read",
                    StatusChanged);
    }
    // A one-end link lives in a's record: unless a's own action writes that
    // record in this commit, the engine stepped a's version for the link.
    if (aOne && !aWritten && !versionFits(store.objects.find(a->getObjectID())->second, a)) {
        return false;
    }
    if (aOne && !aWritten) {
        if (MemoryValue* version = store.objects.find(a->getObjectID())->second.find("KovVersion")) {
            *version = a->getVersion();
        }
    }
    // A one-to-one link is b's too, as the database stores keep it (a
    // column in b's row): b's stored version steps, as the engine stepped
    // the copy in memory, unless b goes later in the commit.
    if (aOne && bOne && !b->isRemoved()) {
        MemoryValue* version = store.objects.find(b->getObjectID())->second.find("KovVersion");
        if (version != nullptr && std::holds_alternative<unsigned long>(*version)) {
            *version = std::get<unsigned long>(*version) + 1;
        }
    }
    if (!again) {
        if (anAdding) {
            links.push_back(MemoryLink{association, a->getObjectID(), aRoleText,
                                       b->getObjectID(), bRoleText});
        } else {
            links.erase(same);
        }
        myLinksOfThisCommit[key] = anAdding;
    }
    myStatus = StatusNone;
    return true;
}

bool MemoryDriver::refresh(Kov::Instance* anInstance) {
    if (!proceed("refresh", describe(anInstance)) || !isOpen()) return false;
    const MemoryObject* stored = view().object(anInstance->getObjectID());
    if (stored == nullptr) {
        anInstance->setRemoved(true);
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
    if (stored == nullptr) return gone(anInstance);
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
