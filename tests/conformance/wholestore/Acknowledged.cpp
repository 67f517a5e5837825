// Acknowledged.cpp: commit reports, the recorder that makes them, and the
// check of a store against every acknowledged commit.
#include "Acknowledged.h"

#include "WorkplaceEnds.h"

#include <db/Association.h>
#include <db/Class.h>

#include <algorithm>
#include <sstream>
#include <tuple>

namespace wholestore {

// Writes one line per entry, in the order added, removed, values, links: "N id class", "R id
// class", "V id field value" and "L+" or "L-" with association and the two ids; the value runs to
// the end of its line, so it may hold spaces.
std::string CommitReport::text() const {
    std::ostringstream out;
    for (const Object& object : added) out << "N " << object.id << " " << object.className << "\n";
    for (const Object& object : removed) out << "R " << object.id << " " << object.className << "\n";
    for (const Value& value : values) {
        out << "V " << value.id << " " << value.field << " " << value.value << "\n";
    }
    for (const LinkEvent& link : links) {
        out << (link.added ? "L+ " : "L- ") << link.association << " " << link.one << " "
            << link.other << "\n";
    }
    return out.str();
}

// Rebuilds aReport from text() output, line by line, with the first word choosing the kind; an
// unknown kind, a blank line or a line short of its fields makes it return false.
bool CommitReport::parse(const std::string& aText, CommitReport& aReport) {
    aReport = CommitReport();
    std::istringstream in(aText);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "N" || kind == "R") {
            Object object{};
            if (!(fields >> object.id >> object.className)) return false;
            (kind == "N" ? aReport.added : aReport.removed).push_back(object);
        } else if (kind == "V") {
            Value value{};
            if (!(fields >> value.id >> value.field)) return false;
            // Drops the one space after the field name so the value keeps its own spaces: "V 7
            // Note a b" gives the value "a b", and "V 7 Note " gives an empty value.
            fields.get();
            std::getline(fields, value.value);
            aReport.values.push_back(value);
        } else if (kind == "L+" || kind == "L-") {
            LinkEvent link{kind == "L+", "", 0, 0};
            if (!(fields >> link.association >> link.one >> link.other)) return false;
            aReport.links.push_back(link);
        } else {
            return false;
        }
    }
    return true;
}

// Listens to every Workplace class and association; the destructor unregisters from the same
// lists, so the recorder must be destroyed before the model's classes and associations go.
CommitRecorder::CommitRecorder(Workplace& aModel) : myModel(aModel) {
    for (const std::string& className : workplaceClasses()) {
        classNamed(myModel, className)->addListener(this);
    }
    for (const std::string& association : workplaceAssociations()) {
        myModel.getAssociation(association.c_str())->addListener(this);
    }
}

CommitRecorder::~CommitRecorder() {
    for (const std::string& className : workplaceClasses()) {
        classNamed(myModel, className)->removeListener(this);
    }
    for (const std::string& association : workplaceAssociations()) {
        myModel.getAssociation(association.c_str())->removeListener(this);
    }
}

// Marks which fields were set on an object before the commit, so that takeValues reports only
// those; setting a field twice marks it once.
void CommitRecorder::noteSet(Instance* anObject, const std::string& aField) {
    mySets[anObject->getObjectID()].insert(aField);
}

// Events arriving outside startCommit and finishCommit (or forget) are ignored, because each
// handler checks myRecording first.
void CommitRecorder::startCommit() {
    myReport = CommitReport();
    myRecording = true;
}

// Also clears the set-field marks, so the next commit starts with none.
CommitReport CommitRecorder::finishCommit() {
    myRecording = false;
    mySets.clear();
    CommitReport report = std::move(myReport);
    myReport = CommitReport();
    return report;
}

// Same reset as finishCommit, but the report is dropped.
void CommitRecorder::forget() {
    myRecording = false;
    mySets.clear();
    myReport = CommitReport();
}

