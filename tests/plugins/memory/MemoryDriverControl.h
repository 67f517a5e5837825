// MemoryDriverControl.h: the tests' in-memory storage driver, its stores
// and its switches.
//
// The plug-in kovtestmem.so is a real driver library: a model opens it by
// its bare name (memoryDriverName) and the core loads it like any product
// driver.  It keeps everything in memory, per database name (the database
// argument of Model::open), for as long as the process lives:
//   - version records per (name, kind);
//   - objects by object id, each with its class name and every attribute
//     value handle() reports, by name, in report order;
//   - links (association, a's id and role, b's id and role);
//   - the next object id, which a rollback never hands out again.
// Changes go to a working copy of the driver's database and replace the
// committed content at commit (last commit wins between two drivers on one
// database); rollback drops the working copy.
//
// Its trace (DBDriver::trace) gets one line, "OPEN <database>", from a
// successful open, as a database driver's bootstrap statements would show.
//
// What it answers (each refusal names the objects, and the association
// where a link is refused):
//   update, remove and one-end links are optimistic (switch `optimistic`):
//     the stored version must be the instance's version minus one; a
//     one-to-one link steps the stored version of its second object too
//     (unless that object is removed), as the engine steps it in memory;
//   a link is made only between two stored objects whose one-ends hold no
//     partner and that are not linked yet, and taken back only where the
//     store holds exactly that link (status 1; status 2 for an object that
//     is no longer stored), as every store referees links (DBDriver.h);
//   update and remove refuse an object that is no longer stored (status
//     2); remove refuses while the store holds any link of the object:
//     status 3 with the restricted text for a restricting association,
//     status 1 naming the link otherwise;
//   refresh gives false with status 2 for a gone object, which it marks
//     removed, false with status 1 when it loaded a different stored
//     version;
//   selections understand every condition (attribute comparisons of every
//     type, like with % and _, and/or, one- and many-associated conditions
//     with equal and not equal) and the outer snapshot's sort orders, and
//     deliver the objects of exactly the fetched class; a cursor that reads
//     a cached object whose stored version moved tells its class's
//     listeners, as the SQL stores do, and tells the engine which fetched
//     many-members of it hold exactly the partners the store links.
//
// The switches, reached by tests through memoryDriver():
//   failOn(operation, failure)  the failure's `skip` calls of the operation
//       still succeed, then `times` calls fail (-1: all that follow), by
//       returning false with `message` and `status`, by raising a
//       Kov::Exception ERROR "MEMFAIL" in "MemoryDriver::<operation>", or by
//       throwing std::runtime_error.  getVersion "returns false" by
//       answering 0 with the status StatusUnreadable (whatever `status`
//       says); the other operations without a bool result (newObjectID,
//       defineSelection, fetch, next) raise instead of returning false.  Operation names: open close getVersion
//       setVersion createClass dropClassProcedures createClassProcedures
//       createView createAssociation newObjectID commit rollback beginUpgrade
//       endUpgrade addLink add update removeLink remove refresh lock
//       defineSelection fetch next.  beginUpgrade records the model and the
//       wait in seconds, endUpgrade the model; both only answer, since one
//       process holds the store.
//   recording  when true, every call is appended to `calls` as
//       "operation(arguments)": classes and associations by name, objects
//       as Class#id, links as "Association,a.role,b.role" with ids; open
//       records user, database and host (never the password), close the
//       database.  "gdd()" and
//       "delete()" record the making and deleting of driver objects,
//       "deleteDefinition(class)" and "deleteCursor(class)" the deleting of
//       selection definitions and cursors.
//   driversMade, driversDeleted  count every driver object made and deleted.
//   whileUpgradeLocked  called by a successful beginUpgrade, as another
//       program would change the store while this one waited for the lock.
//   lent  a driver the test made (over a scripted database, say) that the
//       next gdd() hands out instead of a new in-memory driver, so that a
//       model opens it through the whole of Model::open: the version checks
//       and the upgrade.  The model owns it from then on.
//   namingStore  the store whose names the driver says its schema follows
//       (DBDriver::getNamingStore; 0, none, by default), so that the engine
//       holds a model's names to that store's limits.
//   reset()  forgets every database, switch, record and count.
//
// Thread-safety: none; tests use it on one thread.
#ifndef KOV_TESTS_PLUGINS_MEMORY_DRIVER_CONTROL_H
#define KOV_TESTS_PLUGINS_MEMORY_DRIVER_CONTROL_H

#include <db/Blob.h>
#include <db/DBDriver.h>
#include <db/String.h>
#include <db/Timestamp.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#ifdef KOV_TEST_PLUGIN_DIR
#include <dlfcn.h>

#include <stdexcept>
#endif

