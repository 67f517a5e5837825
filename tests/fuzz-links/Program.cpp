// Program.cpp: a program of a links-fuzzer round and its operations.
#include "Program.h"

#include "tests/conformance/wholestore/WorkplaceEnds.h"

#include <db/Exception.h>
#include <db/Selection.h>

#include <algorithm>
#include <sstream>

namespace fuzzlinks {

using wholestore::End;
using wholestore::nameOf;
using wholestore::workplaceClasses;
using wholestore::workplaceEnds;

namespace {

// A text on one line: a store's message may run over several.
std::string oneLine(std::string aText) {
    // Keeps each field on a single line, since Answer::text frames every line by its first letter
    // and a store message may hold breaks.
    std::replace(aText.begin(), aText.end(), '\n', ' ');
    std::replace(aText.begin(), aText.end(), '\r', ' ');
    return aText;
}

}  // namespace

// One line per field, each opened by a letter and a space, and the whole closed by a line holding
// only a dot; the report's own text is split into R lines.
std::string Answer::text() const {
    std::ostringstream out;
    out << "D " << oneLine(did) << "\n";
    out << "C "
        << (commit == Commit::None ? "none" : commit == Commit::Acknowledged ? "ok" : "refused")
        << "\n";
    if (commit == Commit::Refused) out << "M " << oneLine(refusal) << "\n";
    std::istringstream report(this->report.text());
    std::string line;
    while (std::getline(report, line)) out << "R " << line << "\n";
    for (const std::string& error : errors) out << "X " << oneLine(error) << "\n";
    out << ".\n";
    return out.str();
}

// aLines must be the lines before the closing dot, because that line is under two characters and
// would make parse fail. Lines may come in any order, and an unknown C value reads as None.
bool Answer::parse(const std::vector<std::string>& aLines, Answer& anAnswer) {
    anAnswer = Answer();
    std::string report;
    for (const std::string& line : aLines) {
        if (line.size() < 2 || line[1] != ' ') return false;
        const std::string rest = line.substr(2);
        switch (line[0]) {
        case 'D': anAnswer.did = rest; break;
        case 'C':
            anAnswer.commit = rest == "ok"        ? Answer::Commit::Acknowledged
                              : rest == "refused" ? Answer::Commit::Refused
                                                  : Answer::Commit::None;
            break;
        case 'M': anAnswer.refusal = rest; break;
        // R lines are joined back, each with its break, into the text that CommitReport::parse
        // reads at the end; the answer counts as parsed only when that parse succeeds.
        case 'R': report += rest + "\n"; break;
        case 'X': anAnswer.errors.push_back(rest); break;
        default: return false;
        }
    }
    return wholestore::CommitReport::parse(report, anAnswer.report);
}

namespace {

std::string errorText(const Kov::Exception& anError) {
    return std::string(anError.getCode()) + " " + anError.getMessage();
}

std::string nameOrNone(Instance* anObject) {
    return anObject == nullptr ? "none" : nameOf(anObject);
}

}  // namespace

// The model is opened at once, so a Program can dispatch as soon as it is built.
Program::Program(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                 int anIndex)
    : myBackend(aBackend), myDatabase(aDatabase), myIndex(anIndex) {
    open();
}

Program::~Program() { close(); }

void Program::open() {
    myModel = std::make_unique<Workplace>();
    myModel->open(myBackend.driver, myBackend.user, myBackend.password, myDatabase.c_str(), "");
    // The recorder is built on the opened model and must be reset before that model goes, as close
    // does.
    myRecorder = std::make_unique<wholestore::CommitRecorder>(*myModel);
}

// Drops held objects and the recorder first, then rolls back a started transaction before closing
// the model. myHighestID and myNotes are kept, so ids and notes keep rising across a Reopen.
void Program::close() {
    myHeld.clear();
    myHeldAt.clear();
    myRecorder.reset();
    if (myModel && myModel->isOpen()) {
        if (myModel->transactionStarted()) myModel->rollback();
        myModel->close();
    }
    myModel.reset();
}

// myHeld keeps objects in the order first met and myHeldAt maps an id to its index there; each id
// is held once, and myHighestID records the largest id met, which lookup uses.
void Program::hold(Instance* anObject) {
    if (anObject == nullptr) return;
    const unsigned long id = anObject->getObjectID();
    myHighestID = std::max(myHighestID, id);
    auto found = myHeldAt.find(id);
    if (found != myHeldAt.end()) {
        // The model keeps one object per id; should it hand out another
        // (the held one was dropped from its cache), the new one is held.
        myHeld[found->second] = anObject;
        return;
    }
    myHeldAt[id] = myHeld.size();
    myHeld.emplace_back(anObject);
}

// Held objects not removed, narrowed to aClass unless it is empty, in the order first held. The
// index wraps, so with three candidates anIndex 7 gives the second. Null when none qualify.
Instance* Program::pick(const std::string& aClass, uint32_t anIndex) const {
    std::vector<Instance*> candidates;
    for (const Pointer<Instance>& object : myHeld) {
        if (object->isRemoved()) continue;
        if (!aClass.empty() && wholestore::nameOfClass(object) != aClass) continue;
        candidates.push_back(object);
    }
    if (candidates.empty()) return nullptr;
    return candidates[anIndex % candidates.size()];
}

// Looks a held object up by id: null when the id was never held or was forgotten, and the object
// returned may already be removed.
Instance* Program::held(unsigned long anID) const {
    auto found = myHeldAt.find(anID);
    return found == myHeldAt.end() ? nullptr : static_cast<Instance*>(myHeld[found->second]);
}

// Transactions start lazily: the first change after a commit or rollback opens one, and later
// changes join it.
void Program::begin() {
    if (!myModel->transactionStarted()) myModel->startTransaction();
}

// Ids touched since the last commit; on a refusal they become what retry refreshes.
void Program::touch(Instance* anObject) {
    if (anObject != nullptr) myTouched.insert(anObject->getObjectID());
}

// Notes are unique within a program, since the count is never reset: program 2's third note is
// "p2-3".
std::string Program::newNote() {
    return "p" + std::to_string(myIndex) + "-" + std::to_string(++myNotes);
}

// Class from a wrapped by the class count, score b mod 1000, and a fresh note. The step stores the
// class name in its field, where retry looks it up to make the object again.
void Program::make(const Operation& anOperation, Answer& anAnswer) {
    const std::string className = workplaceClasses()[anOperation.a % workplaceClasses().size()];
    begin();
    Instance* object = wholestore::classNamed(*myModel, className)->newInstance();
    hold(object);
    touch(object);
    const std::string note = newNote();
    const long score = static_cast<long>(anOperation.b % 1000);
    wholestore::setNote(object, note);
    wholestore::setScore(object, score);
    mySteps.push_back({Kind::Make, 0, object->getObjectID(), 0, className, ""});
    anAnswer.did = "make " + nameOf(object) + " \"" + note + "\" " + std::to_string(score);
}

void Program::setValue(Instance* anObject, const std::string& aField, const std::string& aValue,
                       Answer& anAnswer) {
    begin();
    touch(anObject);
    if (aField == "Note") {
        wholestore::setNote(anObject, aValue);
    } else {
        wholestore::setScore(anObject, std::stol(aValue));
    }
    // The recorder is told which field changed, for the commit report; the step keeps the value as
    // text, which retry reads back.
    myRecorder->noteSet(anObject, aField);
    mySteps.push_back({Kind::SetValue, 0, anObject->getObjectID(), 0, aField, aValue});
    anAnswer.did = "set " + nameOf(anObject) + " " + aField + " \"" + aValue + "\"";
}

// anEnd indexes workplaceEnds. aPartner is null only for an unlink of a one-end, which then sets
// that end to none; a many-end adds or removes aPartner.
void Program::link(size_t anEnd, Instance* aHolder, Instance* aPartner, bool anAdding,
                   Answer& anAnswer) {
    const End& end = workplaceEnds()[anEnd];
    const End& back = wholestore::partnerOf(end);
    begin();
    touch(aHolder);
    touch(aPartner);
    // What each one-end held before: the engine reads it too, to take the
    // link from its former holder.
    std::string before;
    // Reading each one-end before the change also touches its former partner, so a retry refreshes
    // that object too.
    if (end.one) {
        OneAssociatedInstance* member = wholestore::oneMember(aHolder, end);
        aHolder->get(*member);
        touch(member->getInstance());
        before += " (" + end.role + " was " + nameOrNone(member->getInstance()) + ")";
    }
    if (aPartner != nullptr && back.one) {
        OneAssociatedInstance* member = wholestore::oneMember(aPartner, back);
        aPartner->get(*member);
        touch(member->getInstance());
        before += " (" + back.role + " was " + nameOrNone(member->getInstance()) + ")";
    }
    if (end.one) {
        aHolder->set(*wholestore::oneMember(aHolder, end), anAdding ? aPartner : nullptr);
    } else if (anAdding) {
        aHolder->add(*wholestore::manyMember(aHolder, end), aPartner);
    } else {
        aHolder->remove(*wholestore::manyMember(aHolder, end), aPartner);
    }
    // Partner id 0 marks a step with no partner, and retry replays it as none.
    mySteps.push_back({anAdding ? Kind::Link : Kind::Unlink, anEnd, aHolder->getObjectID(),
                       aPartner != nullptr ? aPartner->getObjectID() : 0, "", ""});
    anAnswer.did = std::string(anAdding ? "link " : "unlink ") + nameOf(aHolder) + " " +
                   end.role + (aPartner == nullptr ? ""
                               : anAdding          ? " to " + nameOf(aPartner)
                                                   : " from " + nameOf(aPartner)) +
                   before;
}

// The objects still alive before the removal are listed so that any the removal takes with it can
// be named and touched afterwards.
void Program::remove(Instance* anObject, Answer& anAnswer) {
    begin();
    std::vector<Instance*> before;
    for (const Pointer<Instance>& object : myHeld) {
        if (!object->isRemoved()) before.push_back(object);
    }
    touch(anObject);
    anObject->remove();
    std::string also;
    for (Instance* object : before) {
        if (object != anObject && object->isRemoved()) {
            touch(object);
            also += (also.empty() ? " (and " : ", ") + nameOf(object);
        }
    }
    mySteps.push_back({Kind::Remove, 0, anObject->getObjectID(), 0, "", ""});
    anAnswer.did = "remove " + nameOf(anObject) + (also.empty() ? "" : also + ")");
}

// begin comes first so there is always a transaction to commit, even with no change since the last
// one. did is appended to, because retry has already written its replayed steps there.
void Program::commit(Answer& anAnswer) {
    begin();
    myRecorder->startCommit();
    try {
        myModel->commit();
        anAnswer.commit = Answer::Commit::Acknowledged;
        anAnswer.report = myRecorder->finishCommit();
        anAnswer.did += "commit: ok";
        mySteps.clear();
        myTouched.clear();
        myRefusedSteps.clear();
        myRefusedTouched.clear();
    } catch (const Kov::Exception& e) {
        // The recorder drops the commit either way; only code COMFAIL counts as a refusal, and any
        // other exception goes on to perform as an error.
        myRecorder->forget();
        if (std::string(e.getCode()) != "COMFAIL") throw;
        anAnswer.commit = Answer::Commit::Refused;
        anAnswer.refusal = e.getMessage();
        anAnswer.did += "commit: refused";
        // A refusal moves this transaction's steps and touched ids into the refused lists for a
        // later Retry, leaving the current lists empty.
        myRefusedSteps = std::move(mySteps);
        myRefusedTouched = std::move(myTouched);
        mySteps.clear();
        myTouched.clear();
    }
}

// The refused lists survive a rollback, so a Retry can still follow one.
void Program::rollback(Answer& anAnswer) {
    anAnswer.did = "rollback";
    mySteps.clear();
    myTouched.clear();
    myRecorder->forget();
    if (myModel->transactionStarted()) myModel->rollback();
}

void Program::selectWhere(const Operation& anOperation, Answer& anAnswer) {
    const std::string className = workplaceClasses()[anOperation.a % workplaceClasses().size()];
    Selection selection(wholestore::classNamed(*myModel, className));
    std::string condition;
    // b mod 3 chooses the condition: a score bound from c, the note of a held object of the class,
    // or one of the class's ends against a held partner.
    switch (anOperation.b % 3) {
    case 0: {
        const long bound = static_cast<long>(anOperation.c % 1000);
        selection.where(selection["Score"] > bound);
        condition = "Score > " + std::to_string(bound);
        break;
    }
    case 1: {
        Instance* object = pick(className, anOperation.c);
        const std::string note = object != nullptr ? wholestore::noteOf(object) : "none";
        selection.where(selection["Note"] == note.c_str());
        condition = "Note == \"" + note + "\"";
        break;
    }
    default: {
        const std::vector<const End*> ends = wholestore::endsOf(className);
        const End& end = *ends[anOperation.c % ends.size()];
        // One c chooses both: with three ends, c = 19 takes end 1 and partner index 2 (19 / 8).
        // When no partner of that class is held, partner is null and the condition is against
        // none.
        Instance* partner = pick(end.partnerClass, anOperation.c / 8);
        selection.where(selection(end.association.c_str(), end.role.c_str()) == partner);
        condition = end.role + " == " + nameOrNone(partner);
        break;
    }
    }
    std::string found;
    // Every object found is held, so later operations can pick it.
    while (selection.next()) {
        hold(selection.value());
        found += (found.empty() ? "" : " ") + std::to_string(selection.value()->getObjectID());
    }
    anAnswer.did = "select " + className + " where " + condition + ": [" + found + "]";
}

// With highest id 12, b wraps by 17 and the id runs from 1 to 17. A failed lookup leaves found
// null, which hold ignores.
void Program::lookup(const Operation& anOperation, Answer& anAnswer) {
    const std::string className = workplaceClasses()[anOperation.a % workplaceClasses().size()];
    // Ids up to a few beyond the highest met: some the store lacks.
    const unsigned long id = 1 + anOperation.b % (myHighestID + 5);
    Instance* found = myModel->getInstance(id, wholestore::classNamed(*myModel, className));
    hold(found);
    anAnswer.did = "look up " + className + " " + std::to_string(id) + ": " + nameOrNone(found);
}

// The holder is chosen as for Link; a one-end gives its partner or none, a many-end lists its
// partners' ids in the order met, and every partner found is held.
void Program::read(const Operation& anOperation, Answer& anAnswer) {
    const size_t index = anOperation.a % workplaceEnds().size();
    const End& end = workplaceEnds()[index];
    Instance* holder = pick(end.className, anOperation.b);
    if (holder == nullptr) {
        anAnswer.did = "read: no " + end.className;
        return;
    }
    std::string partners;
    if (end.one) {
        OneAssociatedInstance* member = wholestore::oneMember(holder, end);
        holder->get(*member);
        hold(member->getInstance());
        partners = nameOrNone(member->getInstance());
    } else {
        ManyAssociatedInstances* member = wholestore::manyMember(holder, end);
        holder->get(*member);
        std::vector<Instance*> found;
        // reset comes before next, so the walk starts at the first partner.
        member->reset();
        while (member->next()) found.push_back(member->value());
        for (Instance* partner : found) {
            hold(partner);
            partners += (partners.empty() ? "" : " ") + std::to_string(partner->getObjectID());
        }
        partners = "[" + partners + "]";
    }
    anAnswer.did = "read " + nameOf(holder) + " " + end.role + ": " + partners;
}

void Program::retry(Answer& anAnswer) {
    if (myRefusedSteps.empty() && myRefusedTouched.empty()) {
        anAnswer.did = "retry: nothing refused";
        return;
    }
    // Moved out and then cleared at once, since a moved-from container is not promised empty.
    const std::vector<Step> steps = std::move(myRefusedSteps);
    const std::set<unsigned long> touched = std::move(myRefusedTouched);
    myRefusedSteps.clear();
    myRefusedTouched.clear();
    // What was done since the refusal is given up: the retry starts from
    // what the store holds.
    if (myModel->transactionStarted()) {
        Answer ignored;
        rollback(ignored);
    }
    std::string refreshed;
    // Only held objects not yet removed are refreshed; one the store no longer has reads back as
    // removed and is marked gone.
    for (unsigned long id : touched) {
        Instance* object = held(id);
        if (object == nullptr || object->isRemoved()) continue;
        object->refresh();
        refreshed += (refreshed.empty() ? "" : " ") + std::to_string(id) +
                     (object->isRemoved() ? " (gone)" : "");
    }
    anAnswer.did = "retry: refresh [" + refreshed + "]; ";
    // A new object of the refused transaction gave its id up: the one made
    // again stands in for it.
    std::map<unsigned long, unsigned long> remade;
    // Resolves a step's id through remade, and gives null for an object not held or already
    // removed, which makes the step be skipped.
    auto current = [&](unsigned long anID) -> Instance* {
        auto found = remade.find(anID);
        Instance* object = held(found == remade.end() ? anID : found->second);
        return object != nullptr && !object->isRemoved() ? object : nullptr;
    };
    for (const Step& step : steps) {
        Answer done;
        switch (step.kind) {
        case Kind::Make: {
            Operation again;
            // The class index is found from the name stored in the step's field; make pushes a
            // Make step whose object is the new one, and remade maps the old id to it.
            again.a = static_cast<uint32_t>(
                std::find(workplaceClasses().begin(), workplaceClasses().end(), step.field) -
                workplaceClasses().begin());
            make(again, done);
            remade[step.object] = mySteps.back().object;
            break;
        }
        case Kind::SetValue:
            // A new value: the refused one may still be what the object
            // holds in memory, and setting it again would change nothing.
            if (Instance* object = current(step.object)) {
                setValue(object, step.field,
                         step.field == "Note" ? newNote()
                                              : std::to_string(std::stol(step.value) + 1000),
                         done);
            }
            break;
        case Kind::Link:
        case Kind::Unlink: {
            Instance* holder = current(step.object);
            Instance* partner = step.partner != 0 ? current(step.partner) : nullptr;
            // Skipped when the holder is gone or, for a step that named a partner, that partner is
            // gone; partner 0 replays as none.
            if (holder == nullptr || (step.partner != 0 && partner == nullptr)) break;
            link(step.end, holder, partner, step.kind == Kind::Link, done);
            break;
        }
        case Kind::Remove:
            if (Instance* object = current(step.object)) remove(object, done);
            break;
        default: break;
        }
        if (!done.did.empty()) anAnswer.did += done.did + "; ";
    }
    // The replayed steps have joined mySteps and myTouched, so this commit clears them or, if
    // refused again, moves them to the refused lists.
    commit(anAnswer);
    // A retry that is refused again is given up.
    myRefusedSteps.clear();
    myRefusedTouched.clear();
}

void Program::dispatch(const Operation& anOperation, Answer& anAnswer) {
    const size_t classes = workplaceClasses().size();
    switch (anOperation.kind) {
    case Kind::Make: make(anOperation, anAnswer); return;
    case Kind::SetValue: {
        // Any held class; b even sets a fresh note, b odd sets the score to c mod 1000.
        Instance* object = pick("", anOperation.a);
        if (object == nullptr) {
            anAnswer.did = "set: nothing held";
            return;
        }
        if (anOperation.b % 2 == 0) {
            setValue(object, "Note", newNote(), anAnswer);
        } else {
            setValue(object, "Score", std::to_string(anOperation.c % 1000), anAnswer);
        }
        return;
    }
    case Kind::Link:
    case Kind::Unlink: {
        const size_t index = anOperation.a % workplaceEnds().size();
        const End& end = workplaceEnds()[index];
        Instance* holder = pick(end.className, anOperation.b);
        if (holder == nullptr) {
            anAnswer.did = std::string(kindName(anOperation.kind)) + ": no " + end.className;
            return;
        }
        Instance* partner = nullptr;
        // Link needs a partner of the end's partner class. An unlink of a one-end leaves partner
        // null, and link then sets that end to none.
        if (anOperation.kind == Kind::Link) {
            partner = pick(end.partnerClass, anOperation.c);
            if (partner == nullptr) {
                anAnswer.did = "link: no " + end.partnerClass;
                return;
            }
        } else if (!end.one) {
            // A many-end lets go of one of the partners it holds.
            ManyAssociatedInstances* member = wholestore::manyMember(holder, end);
            holder->get(*member);
            std::vector<Instance*> partners;
            member->reset();
            while (member->next()) partners.push_back(member->value());
            if (partners.empty()) {
                anAnswer.did = "unlink: " + nameOf(holder) + " " + end.role + " holds nothing";
                return;
            }
            partner = partners[anOperation.c % partners.size()];
            // The partner found is held, as link's step names it by id and retry finds it again
            // through held.
            hold(partner);
        }
        link(index, holder, partner, anOperation.kind == Kind::Link, anAnswer);
        return;
    }
    case Kind::Remove: {
        Instance* object = pick("", anOperation.a);
        if (object == nullptr) {
            anAnswer.did = "remove: nothing held";
            return;
        }
        remove(object, anAnswer);
        return;
    }
    case Kind::Commit: commit(anAnswer); return;
    case Kind::Rollback: rollback(anAnswer); return;
    case Kind::Refresh: {
        Instance* object = pick("", anOperation.a);
        if (object == nullptr) {
            anAnswer.did = "refresh: nothing held";
            return;
        }
        object->refresh();
        anAnswer.did = "refresh " + nameOf(object) + (object->isRemoved() ? ": gone" : "");
        return;
    }
    case Kind::SelectAll: {
        const std::string className = workplaceClasses()[anOperation.a % classes];
        Selection all(wholestore::classNamed(*myModel, className));
        std::string found;
        while (all.next()) {
            hold(all.value());
            found += (found.empty() ? "" : " ") + std::to_string(all.value()->getObjectID());
        }
        anAnswer.did = "select all " + className + ": [" + found + "]";
        return;
    }
    case Kind::SelectWhere: selectWhere(anOperation, anAnswer); return;
    case Kind::Lookup: lookup(anOperation, anAnswer); return;
    case Kind::Read: read(anOperation, anAnswer); return;
    case Kind::Forget: {
        Instance* object = pick("", anOperation.a);
        if (object == nullptr) {
            anAnswer.did = "forget: nothing held";
            return;
        }
        anAnswer.did = "forget " + nameOf(object);
        // Erasing shifts every later index down by one, so myHeldAt is rebuilt from myHeld before
        // the model collects garbage.
        const size_t at = myHeldAt[object->getObjectID()];
        myHeld.erase(myHeld.begin() + static_cast<std::ptrdiff_t>(at));
        myHeldAt.clear();
        for (size_t i = 0; i < myHeld.size(); ++i) myHeldAt[myHeld[i]->getObjectID()] = i;
        myModel->garbageCollect();
        return;
    }
    case Kind::Reopen:
        // All step and refused lists go, so no Retry replays steps from the closed model; close
        // also empties the held objects.
        anAnswer.did = "reopen";
        mySteps.clear();
        myTouched.clear();
        myRefusedSteps.clear();
        myRefusedTouched.clear();
        close();
        open();
        return;
    case Kind::Retry: retry(anAnswer); return;
    }
}

// Errors from the store or the library are caught and listed in the answer instead of ending the
// round; the transaction is left as the throw found it. An answer with nothing in did gets the
// kind's name.
Answer Program::perform(const Operation& anOperation) {
    Answer answer;
    try {
        dispatch(anOperation, answer);
    } catch (const Kov::Exception& e) {
        answer.errors.push_back(errorText(e));
    } catch (const std::exception& e) {
        answer.errors.push_back(std::string("exception: ") + e.what());
    }
    if (answer.did.empty()) answer.did = kindName(anOperation.kind);
    return answer;
}

}  // namespace fuzzlinks