// An added object, or a changed one with no marked fields, reports both Note and Score; otherwise
// only the marked ones. For example, if object 5 is changed with only "Score" marked, only "V 5
// Score ..." is reported. Score is kept as decimal text, which check compares against.
void CommitRecorder::takeValues(Instance* anObject, bool anAdded) {
    const unsigned long id = anObject->getObjectID();
    auto noted = mySets.find(id);
    const bool all = anAdded || noted == mySets.end() || noted->second.empty();
    if (all || noted->second.count("Note") > 0) {
        myReport.values.push_back({id, "Note", noteOf(anObject)});
    }
    if (all || noted->second.count("Score") > 0) {
        myReport.values.push_back({id, "Score", std::to_string(scoreOf(anObject))});
    }
}

void CommitRecorder::instanceAdded(const Kov::InstanceEvent& anEvent) {
    if (!myRecording) return;
    Instance* object = anEvent.getInstance();
    myReport.added.push_back({object->getObjectID(), nameOfClass(object)});
    takeValues(object, true);
}

void CommitRecorder::instanceChanged(const Kov::InstanceEvent& anEvent) {
    if (!myRecording) return;
    takeValues(anEvent.getInstance(), false);
}

// A removal records no values; check skips the values of removed objects.
void CommitRecorder::instanceRemoved(const Kov::InstanceEvent& anEvent) {
    if (!myRecording) return;
    Instance* object = anEvent.getInstance();
    myReport.removed.push_back({object->getObjectID(), nameOfClass(object)});
}

// Keeps the ids in the order the event gives them; check puts the pair into one order before
// comparing.
void CommitRecorder::takeLink(const Kov::AssociationEvent& anEvent, bool anAdded) {
    if (!myRecording) return;
    myReport.links.push_back({anAdded,
                              static_cast<const char*>(anEvent.getAssociation()->getName()),
                              anEvent.getOneInstance()->getObjectID(),
                              anEvent.getOtherInstance()->getObjectID()});
}

void CommitRecorder::associationAdded(const Kov::AssociationEvent& anEvent) {
    takeLink(anEvent, true);
}

void CommitRecorder::associationRemoved(const Kov::AssociationEvent& anEvent) {
    takeLink(anEvent, false);
}

// Folds one acknowledged report into the running state: myMade maps each added id to its class,
// myRemoved keeps ids for good, and myValues keeps the last value per (id, field). Links are not
// kept; only check's last report covers them.
void Acknowledged::commitAcknowledged(const CommitReport& aReport) {
    ++myCommits;
    for (const CommitReport::Object& object : aReport.added) myMade[object.id] = object.className;
    for (const CommitReport::Object& object : aReport.removed) myRemoved.insert(object.id);
    for (const CommitReport::Value& value : aReport.values) {
        myValues[{value.id, value.field}] = value.value;
    }
}

namespace {

// Returns nullptr when the object's class has no end in the association, and an empty list when
// the account has no entry for that end; at() throws for an absent id, so callers check holds
// first.
const std::vector<unsigned long>* idsAt(const StoreAccount& anAccount, unsigned long anID,
                                        const std::string& anAssociation) {
    const StoredObject& object = anAccount.objects.at(anID);
    const End* end = endOf(object.className, anAssociation);
    if (end == nullptr) return nullptr;
    auto found = object.ends.find(end->key());
    static const std::vector<unsigned long> theNone;
    return found == object.ends.end() ? &theNone : &found->second;
}

bool holdsLink(const StoreAccount& anAccount, unsigned long aHolder, unsigned long aPartner,
               const std::string& anAssociation) {
    const std::vector<unsigned long>* ids = idsAt(anAccount, aHolder, anAssociation);
    return ids != nullptr && std::find(ids->begin(), ids->end(), aPartner) != ids->end();
}

}  // namespace