namespace kovtest {

// The bare driver name a model opens.
inline const char* const memoryDriverName = "kovtestmem";

// One attribute value, of the type handle() reported it with.
using MemoryValue = std::variant<unsigned long, long, Kov::String, int, unsigned int, bool, float,
                                 double, Kov::Timestamp, Kov::Blob>;

struct MemoryField {
    std::string name;
    MemoryValue value;
};

struct MemoryObject {
    std::string className;
    // In report order: "KovObjectID" and "KovVersion" first.
    std::vector<MemoryField> fields;

    const MemoryValue* find(const std::string& aName) const {
        for (const MemoryField& field : fields) {
            if (field.name == aName) return &field.value;
        }
        return nullptr;
    }
    MemoryValue* find(const std::string& aName) {
        return const_cast<MemoryValue*>(static_cast<const MemoryObject*>(this)->find(aName));
    }
    unsigned long version() const {
        const MemoryValue* value = find("KovVersion");
        return value != nullptr && std::holds_alternative<unsigned long>(*value)
                   ? std::get<unsigned long>(*value)
                   : 0;
    }
};

struct MemoryLink {
    std::string association;
    unsigned long a;
    std::string aRole;
    unsigned long b;
    std::string bRole;
};

// The content of one database.
struct MemoryStore {
    std::map<std::pair<std::string, std::string>, int> versions;
    std::map<unsigned long, MemoryObject> objects;
    std::vector<MemoryLink> links;

    int version(const std::string& aName, const std::string& aKind) const {
        auto found = versions.find({aName, aKind});
        return found == versions.end() ? 0 : found->second;
    }
    const MemoryObject* object(unsigned long anID) const {
        auto found = objects.find(anID);
        return found == objects.end() ? nullptr : &found->second;
    }
    // The partners of anID where anID plays aRole in the association.
    std::vector<unsigned long> partners(const std::string& anAssociation, unsigned long anID,
                                        const std::string& aRole) const {
        std::vector<unsigned long> found;
        for (const MemoryLink& link : links) {
            if (link.association != anAssociation) continue;
            if (link.a == anID && link.aRole == aRole) found.push_back(link.b);
            if (link.b == anID && link.bRole == aRole) found.push_back(link.a);
        }
        return found;
    }
};

struct MemoryDatabase {
    MemoryStore committed;
    unsigned long nextObjectID = 1;
};

struct MemoryFailure {
    enum Mode { ReturnFalse, RaiseError, ThrowStd };
    int skip = 0;
    int times = 1;
    Mode mode = ReturnFalse;
    std::string message = "MEMORY DRIVER: switched to fail";
    int status = 0;
};

class MemoryDriverControl {
public:
    std::map<std::string, MemoryDatabase> databases;
    std::map<std::string, MemoryFailure> failures;
    bool recording = false;
    bool optimistic = true;
    std::vector<std::string> calls;
    int driversMade = 0;
    int driversDeleted = 0;
    Kov::DBDriver* lent = nullptr;
    int namingStore = 0;
    std::function<void()> whileUpgradeLocked;

    void reset() { *this = MemoryDriverControl(); }

    void failOn(const std::string& anOperation, const MemoryFailure& aFailure = MemoryFailure()) {
        failures[anOperation] = aFailure;
    }

    // The recorded calls whose text starts with one of the prefixes.
    std::vector<std::string> callsStartingWith(const std::vector<std::string>& aPrefixes) const {
        std::vector<std::string> kept;
        for (const std::string& call : calls) {
            for (const std::string& prefix : aPrefixes) {
                if (call.compare(0, prefix.size(), prefix) == 0) {
                    kept.push_back(call);
                    break;
                }
            }
        }
        return kept;
    }

    // For the driver: records the call and answers whether it is to fail
    // (then aFailure is the failure to act out).
    bool enter(const std::string& anOperation, const std::string& anArguments,
               MemoryFailure& aFailure) {
        if (recording) calls.push_back(anOperation + "(" + anArguments + ")");
        auto found = failures.find(anOperation);
        if (found == failures.end()) return false;
        MemoryFailure& failure = found->second;
        if (failure.skip > 0) {
            --failure.skip;
            return false;
        }
        if (failure.times == 0) return false;
        if (failure.times > 0) --failure.times;
        aFailure = failure;
        return true;
    }
};

#ifdef KOV_TEST_PLUGIN_DIR
// The control of the plug-in the core loads (the same library object: the
// loader maps one file once).
inline MemoryDriverControl& memoryDriver() {
    static MemoryDriverControl* control = [] {
        void* library = dlopen(KOV_TEST_PLUGIN_DIR "/kovtestmem.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) throw std::runtime_error(dlerror());
        using Accessor = MemoryDriverControl* (*)();
        auto accessor = reinterpret_cast<Accessor>(dlsym(library, "kovTestMemoryDriverControl"));
        if (accessor == nullptr) throw std::runtime_error("kovtestmem.so has no control");
        return accessor();
    }();
    return *control;
}
#endif

}  // namespace kovtest

#endif
