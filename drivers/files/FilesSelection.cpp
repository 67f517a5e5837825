// FilesSelection.cpp: the flat-file driver's cursors, and the driver's
// selection entry points.
//
// A cursor does its work in two steps.  When it starts it picks the records
// to deliver and puts them in order, reading stored values in place, and
// keeps them with their ids.  Then each next() makes (or refreshes) the next
// one's object: from the record it kept while its table holds the same
// records, else from the record its id finds now.  Before it picks, it
// reads again every table the selection involves whose file another driver
// or program replaced, looking at the store once for them all; while it
// picks, tables are only ever added, so the records it looks at stay put.
#include <drivers/files/FilesSelection.h>

#include <db/AssociatedClass.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <drivers/files/FIdHolders.h>
#include <drivers/files/FilesDriver.h>
#include <drivers/files/FilesGetHandler.h>
#include <drivers/files/FilesMatcher.h>
#include <drivers/files/FilesText.h>

#include <algorithm>
#include <limits>

namespace Kov {

namespace {

void raise(const std::string& aMessage) {
    Exception(Exception::Error, "SELFAIL", "Selection::next", aMessage.c_str()).handle();
}

// Up to this many partners, a link made twice is found by looking back
// along the list, which costs less than a sorted copy.
constexpr size_t kFewPartners = 32;

// "The partner at a role equals this stored object": walked through the
// partner's link list.
bool isPartnerWalk(const FQuery* aQuery) {
    return aQuery != nullptr && aQuery->kind == FQuery::Kind::Partner && aQuery->equal &&
           aQuery->hasPartner && aQuery->partnerID != 0;
}

// "KovObjectID equals an integer": one lookup.
bool isIDLookup(const FQuery* aQuery) {
    return aQuery != nullptr && aQuery->kind == FQuery::Kind::Attribute &&
           aQuery->attributeOperator == Condition::AttrEqual &&
           aQuery->attribute == "KovObjectID" &&
           (std::holds_alternative<int64_t>(aQuery->value) ||
            std::holds_alternative<uint64_t>(aQuery->value));
}

// The concrete classes of aClass, after those already in aClasses.
// In the order of Class::getConcreteClasses, without making that list (a
// partner walk runs at every lazy fetch).
void addConcrete(Class* aClass, std::vector<Class*>& aClasses) {
    if (!aClass->isAbstract()) aClasses.push_back(aClass);
    PtrListIterator<Class> subclasses(aClass->getSubClasses());
    while (subclasses.next()) addConcrete(subclasses.value(), aClasses);
}

// The concrete classes of every class whose table the query reads besides
// the selected one.
void collectClasses(const FQuery* aQuery, std::vector<Class*>& aClasses) {
    if (aQuery == nullptr) return;
    switch (aQuery->kind) {
    case FQuery::Kind::And:
    case FQuery::Kind::Or:
        collectClasses(aQuery->left.get(), aClasses);
        collectClasses(aQuery->right.get(), aClasses);
        return;
    case FQuery::Kind::Partner:
        if (isPartnerWalk(aQuery)) addConcrete(aQuery->partnerClass, aClasses);
        return;
    case FQuery::Kind::Inner:
        addConcrete(aQuery->innerClass, aClasses);
        collectClasses(aQuery->inner.get(), aClasses);
        return;
    case FQuery::Kind::Attribute: return;
    }
}

}  // namespace

FilesDriverSelection::FilesDriverSelection(FilesDriver* aDriver, Class* aClass,
                                           const FilesSelectionDefinition& aDefinition)
    : myDriver(aDriver),
      myClass(aClass),
      myClassName(text(aClass->getName())),
      myQuery(aDefinition.query()),
      myStarted(false),
      myNext(0),
      myTable(nullptr),
      myTableGeneration(0) {}

bool FilesDriverSelection::fail(const std::string& aMessage) {
    // At its end from here, also when an installed handler returns: nothing
    // current, nothing picked, no start again.
    myCurrent = nullptr;
    PickedList().swap(myPicked);
    myNext = 0;
    myStarted = true;
    raise(aMessage);
    return false;
}

bool FilesDriverSelection::refreshTables(const FQuery* aQuery, std::vector<Class*>& aClasses,
                                         std::vector<FTable*>& aTables) {
    // One list, room for a partner walk's classes from the start.
    aClasses.reserve(4);
    aClasses.push_back(myClass);
    collectClasses(aQuery, aClasses);
    if (!myDriver->getFreshTables(aClasses, aTables)) {
        return fail(text(myDriver->getErrorMessage()));
    }
    return true;
}

bool FilesDriverSelection::partnerCandidates(const FQuery& aQuery, const FTable& aSelected,
                                             const std::vector<Class*>& aClasses,
                                             const std::vector<FTable*>& aTables) {
    if (aSelected.layout().endIndex(aQuery.association, aQuery.role) < 0) {
        return fail("FILES DRIVER: the class " + myClassName + " has no association end " +
                    endName(aQuery.association, aQuery.role));
    }
    if (aQuery.partnerID > std::numeric_limits<uint32_t>::max()) return false;
    const uint32_t partnerID = static_cast<uint32_t>(aQuery.partnerID);
    // The partner's record is in the table of one of the concrete classes
    // at the partner's end: those after the selected class in aClasses.
    for (size_t i = 1; i < aClasses.size(); ++i) {
        const FTable* table = aTables[i];
        const FObject* partner = table->find(partnerID);
        if (partner == nullptr) continue;
        const int end = table->layout().endIndex(aQuery.association, aQuery.partnerRole);
        if (end < 0) {
            return fail("FILES DRIVER: the class " + text(aClasses[i]->getName()) +
                        " has no association end " +
                        endName(aQuery.association, aQuery.partnerRole));
        }
        const FAssociation& links = partner->ends()[end];
        myPicked.reserve(links.isOneEnd() ? 1 : links.partners().size());
        auto take = [&](uint32_t anID) {
            // Ids of other concrete classes are passed over.
            if (aSelected.find(anID) != nullptr) myPicked.push_back(anID);
        };
        if (links.isOneEnd()) {
            if (links.partner() != 0) take(links.partner());
        } else if (links.partners().size() == 1) {
            take(links.partners().front());
        } else if (links.partners().size() <= kFewPartners) {
            // A link made twice still names its object once: each id is
            // taken at its first place in link order.
            const std::vector<uint32_t>& ids = links.partners();
            for (auto each = ids.begin(); each != ids.end(); ++each) {
                if (std::find(ids.begin(), each, *each) == each) take(*each);
            }
        } else {
            // The same, the ids looked up in a sorted copy, which costs two
            // allocations however many partners there are.
            std::vector<uint32_t> distinct(links.partners());
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            std::vector<bool> taken(distinct.size(), false);
            for (uint32_t id : links.partners()) {
                const size_t place = static_cast<size_t>(
                    std::lower_bound(distinct.begin(), distinct.end(), id) - distinct.begin());
                if (taken[place]) continue;
                taken[place] = true;
                take(id);
            }
        }
        return true;
    }
    return false;
}

bool FilesDriverSelection::idCandidate(const FQuery& aQuery,
                                       std::vector<FCandidate>& aCandidates) {
    FTable* table = myDriver->getTable(myClass);
    if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
    if (table->layout().idField() < 0) {
        return fail("FILES DRIVER: the class " + myClassName + " has no attribute KovObjectID");
    }
    uint64_t id = 0;
    if (const auto* signedValue = std::get_if<int64_t>(&aQuery.value)) {
        if (*signedValue < 0) return true;
        id = static_cast<uint64_t>(*signedValue);
    } else {
        id = std::get<uint64_t>(aQuery.value);
    }
    if (id == 0 || id > std::numeric_limits<uint32_t>::max()) return true;
    if (const FObject* record = table->find(static_cast<uint32_t>(id))) {
        aCandidates.push_back(FCandidate{record, record->getID(), 0});
    }
    return true;
}

template <class List, class Make>
bool FilesDriverSelection::collectMatching(List& aList, Make aMake) {
    FMatcher matcher;
    std::string error;
    if (!matcher.bind(*myDriver, myClass, myQuery->condition.get(), error)) return fail(error);
    const FTable* table = myDriver->getTable(myClass);
    if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
    // Without a condition every record is taken.
    if (myQuery->condition == nullptr) aList.reserve(table->size());
    table->forEach([&](const FObject& aRecord) {
        if (matcher.matches(aRecord)) aList.push_back(aMake(aRecord));
    });
    return true;
}

bool FilesDriverSelection::matchingCandidates(std::vector<FCandidate>& aCandidates) {
    return collectMatching(aCandidates, [](const FObject& aRecord) {
        return FCandidate{&aRecord, aRecord.getID(), aRecord.getID()};
    });
}

bool FilesDriverSelection::pickMatching() {
    if (!collectMatching(myPicked, [](const FObject& aRecord) { return aRecord.getID(); })) {
        return false;
    }
    // A table's records mostly come in id order already: one look along
    // them is then all it costs.
    if (!std::is_sorted(myPicked.begin(), myPicked.end())) {
        std::sort(myPicked.begin(), myPicked.end());
    }
    return true;
}

bool FilesDriverSelection::start() {
    const FilesQuery& query = *myQuery;
    if (!query.error.empty()) return fail(query.error);
    const FQuery* condition = query.condition.get();
    std::vector<Class*> classes;
    std::vector<FTable*> tables;
    if (!refreshTables(condition, classes, tables)) return false;

    // The tables were only added to since they were looked up (and will be
    // while the records are picked), so the pointers stay valid.
    FTable* table = tables.front();
    FOrder order;
    std::string error;
    if (!order.bind(table->layout(), query.sortKeys, myClassName, error)) return fail(error);

    myPicked.clear();
    if (isPartnerWalk(condition)) {
        // Link order, unless sort orders say otherwise.
        if (!partnerCandidates(*condition, *table, classes, tables)) return false;
        if (!query.sortKeys.empty()) {
            std::vector<FCandidate> candidates;
            candidates.reserve(myPicked.size());
            for (uint32_t id : myPicked) {
                candidates.push_back(
                    FCandidate{table->find(id), id, static_cast<uint32_t>(candidates.size())});
            }
            order.sort(candidates);
            pick(candidates);
        }
    } else if (isIDLookup(condition)) {
        std::vector<FCandidate> candidates;
        if (!idCandidate(*condition, candidates)) return false;
        pick(candidates);
    } else if (!order.hasKeys()) {
        if (!pickMatching()) return false;
    } else {
        std::vector<FCandidate> candidates;
        if (!matchingCandidates(candidates)) return false;
        order.sort(candidates);
        pick(candidates);
    }
    myTable = table;
    myTableGeneration = myDriver->getTableGeneration();
    return true;
}

void FilesDriverSelection::pick(const std::vector<FCandidate>& aCandidates) {
    myPicked.clear();
    myPicked.reserve(aCandidates.size());
    for (const FCandidate& candidate : aCandidates) {
        myPicked.push_back(candidate.id);
    }
}

FTable* FilesDriverSelection::deliveryTable() {
    if (myTable == nullptr || myTableGeneration != myDriver->getTableGeneration()) {
        myTableGeneration = myDriver->getTableGeneration();
        myTable = myDriver->getTable(myClass);
    }
    return myTable;
}

bool FilesDriverSelection::next() {
    // A closed model's driver may be gone: the cursor does not touch it.
    if (myClass->getModel()->getDriver() != myDriver) return false;
    if (!myStarted) {
        if (!start()) return false;
        myStarted = true;
    }
    while (myNext < myPicked.size()) {
        const size_t place = myNext++;
        FTable* table = deliveryTable();
        if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
        // Objects removed since the cursor started are passed over.
        const FObject* record = table->find(myPicked[place]);
        if (record != nullptr) return deliver(*record, table->layout());
    }
    return false;
}

bool FilesDriverSelection::deliver(const FObject& aRecord, const FLayout& aLayout) {
    Model* model = myClass->getModel();
    if (Instance* cached = model->get(aRecord.getID())) {
        // A record's table holds objects of exactly its class (by name: a
        // model may declare a class anew).
        if (cached->getClass() != myClass && cached->getClass()->getName() != myClass->getName()) {
            return fail("FILES DRIVER: " +
                        heldByTwoClasses(aRecord.getID(), myClassName,
                                         text(cached->getClass()->getName())) +
                        "; the selection of " + myClassName + " is refused");
        }
        myCurrent = cached;
        myUnchanged.clear();
        if (readsInto(cached)) {
            FilesGetHandler handler(aRecord, aLayout, myClassName.c_str());
            handler.noteUnchanged(&myUnchanged);
            cached->handle(&handler);
            // An object whose handle() reports other members than its
            // class's records hold is not handed out as read (nor can it be
            // written).
            if (handler.failed()) return fail(handler.error());
        }
        return true;
    }
    std::unique_ptr<Instance> fresh(myClass->getDummy());
    FilesGetHandler handler(aRecord, aLayout, myClassName.c_str());
    fresh->handle(&handler);
    if (handler.failed()) return fail(handler.error());
    madeNew();
    // Held before it enters the cache: the insertion may collect.
    myCurrent = fresh.get();
    model->set(fresh.release());
    return true;
}

bool FilesDriverSelection::mayHoldOtherPartners(const ManyAssociatedInstances& aMember) {
    return std::find(myUnchanged.begin(), myUnchanged.end(), &aMember) == myUnchanged.end();
}

SelectionDefinition* FilesDriver::defineSelection(AssociatedClass* anAssociated) {
    return new FilesSelectionDefinition(anAssociated);
}

DBDriverSelection* FilesDriver::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    auto* definition = dynamic_cast<FilesSelectionDefinition*>(aDefinition);
    if (definition == nullptr) {
        raise("FILES DRIVER: the selection was not prepared by this driver");
        return nullptr;
    }
    return new FilesDriverSelection(this, aClass, *definition);
}

}  // namespace Kov