// Returns one message per mismatch: objects and values against every acknowledged commit, and
// changes and links against aLast only.
std::vector<std::string> Acknowledged::check(const StoreAccount& aStored,
                                             const CommitReport& aLast) const {
    std::vector<std::string> faults;
    // Each acknowledged object must be stored unless removed, must not be stored if removed, and
    // must keep its class.
    for (const auto& [id, className] : myMade) {
        const bool removed = myRemoved.count(id) > 0;
        if (!removed && !aStored.holds(id)) {
            faults.push_back(className + " " + std::to_string(id) +
                             ", added by an acknowledged commit, is not stored");
        } else if (removed && aStored.holds(id)) {
            faults.push_back(aStored.nameOf(id) +
                             ", removed by an acknowledged commit, is still stored");
        } else if (!removed && aStored.objects.at(id).className != className) {
            faults.push_back(aStored.nameOf(id) + " is stored as another class than the " +
                             className + " acknowledged");
        }
    }
    // Entries with no class name, such as ids created only as a partner of a link, are not counted
    // as stored objects here.
    for (const auto& [id, object] : aStored.objects) {
        if (!object.className.empty() && myMade.count(id) == 0) {
            faults.push_back(aStored.nameOf(id) +
                             " is stored, though no acknowledged commit added it");
        }
    }
    for (const auto& [key, value] : myValues) {
        const auto& [id, field] = key;
        // Values of objects that are absent or were removed are not compared.
        if (!aStored.holds(id) || myRemoved.count(id) > 0) continue;
        const StoredObject& object = aStored.objects.at(id);
        const std::string stored = field == "Note" ? object.note : std::to_string(object.score);
        if (stored != value) {
            faults.push_back(aStored.nameOf(id) + " " + field + " reads \"" + stored +
                             "\" where the last acknowledged commit that set it set \"" + value +
                             "\"");
        }
    }
    // A change the last commit reported of an object it did not remove and
    // the store does not hold was never written.
    std::set<unsigned long> removedNow;
    for (const CommitReport::Object& object : aLast.removed) removedNow.insert(object.id);
    std::set<unsigned long> named;
    for (const CommitReport::Value& value : aLast.values) {
        // named makes an object with both Note and Score reported yield one message, not two.
        if (!aStored.holds(value.id) && removedNow.count(value.id) == 0 &&
            named.insert(value.id).second) {
            faults.push_back("object " + std::to_string(value.id) +
                             " was reported changed by the last commit but is not stored");
        }
    }
    // The links of the last commit, each pair as its last event left it.
    std::map<std::tuple<std::string, unsigned long, unsigned long>, bool> net;
    // Ids are ordered smaller first, so events naming the pair either way share a key, and the
    // last event wins: "L+ Tagging 9 4" then "L- Tagging 4 9" leaves (Tagging, 4, 9) as removed.
    for (const CommitReport::LinkEvent& link : aLast.links) {
        net[{link.association, std::min(link.one, link.other), std::max(link.one, link.other)}] =
            link.added;
    }
    for (const auto& [key, added] : net) {
        const auto& [association, a, b] = key;
        // A link of an object the store does not hold, which this commit
        // did not remove either: the store was told of a link it could not
        // have.
        bool gone = false;
        // Each end is checked separately, so a pair with both ends missing yields two messages.
        for (unsigned long id : {a, b}) {
            if (aStored.holds(id) || removedNow.count(id) > 0) continue;
            gone = true;
            faults.push_back("the last commit reported the link " + association + " of " +
                             aStored.nameOf(a == id ? b : a) + " and object " +
                             std::to_string(id) + (added ? " added" : " removed") +
                             ", though the store does not hold object " + std::to_string(id));
        }
        // Pairs with an end that is missing or removed now have nothing left to compare at both
        // ends.
        if (gone || !aStored.holds(a) || !aStored.holds(b)) continue;
        // A link must be found from both sides, each end's list naming the other.
        const bool atA = holdsLink(aStored, a, b, association);
        const bool atB = holdsLink(aStored, b, a, association);
        // An added link must be held at both ends; a removed one at neither.
        if (added && !(atA && atB)) {
            faults.push_back("the link " + association + " of " + aStored.nameOf(a) + " and " +
                             aStored.nameOf(b) + " was reported committed but is " +
                             (atA || atB ? "held at one end only" : "not stored"));
        } else if (!added && (atA || atB)) {
            faults.push_back("the link " + association + " of " + aStored.nameOf(a) + " and " +
                             aStored.nameOf(b) + " was reported removed but is still stored" +
                             (atA && atB ? "" : " at one end"));
        }
    }
    return faults;
}

}  // namespace wholestore
