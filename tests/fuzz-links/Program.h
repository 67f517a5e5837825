// Program.h: one program of a links-fuzzer round: a Workplace model open on
// the store, the objects it holds, and the operations it is told to do.
//
// A program holds every object it met (made, selected, looked up, fetched
// through a member) by a registered pointer, until an operation tells it to
// forget one.  An operation picks among the held objects that are not
// removed; one that finds nothing to work on does nothing and says so.  A
// change opens a transaction when none runs.  A commit's answer carries
// the commit's report (what the engine told the listeners), or the text of
// its refusal; after a refusal the program keeps what the transaction did,
// by object id, and the objects it touched, for a Retry: give up what it
// did since, refresh those objects, do it again where the objects are still
// there, and commit; a retry refused again is given up.
//
// Any other error an operation raises is part of its answer: a program
// whose store answers a plain operation with an error has met a fault.
//
// Thread-safety: one program per model, used on one thread.
#ifndef KOV_TESTS_FUZZ_LINKS_PROGRAM_H
#define KOV_TESTS_FUZZ_LINKS_PROGRAM_H

#include "Operation.h"

#include "tests/conformance/StoreBackend.h"
#include "tests/conformance/WorkplaceModel.h"
#include "tests/conformance/wholestore/Acknowledged.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fuzzlinks {

using workplace::Workplace;

struct Answer {
    enum class Commit { None, Acknowledged, Refused };

    // What the program did, for the log.
    std::string did;
    Commit commit = Commit::None;
    std::string refusal;
    wholestore::CommitReport report;
    // Errors other than a commit's refusal.
    std::vector<std::string> errors;

    // Lines "D did", "C none|ok|refused", "M refusal", the report's lines
    // prefixed "R ", "X error", ending with ".".
    std::string text() const;
    // Reads an answer's lines, without the final "."; false when they are
    // not one.
    static bool parse(const std::vector<std::string>& aLines, Answer& anAnswer);
};

class Program {
public:
    Program(const conformance::StoreBackend& aBackend, const std::string& aDatabase, int anIndex);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Answer perform(const Operation& anOperation);

private:
    // One thing a transaction did, by object ids, so that a retry can do it
    // again on the objects read anew.
    struct Step {
        Kind kind;
        size_t end = 0;        // Link, Unlink
        unsigned long object = 0;
        unsigned long partner = 0;
        std::string field;     // SetValue
        std::string value;
    };

    void open();
    void close();
    void hold(Instance* anObject);
    // The anIndex'th held object (modulo) of aClass ("" for any class) that
    // is not removed; null when there is none.
    Instance* pick(const std::string& aClass, uint32_t anIndex) const;
    Instance* held(unsigned long anID) const;
    void begin();
    void touch(Instance* anObject);
    std::string newNote();

    void make(const Operation& anOperation, Answer& anAnswer);
    void setValue(Instance* anObject, const std::string& aField, const std::string& aValue,
                  Answer& anAnswer);
    void link(size_t anEnd, Instance* aHolder, Instance* aPartner, bool anAdding,
              Answer& anAnswer);
    void remove(Instance* anObject, Answer& anAnswer);
    void commit(Answer& anAnswer);
    void rollback(Answer& anAnswer);
    void selectWhere(const Operation& anOperation, Answer& anAnswer);
    void lookup(const Operation& anOperation, Answer& anAnswer);
    void read(const Operation& anOperation, Answer& anAnswer);
    void retry(Answer& anAnswer);
    void dispatch(const Operation& anOperation, Answer& anAnswer);

    const conformance::StoreBackend& myBackend;
    std::string myDatabase;
    int myIndex;
    std::unique_ptr<Workplace> myModel;
    std::unique_ptr<wholestore::CommitRecorder> myRecorder;
    // Held objects by id, in the order first met.
    std::vector<Pointer<Instance>> myHeld;
    std::map<unsigned long, size_t> myHeldAt;
    unsigned long myHighestID = 0;
    unsigned myNotes = 0;
    std::vector<Step> mySteps;
    std::set<unsigned long> myTouched;
    std::vector<Step> myRefusedSteps;
    std::set<unsigned long> myRefusedTouched;
};

}  // namespace fuzzlinks

#endif
