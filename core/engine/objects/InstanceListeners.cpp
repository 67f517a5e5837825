// InstanceListeners.cpp: one table, from object to its registrations,
// behind a mutex.
#include "core/engine/objects/InstanceListeners.h"

#include <mutex>
#include <unordered_map>

#include "core/engine/common/ListenerList.h"

namespace Kov::InstanceListeners {

namespace {

// Maps each object to its registrations; each operation holds the mutex for its whole body, so
// models on different threads never see a half-changed entry.
class Table {
public:
    void add(const Instance* anInstance, Listener* aListener) {
        std::lock_guard<std::mutex> guard(myMutex);
        // operator[] makes an empty Registrations the first time an object registers, so no
        // separate lookup is needed.
        ListenerList::add(myLists[anInstance], aListener);
    }

    bool remove(const Instance* anInstance, Listener* aListener) {
        std::lock_guard<std::mutex> guard(myMutex);
        auto entry = myLists.find(anInstance);
        if (entry == myLists.end()) return false;
        ListenerList::remove(entry->second, aListener);
        // While the Registrations stay non-null the object still has a listener; once they are
        // null the entry is erased, and false lets Instance clear its flag.
        if (entry->second != nullptr) return true;
        myLists.erase(entry);
        return false;
    }

    std::vector<Listener*> snapshot(const Instance* anInstance) {
        std::lock_guard<std::mutex> guard(myMutex);
        auto entry = myLists.find(anInstance);
        // The copy is taken under the lock, and delivery runs after the lock is released.
        return entry == myLists.end() ? std::vector<Listener*>() : ListenerList::snapshot(entry->second);
    }

    void forget(const Instance* anInstance) {
        std::lock_guard<std::mutex> guard(myMutex);
        // Erasing a key that is not there does nothing.
        myLists.erase(anInstance);
    }

private:
    std::mutex myMutex;
    std::unordered_map<const Instance*, ListenerList::Registrations> myLists;
};

// Never destroyed: objects may be deleted during the process's exit.
Table& table() {
    // The static is initialised once, even if two threads call this first.
    static Table* const theTable = new Table;
    return *theTable;
}

}  // namespace

void add(const Instance* anInstance, Listener* aListener) { table().add(anInstance, aListener); }

bool remove(const Instance* anInstance, Listener* aListener) { return table().remove(anInstance, aListener); }

std::vector<Listener*> snapshot(const Instance* anInstance) { return table().snapshot(anInstance); }

void forget(const Instance* anInstance) { table().forget(anInstance); }

}  // namespace Kov::InstanceListeners
