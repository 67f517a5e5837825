// SharedStore.cpp: programs on one Workplace store, checked after every
// commit.
#include "SharedStore.h"

#include "tests/conformance/wholestore/StoreCheck.h"

#include <db/Exception.h>

namespace conformance {

namespace {

void append(std::vector<std::string>& aTo, const std::vector<std::string>& aFrom) {
    aTo.insert(aTo.end(), aFrom.begin(), aFrom.end());
}

}  // namespace

// Reading through a fresh model makes the store. If the stored files can also be read, that
// account replaces the first one as myLast, the baseline that check compares refused commits
// against.
SharedStore::SharedStore(const StoreBackend& aBackend, const std::string& aDatabase)
    : myBackend(aBackend), myDatabase(aDatabase) {
    // A fresh model makes the store; its reading is where the checks start.
    myLast = wholestore::readThroughModel(myBackend, myDatabase);
    wholestore::StoreAccount stored;
    if (wholestore::readStored(myBackend, myDatabase, stored)) myLast = stored;
}

// close erases each program from myPrograms, so this loop shrinks the vector and ends; programs
// close last-opened first.
SharedStore::~SharedStore() {
    while (!myPrograms.empty()) close(*myPrograms.back());
}

// The step is recorded before running. A Kov::Exception or std::exception becomes a fault instead
// of propagating, so the scenario continues.
void SharedStore::guarded(const std::string& aStep, const std::function<void()>& aWork) {
    mySteps.push_back(aStep);
    try {
        aWork();
    } catch (const Kov::Exception& e) {
        fault(aStep + " raised " + e.getCode() + " " + e.getMessage());
    } catch (const std::exception& e) {
        fault(aStep + " raised " + e.what());
    }
}

// A refusal here is a fault, unlike in commit, because later steps rely on this state.
void SharedStore::setUp(const std::function<void(Workplace&)>& aChange) {
    Program& program = open("the program that sets the store up");
    change(program, [&] { aChange(*program.model); });
    if (!commit(program)) fault("the store could not be set up");
    close(program);
}

// Programs live behind unique_ptr, so the returned reference stays valid while the vector grows.
// The recorder is attached after the model is opened.
SharedStore::Program& SharedStore::open(const std::string& aName) {
    auto program = std::make_unique<Program>();
    program->name = aName;
    program->model = std::make_unique<Workplace>();
    program->model->open(myBackend.driver, myBackend.user, myBackend.password,
                         myDatabase.c_str(), "");
    program->recorder = std::make_unique<wholestore::CommitRecorder>(*program->model);
    myPrograms.push_back(std::move(program));
    return *myPrograms.back();
}

// The recorder is released first. An open transaction is rolled back before closing, and erasing
// the entry destroys the Program, so aProgram must not be used afterwards.
void SharedStore::close(Program& aProgram) {
    aProgram.recorder.reset();
    if (aProgram.model->isOpen()) {
        if (aProgram.model->transactionStarted()) aProgram.model->rollback();
        aProgram.model->close();
    }
    for (auto each = myPrograms.begin(); each != myPrograms.end(); ++each) {
        if (each->get() == &aProgram) {
            myPrograms.erase(each);
            return;
        }
    }
}

void SharedStore::read(Program& aProgram, const std::function<void()>& aRead) {
    guarded(aProgram.name + " reads", aRead);
}

// Ends the reading by committing an empty transaction.
void SharedStore::endReading(Program& aProgram) {
    guarded(aProgram.name + " ends its reading", [&] {
        aProgram.model->startTransaction();
        aProgram.model->commit();
    });
}

// A transaction starts only if none is open, so several change calls end up in one commit.
void SharedStore::change(Program& aProgram, const std::function<void()>& aChange) {
    guarded(aProgram.name + " changes", [&] {
        if (!aProgram.model->transactionStarted()) aProgram.model->startTransaction();
        aChange();
    });
}

bool SharedStore::commit(Program& aProgram) {
    const std::string step = aProgram.name + " commits";
    mySteps.push_back(step);
    // The recorder is started before commit so that it can report what this commit writes.
    aProgram.recorder->startCommit();
    try {
        aProgram.model->commit();
    } catch (const Kov::Exception& e) {
        aProgram.recorder->forget();
        // A COMFAIL refusal is an accepted outcome, and only other codes are faults. Either way
        // the store is checked as unacknowledged with an empty report.
        if (std::string(e.getCode()) != "COMFAIL") {
            fault(step + " raised " + e.getCode() + " " + e.getMessage());
        }
        mySteps.back() += ": refused (" + std::string(e.getMessage()) + ")";
        check(step + ", refused,", false, wholestore::CommitReport());
        return false;
    }
    const wholestore::CommitReport report = aProgram.recorder->finishCommit();
    mySteps.back() += ": acknowledged";
    // Only acknowledged commits are added to what the store must keep.
    myAcknowledged.commitAcknowledged(report);
    check(step, true, report);
    return true;
}

bool SharedStore::retry(Program& aProgram, std::initializer_list<Instance*> aReread,
                        const std::function<void()>& aChange) {
    // Removed objects are skipped and the others are refreshed before the same change is applied
    // again.
    guarded(aProgram.name + " refreshes what it changed", [&] {
        for (Instance* object : aReread) {
            if (object != nullptr && !object->isRemoved()) object->refresh();
        }
    });
    change(aProgram, aChange);
    return commit(aProgram);
}

bool SharedStore::commitOrRetry(Program& aProgram, std::initializer_list<Instance*> aReread,
                                const std::function<void()>& aChange) {
    change(aProgram, aChange);
    // retry runs only when the first commit was refused.
    return commit(aProgram) || retry(aProgram, aReread, aChange);
}

// Looks in the last checked account and skips entries with an empty className; it returns 0 when
// no note matches.
unsigned long SharedStore::idOf(const std::string& aNote) const {
    for (const auto& [id, object] : myLast.objects) {
        if (!object.className.empty() && object.note == aNote) return id;
    }
    return 0;
}

void SharedStore::fault(const std::string& aText) { myFaults.push_back(aText); }

void SharedStore::check(const std::string& aStep, bool anAcknowledged,
                        const wholestore::CommitReport& aReport) {
    const wholestore::StoreAccount read = wholestore::readThroughModel(myBackend, myDatabase);
    wholestore::StoreAccount stored;
    const bool hasStored = wholestore::readStored(myBackend, myDatabase, stored);
    // The stored reading is preferred, and when both readings exist they must also agree with each
    // other.
    const wholestore::StoreAccount& account = hasStored ? stored : read;
    std::vector<std::string> found = wholestore::inconsistencies(account);
    if (hasStored) {
        append(found, read.problems);
        append(found, wholestore::differences(read, stored));
    }
    append(found, myAcknowledged.check(account, aReport));
    // After a refused commit, any difference from the previous account is reported as a fault.
    if (!anAcknowledged) {
        for (const std::string& change : wholestore::changesBetween(myLast, account)) {
            found.push_back("the refused commit changed the store: " + change);
        }
    }
    for (const std::string& each : found) fault("after " + aStep + ": " + each);
    // The new baseline is set even when faults were found.
    myLast = account;
}

}  // namespace conformance
