// Acknowledged.h: what programs were told they committed, and whether the
// store holds it.
//
// CommitReport: what one acknowledged commit reported: the objects it
// added and removed, the values it set, the links it added and removed, as
// the engine told its listeners after the commit (in queue order).
//
// CommitRecorder: a listener on every class and association of a Workplace
// model that makes the report of the model's next commit.  Values: for an
// added object both attributes; for a changed one the attributes the
// program noted it set (noteSet), or both when it noted none.  Events that
// arrive outside a commit (a refresh's) are not part of any report.
//
// Acknowledged: the account of every acknowledged commit, in order, kept
// by whoever sees all programs (the fuzzer's controller, a test).  It
// checks an account of the store:
//   - every object an acknowledged commit added, and none removed since, is
//     stored, as its class; none removed is; nothing else is;
//   - every attribute holds the value the last acknowledged commit that
//     set it set;
//   - the links the last commit reported added are held at both ends, and
//     those it reported removed at neither, where both objects are stored;
//   - the last commit reported no value of, and no link with, an object the
//     store does not hold (unless it removed that object itself).
// Since each check comes right after the commit it names (nothing else
// reaches the store in between), the last two together say that no
// change reported committed is missing from the store.
//
// Thread-safety: none.
#ifndef KOV_TESTS_CONFORMANCE_WHOLESTORE_ACKNOWLEDGED_H
#define KOV_TESTS_CONFORMANCE_WHOLESTORE_ACKNOWLEDGED_H

#include "StoreAccount.h"
#include "tests/conformance/WorkplaceModel.h"

#include <db/Listener.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wholestore {

using workplace::Workplace;

struct CommitReport {
    struct Object {
        unsigned long id;
        std::string className;
    };
    struct Value {
        unsigned long id;
        // "Note" or "Score"; the value as text.
        std::string field;
        std::string value;
    };
    struct LinkEvent {
        bool added;
        std::string association;
        unsigned long one;
        unsigned long other;
    };
    std::vector<Object> added;
    std::vector<Object> removed;
    std::vector<Value> values;
    std::vector<LinkEvent> links;

    bool empty() const { return added.empty() && removed.empty() && values.empty() && links.empty(); }
    // One line per entry: "N id class", "R id class", "V id field value",
    // "L+ association one other", "L- ...".
    std::string text() const;
    static bool parse(const std::string& aText, CommitReport& aReport);
};

class CommitRecorder final : public Kov::Listener {
public:
    explicit CommitRecorder(Workplace& aModel);
    ~CommitRecorder();
    CommitRecorder(const CommitRecorder&) = delete;
    CommitRecorder& operator=(const CommitRecorder&) = delete;

    // The program set aField ("Note" or "Score") of anObject in the running
    // transaction.
    void noteSet(Instance* anObject, const std::string& aField);
    // Around Model::commit: the events between are the commit's.
    void startCommit();
    // The report of the commit started (after it succeeded); forgets the
    // noted values.
    CommitReport finishCommit();
    // After a refused commit or a rollback: the noted values go.
    void forget();

    void instanceAdded(const Kov::InstanceEvent& anEvent) override;
    void instanceChanged(const Kov::InstanceEvent& anEvent) override;
    void instanceRemoved(const Kov::InstanceEvent& anEvent) override;
    void associationAdded(const Kov::AssociationEvent& anEvent) override;
    void associationRemoved(const Kov::AssociationEvent& anEvent) override;

private:
    void takeValues(Instance* anObject, bool anAdded);
    void takeLink(const Kov::AssociationEvent& anEvent, bool anAdded);

    Workplace& myModel;
    bool myRecording = false;
    CommitReport myReport;
    std::map<unsigned long, std::set<std::string>> mySets;
};

class Acknowledged {
public:
    void commitAcknowledged(const CommitReport& aReport);
    // The faults of aStored against every acknowledged commit, the last one
    // (aLast) for its links.
    std::vector<std::string> check(const StoreAccount& aStored, const CommitReport& aLast) const;

    size_t commits() const { return myCommits; }

private:
    size_t myCommits = 0;
    std::map<unsigned long, std::string> myMade;
    std::set<unsigned long> myRemoved;
    std::map<std::pair<unsigned long, std::string>, std::string> myValues;
};

}  // namespace wholestore

#endif
