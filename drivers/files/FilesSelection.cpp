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

// Every class whose table the query reads besides the selected one.
void collectClasses(const FQuery* aQuery, std::vector<Class*>& aClasses) {
    if (aQuery == nullptr) return;
    switch (aQuery->kind) {
    case FQuery::Kind::And:
    case FQuery::Kind::Or:
        collectClasses(aQuery->left.get(), aClasses);
        collectClasses(aQuery->right.get(), aClasses);
        return;
    case FQuery::Kind::Partner:
        if (isPartnerWalk(aQuery)) aClasses.push_back(aQuery->partnerClass);
        return;
    case FQuery::Kind::Inner:
        aClasses.push_back(aQuery->innerClass);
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
      myPickedTable(nullptr),
      myPickedVersion(0),
      myNext(0),
      myTable(nullptr),
      myTableGeneration(0) {}

bool FilesDriverSelection::fail(const std::string& aMessage) {
    raise(aMessage);
    return false;
}

bool FilesDriverSelection::refreshTables(const FQuery* aQuery) {
    std::vector<Class*> involved;
    collectClasses(aQuery, involved);
    std::vector<Class*> classes{myClass};
    for (Class* each : involved) {
        const PtrList<Class> concrete = each->getConcreteClasses();
        PtrListIterator<Class> subclasses(concrete);
        while (subclasses.next()) classes.push_back(subclasses.value());
    }
    if (!myDriver->getFreshTables(classes)) return fail(text(myDriver->getErrorMessage()));
    return true;
}

bool FilesDriverSelection::partnerCandidates(const FQuery& aQuery,
                                             std::vector<FCandidate>& aCandidates) {
    FTable* selected = myDriver->getTable(myClass);
    if (selected == nullptr) return fail(text(myDriver->getErrorMessage()));
    if (selected->layout().endIndex(aQuery.key) < 0) {
        return fail("FILES DRIVER: the class " + myClassName + " has no association end " +
                    aQuery.key);
    }
    if (aQuery.partnerID > std::numeric_limits<uint32_t>::max()) return false;
    const uint32_t partnerID = static_cast<uint32_t>(aQuery.partnerID);
    // The partner's record is in the table of one of the concrete classes
    // at the partner's end.
    const PtrList<Class> concrete = aQuery.partnerClass->getConcreteClasses();
    PtrListIterator<Class> classes(concrete);
    while (classes.next()) {
        const FTable* table = myDriver->getTable(classes.value());
        if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
        const FObject* partner = table->find(partnerID);
        if (partner == nullptr) continue;
        const int end = table->layout().endIndex(aQuery.partnerKey);
        if (end < 0) {
            return fail("FILES DRIVER: the class " + text(classes.value()->getName()) +
                        " has no association end " + aQuery.partnerKey);
        }
        const FAssociation& links = partner->ends()[end];
        aCandidates.reserve(links.isOneEnd() ? 1 : links.partners().size());
        auto take = [&](uint32_t anID) {
            // Ids of other concrete classes are passed over.
            if (const FObject* record = selected->find(anID)) {
                aCandidates.push_back(
                    FCandidate{record, anID, static_cast<uint32_t>(aCandidates.size())});
            }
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

bool FilesDriverSelection::matchingCandidates(std::vector<FCandidate>& aCandidates) {
    FMatcher matcher;
    std::string error;
    if (!matcher.bind(*myDriver, myClass, myQuery->condition.get(), error)) return fail(error);
    const FTable* table = myDriver->getTable(myClass);
    if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
    // Without a condition every record is taken.
    if (myQuery->condition == nullptr) aCandidates.reserve(table->size());
    table->forEach([&](const FObject& aRecord) {
        if (matcher.matches(aRecord)) {
            aCandidates.push_back(FCandidate{&aRecord, aRecord.getID(), aRecord.getID()});
        }
    });
    return true;
}

bool FilesDriverSelection::start() {
    const FilesQuery& query = *myQuery;
    if (!query.error.empty()) return fail(query.error);
    const FQuery* condition = query.condition.get();
    if (!refreshTables(condition)) return false;

    FTable* table = myDriver->getTable(myClass);
    if (table == nullptr) return fail(text(myDriver->getErrorMessage()));
    FOrder order;
    std::string error;
    if (!order.bind(table->layout(), query.sortKeys, myClassName, error)) return fail(error);

    std::vector<FCandidate> candidates;
    if (isPartnerWalk(condition)) {
        if (!partnerCandidates(*condition, candidates)) return false;
        // Link order, unless sort orders say otherwise.
        if (!query.sortKeys.empty()) order.sort(candidates);
    } else if (isIDLookup(condition)) {
        if (!idCandidate(*condition, candidates)) return false;
    } else {
        if (!matchingCandidates(candidates)) return false;
        order.sort(candidates);
    }
    myPicked.clear();
    myPicked.reserve(candidates.size());
    for (const FCandidate& candidate : candidates) {
        myPicked.push_back(Picked{candidate.record, candidate.id});
    }
    // The candidates are records of this table (tables were only added
    // since it was looked up): while it stays the delivery table,
    // unchanged in what it holds, they need no lookup.
    myTable = myDriver->getTable(myClass);
    myTableGeneration = myDriver->getTableGeneration();
    myPickedTable = myTable;
    myPickedVersion = myTable != nullptr ? myTable->version() : 0;
    return true;
}

FTable* FilesDriverSelection::deliveryTable() {
    if (myTable == nullptr || myTableGeneration != myDriver->getTableGeneration()) {
        myTableGeneration = myDriver->getTableGeneration();
        myTable = myDriver->getTable(myClass);
        // Another table, even at the same address, holds other records.
        myPickedTable = nullptr;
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
        const FObject* record = table == myPickedTable && table->version() == myPickedVersion
                                    ? myPicked[place].record
                                    : table->find(myPicked[place].id);
        if (record != nullptr) {
            deliver(*record, table->layout());
            return true;
        }
    }
    return false;
}

void FilesDriverSelection::deliver(const FObject& aRecord, const FLayout& aLayout) {
    Model* model = myClass->getModel();
    if (Instance* cached = model->get(aRecord.getID())) {
        myCurrent = cached;
        if (!cached->inTransaction()) {
            FilesGetHandler handler(aRecord, aLayout, myClassName.c_str());
            cached->handle(&handler);
        }
        return;
    }
    std::unique_ptr<Instance> fresh(myClass->getDummy());
    FilesGetHandler handler(aRecord, aLayout, myClassName.c_str());
    fresh->handle(&handler);
    // Held before it enters the cache: the insertion may collect.
    myCurrent = fresh.get();
    model->set(fresh.release());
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
