// SharedStore.h: programs that share one Workplace store, each a model of
// its own in this process, with the whole store checked after every commit.
//
// After each commit a fresh model reads the whole store, and the store's
// own records are read past the engine where the tests can
// (wholestore/StoreAccount.h); the faults found are kept, each with the
// step that led to it:
//   - the store's inconsistencies (wholestore/StoreCheck.h);
//   - what a fresh model reads otherwise than the store holds;
//   - what an acknowledged commit reported that the store does not hold
//     (wholestore/Acknowledged.h; every commit goes through here, so the
//     account of acknowledged commits is whole);
//   - after a refused commit, any change of the store.
// A step that raises an error other than a commit's refusal is a fault too.
//
// Thread-safety: none; one thread.
#ifndef KOV_TESTS_CONFORMANCE_SHARED_STORE_H
#define KOV_TESTS_CONFORMANCE_SHARED_STORE_H

#include "StoreBackend.h"
#include "WorkplaceModel.h"

#include "tests/conformance/wholestore/Acknowledged.h"
#include "tests/conformance/wholestore/StoreAccount.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace conformance {

using workplace::Workplace;

class SharedStore {
public:
    struct Program {
        std::string name;
        std::unique_ptr<Workplace> model;
        std::unique_ptr<wholestore::CommitRecorder> recorder;
    };

    // Makes the store (empty) and reads it.
    SharedStore(const StoreBackend& aBackend, const std::string& aDatabase);
    ~SharedStore();
    SharedStore(const SharedStore&) = delete;
    SharedStore& operator=(const SharedStore&) = delete;

    const StoreBackend& backend() const { return myBackend; }
    const std::string& database() const { return myDatabase; }

    // A program that opens the store, does aChange in one transaction,
    // commits it and closes: the store a scenario starts from.
    void setUp(const std::function<void(Workplace&)>& aChange);
    // A new program on the store, named in the faults.
    Program& open(const std::string& aName);
    void close(Program& aProgram);

    // aRead on aProgram's objects, outside any transaction (an error it
    // raises is a fault).
    void read(Program& aProgram, const std::function<void()>& aRead);
    // aProgram ends its reading with a commit of nothing, as a program
    // does to see what others committed since it began to read: on the
    // tests' Access driver (SQLite) a connection keeps seeing the store as
    // it was when its reading began, until its transaction ends.
    void endReading(Program& aProgram);
    // aChange in aProgram's transaction (started when none runs); not
    // committed.
    void change(Program& aProgram, const std::function<void()>& aChange);
    // Commits aProgram's transaction and checks the store; true when the
    // commit was acknowledged, false when it was refused.
    bool commit(Program& aProgram);
    // What a refusal advises: refresh the objects (those not removed), do
    // the change again in a new transaction (aChange looks at what the
    // refresh left) and commit.
    bool retry(Program& aProgram, std::initializer_list<Instance*> aReread,
               const std::function<void()>& aChange);
    // change and commit; when the commit is refused, retry with aReread.
    bool commitOrRetry(Program& aProgram, std::initializer_list<Instance*> aReread,
                       const std::function<void()>& aChange);

    // The id of the stored object whose note is aNote, as the last reading
    // found it; 0 for none.
    unsigned long idOf(const std::string& aNote) const;
    // Records a fault of the scenario itself.
    void fault(const std::string& aText);

    const std::vector<std::string>& faults() const { return myFaults; }
    // Every step done, in order, for a failure's message.
    const std::vector<std::string>& steps() const { return mySteps; }

private:
    void check(const std::string& aStep, bool anAcknowledged,
               const wholestore::CommitReport& aReport);
    void guarded(const std::string& aStep, const std::function<void()>& aWork);

    const StoreBackend& myBackend;
    std::string myDatabase;
    std::vector<std::unique_ptr<Program>> myPrograms;
    wholestore::Acknowledged myAcknowledged;
    wholestore::StoreAccount myLast;
    std::vector<std::string> myFaults;
    std::vector<std::string> mySteps;
};

// The first object of aClass whose note is aNote; null for none.
template <class T>
T* findNoted(Class* aClass, const char* aNote) {
    Selection selection(aClass);
    selection.where(selection["Note"] == aNote);
    return selection.next() ? static_cast<T*>(selection.value()) : nullptr;
}

// A new object of aClass with the note aNote, in the running transaction.
template <class T>
T* makeNoted(Class* aClass, const char* aNote) {
    T* object = static_cast<T*>(aClass->newInstance());
    object->setNote(aNote);
    return object;
}

}  // namespace conformance

#endif
