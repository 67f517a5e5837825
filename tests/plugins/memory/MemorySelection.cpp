// MemorySelection.cpp: how the tests' in-memory driver answers selections.
//
// The translator turns a condition tree into a predicate over stored
// objects: attribute comparisons by name (numbers compare by value whatever
// their types, texts and timestamps with their own ordering, like with % and
// _), and/or, and the association conditions through the stored links.  The
// definition keeps the predicate and the outer snapshot's sort keys; a
// cursor picks the ids of the fetched class at fetch time, sorts them, and
// materialises each object when it is reached: the cached instance
// (refreshed unless it is in the running transaction or to be left alone,
// its class's listeners told when its version moved, as the SQL stores
// do) or a new one from the class's factory, held by a registered pointer
// before it enters the cache.  It tells the engine how it came by each, and
// which many-members of one it read into hold the partners the store links.
#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/AssociationMembers.h>
#include <db/Attribute.h>
#include <db/Class.h>
#include <db/ConditionTranslator.h>
#include <db/DBDriverSelection.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <db/Pointer.h>
#include <db/Role.h>
#include <db/Selection.h>
#include <db/SelectionDefinition.h>
#include <db/TypedHandler.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "tests/plugins/memory/MemoryDriver.h"

namespace kovtest {

namespace {

using Predicate =
    std::function<bool(const MemoryStore& aStore, unsigned long anID, const MemoryObject& anObject)>;

std::optional<long double> asNumber(const MemoryValue& aValue) {
    return std::visit(
        [](const auto& v) -> std::optional<long double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) {
                return static_cast<long double>(v);
            } else {
                return std::nullopt;
            }
        },
        aValue);
}

// -1, 0 or 1; nullopt when the two cannot be ordered (other kinds, NaN).
std::optional<int> compareValues(const MemoryValue& aLeft, const MemoryValue& aRight) {
    if (auto left = asNumber(aLeft)) {
        auto right = asNumber(aRight);
        if (!right || *left != *left || *right != *right) return std::nullopt;
        return *left < *right ? -1 : (*right < *left ? 1 : 0);
    }
    if (std::holds_alternative<Kov::String>(aLeft) && std::holds_alternative<Kov::String>(aRight)) {
        return std::get<Kov::String>(aLeft).compare(std::get<Kov::String>(aRight));
    }
    if (std::holds_alternative<Kov::Timestamp>(aLeft) &&
        std::holds_alternative<Kov::Timestamp>(aRight)) {
        int order = std::get<Kov::Timestamp>(aLeft).compare(std::get<Kov::Timestamp>(aRight));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return std::nullopt;
}

// SQL-like pattern: % any run of characters, _ any one character.
bool matches(const char* aText, const char* aPattern) {
    if (*aPattern == '\0') return *aText == '\0';
    if (*aPattern == '%') {
        for (const char* rest = aText;; ++rest) {
            if (matches(rest, aPattern + 1)) return true;
            if (*rest == '\0') return false;
        }
    }
    if (*aText == '\0') return false;
    if (*aPattern != '_' && *aPattern != *aText) return false;
    return matches(aText + 1, aPattern + 1);
}

bool holds(const MemoryValue& aStored, Kov::Condition::AttributeOperator anOperator,
           const MemoryValue& aValue) {
    if (anOperator == Kov::Condition::AttrLike) {
        return std::holds_alternative<Kov::String>(aStored) &&
               std::holds_alternative<Kov::String>(aValue) &&
               matches(std::get<Kov::String>(aStored), std::get<Kov::String>(aValue));
    }
    std::optional<int> order = compareValues(aStored, aValue);
    if (!order) return false;
    switch (anOperator) {
        case Kov::Condition::AttrEqual: return *order == 0;
        case Kov::Condition::AttrNotEqual: return *order != 0;
        case Kov::Condition::AttrGreater: return *order > 0;
        case Kov::Condition::AttrLess: return *order < 0;
        case Kov::Condition::AttrGreaterOrEqual: return *order >= 0;
        case Kov::Condition::AttrLessOrEqual: return *order <= 0;
        default: return false;
    }
}

class MemoryTranslator : public Kov::ConditionTranslator {
public:
    explicit MemoryTranslator(Kov::Model* aModel) : myModel(aModel) {}

    // The predicate of a whole tree; null condition: everything.
    Predicate predicateOf(Kov::Condition* aCondition) {
        if (aCondition == nullptr) return [](const MemoryStore&, unsigned long, const MemoryObject&) {
            return true;
        };
        aCondition->translate(this);
        Predicate result = std::move(myResult);
        myResult = nullptr;
        return result;
    }

    void translate(Kov::Condition* aLeft, Kov::Condition::LogicalOperator anOperator,
                   Kov::Condition* aRight) override {
        Predicate left = predicateOf(aLeft);
        Predicate right = predicateOf(aRight);
        if (anOperator == Kov::Condition::And) {
            myResult = [left, right](const MemoryStore& s, unsigned long id, const MemoryObject& o) {
                return left(s, id, o) && right(s, id, o);
            };
        } else {
            myResult = [left, right](const MemoryStore& s, unsigned long id, const MemoryObject& o) {
                return left(s, id, o) || right(s, id, o);
            };
        }
    }

    void translate(Kov::Role* aRole, Kov::Condition::AssociationOperator anOperator,
                   Kov::AssociatedClass* anInner) override {
        anInner->setAlias(getNewAlias());
        Kov::Class* innerClass = anInner->getClass();
        Predicate inner = predicateOf(anInner->getCondition());
        Kov::Model* model = myModel;
        const std::string association(aRole->getAssociation()->getName());
        const std::string role(aRole->getRole());
        const bool equal = anOperator == Kov::Condition::Equal;
        myResult = [=](const MemoryStore& s, unsigned long id, const MemoryObject&) {
            for (unsigned long partner : s.partners(association, id, role)) {
                const MemoryObject* stored = s.object(partner);
                if (stored == nullptr) continue;
                Kov::Class* partnerClass = model->getClass(stored->className.c_str());
                if (partnerClass != nullptr && partnerClass->isA(innerClass) &&
                    inner(s, partner, *stored)) {
                    return equal;
                }
            }
            return !equal;
        };
    }

    void translate(Kov::Role* aRole, Kov::Condition::AssociationOperator anOperator,
                   Kov::Instance* aPartner) override {
        const std::string association(aRole->getAssociation()->getName());
        const std::string role(aRole->getRole());
        const unsigned long partnerID = aPartner != nullptr ? aPartner->getObjectID() : 0;
        const bool equal = anOperator == Kov::Condition::Equal;
        myResult = [=](const MemoryStore& s, unsigned long id, const MemoryObject&) {
            std::vector<unsigned long> partners = s.partners(association, id, role);
            // No partner given: equal means "has none".
            bool found = partnerID == 0
                             ? partners.empty()
                             : std::find(partners.begin(), partners.end(), partnerID) != partners.end();
            return found == equal;
        };
    }

    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, double v) override { compare(a, o, v); }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, float v) override { compare(a, o, v); }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, bool v) override { compare(a, o, v); }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o,
                   const Kov::Timestamp& v) override {
        compare(a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o,
                   const Kov::String& v) override {
        compare(a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, int v) override { compare(a, o, v); }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, unsigned int v) override {
        compare(a, o, v);
    }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, long v) override { compare(a, o, v); }
    void translate(Kov::Attribute* a, Kov::Condition::AttributeOperator o, unsigned long v) override {
        compare(a, o, v);
    }

private:
    template <class T>
    void compare(Kov::Attribute* anAttribute, Kov::Condition::AttributeOperator anOperator,
                 const T& aValue) {
        const std::string name(anAttribute->getName());
        const MemoryValue value(std::in_place_type<T>, aValue);
        myResult = [=](const MemoryStore&, unsigned long, const MemoryObject& o) {
            const MemoryValue* stored = o.find(name);
            return stored != nullptr && holds(*stored, anOperator, value);
        };
    }

    Kov::Model* myModel;
    Predicate myResult;
};

struct SortKey {
    std::string name;
    bool ascending;
};

// Deleting a definition or a cursor is recorded as "deleteDefinition(class)"
// and "deleteCursor(class)".  The definition reads its class through the
// snapshot, which the engine must therefore still hold.
class MemorySelectionDefinition : public Kov::SelectionDefinition {
public:
    explicit MemorySelectionDefinition(Kov::AssociatedClass* aSnapshot) : snapshot(aSnapshot) {}
    ~MemorySelectionDefinition() override {
        MemoryFailure unused;
        Kov::Class* selected = snapshot->getClass();
        control().enter("deleteDefinition", selected != nullptr ? std::string(selected->getName()) : "null",
                        unused);
    }

    Kov::AssociatedClass* snapshot;
    Predicate predicate;
    std::vector<SortKey> sortKeys;
};

class MemoryDriverSelection : public Kov::DBDriverSelection {
public:
    MemoryDriverSelection(MemoryDriver* aDriver, Kov::Class* aClass, std::vector<unsigned long> anIDs)
        : myDriver(aDriver), myClass(aClass), myIDs(std::move(anIDs)), myNext(0), myCurrent() {}

    bool next() override {
        if (!myDriver->proceed("next", std::string(myClass->getName()), false)) return false;
        const MemoryStore& store = myDriver->view();
        while (myNext < myIDs.size()) {
            const unsigned long id = myIDs[myNext++];
            const MemoryObject* stored = store.object(id);
            if (stored == nullptr) continue;  // gone since the fetch
            materialise(id, *stored, store);
            return true;
        }
        return false;
    }

    Kov::Instance* value() override { return myCurrent; }

    ~MemoryDriverSelection() override {
        MemoryFailure unused;
        control().enter("deleteCursor", std::string(myClass->getName()), unused);
    }

    // A many-member of the object read last may hold other partners than
    // the store links to it, unless it held exactly the stored ones.
    bool mayHoldOtherPartners(const Kov::ManyAssociatedInstances& aMember) override {
        return std::find(myUnchanged.begin(), myUnchanged.end(), &aMember) == myUnchanged.end();
    }

private:
    // Notes the fetched many-members of an object that hold exactly the
    // partners the store links to it (as sets).
    class UnchangedLister : public Kov::MemberOnlyHandler<UnchangedLister> {
    public:
        UnchangedLister(const MemoryStore& aStore, unsigned long anID,
                        std::vector<const Kov::ManyAssociatedInstances*>& aUnchanged)
            : myStore(aStore), myID(anID), myUnchanged(aUnchanged) {}

        void onOneAssociated(const Kov::String&, const Kov::String&, Kov::OneAssociatedInstance*,
                             Kov::Association::ConsistencyRule) {}
        void onManyAssociated(const Kov::String& anAssociation, const Kov::String& aRole,
                              Kov::ManyAssociatedInstances* aMember) {
            if (!aMember->isFetched()) return;
            std::vector<unsigned long> stored =
                myStore.partners(std::string(anAssociation), myID, std::string(aRole));
            std::vector<unsigned long> held;
            aMember->reset();
            while (aMember->next()) {
                if (aMember->value() == nullptr) return;
                held.push_back(aMember->value()->getObjectID());
            }
            for (std::vector<unsigned long>* ids : {&stored, &held}) {
                std::sort(ids->begin(), ids->end());
                ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
            }
            if (stored == held && std::find(held.begin(), held.end(), 0ul) == held.end()) {
                myUnchanged.push_back(aMember);
            }
        }

    private:
        const MemoryStore& myStore;
        unsigned long myID;
        std::vector<const Kov::ManyAssociatedInstances*>& myUnchanged;
    };

    // As the SQL stores do: a cached object read into takes the stored
    // values unless the cursor may not read into it, and its class's
    // listeners hear of it when its version moved.
    void materialise(unsigned long anID, const MemoryObject& aStored, const MemoryStore& aStore) {
        Kov::Model* model = myClass->getModel();
        FillHandler fill(aStored, aStore, anID);
        myUnchanged.clear();
        if (Kov::Instance* cached = model->get(anID)) {
            myCurrent = cached;
            if (!readsInto(cached)) return;
            const unsigned long version = cached->getVersion();
            UnchangedLister unchanged(aStore, anID, myUnchanged);
            cached->handle(&unchanged);
            cached->handle(&fill);
            if (cached->getVersion() != version) cached->getClass()->fireInstanceChanged(cached);
            return;
        }
        Kov::Instance* fresh = myClass->getDummy();
        fresh->handle(&fill);
        madeNew();
        myCurrent = fresh;
        model->set(fresh);
    }

    MemoryDriver* myDriver;
    Kov::Class* myClass;
    std::vector<unsigned long> myIDs;
    std::size_t myNext;
    Kov::Pointer<Kov::Instance> myCurrent;
    std::vector<const Kov::ManyAssociatedInstances*> myUnchanged;
};

}  // namespace

Kov::SelectionDefinition* MemoryDriver::defineSelection(Kov::AssociatedClass* anAssociated) {
    std::string className = anAssociated->getClass() != nullptr
                                ? std::string(anAssociated->getClass()->getName())
                                : "null";
    auto definition = std::make_unique<MemorySelectionDefinition>(anAssociated);
    if (!proceed("defineSelection", className, false)) return definition.release();
    MemoryTranslator translator(anAssociated->getClass()->getModel());
    definition->predicate = translator.predicateOf(anAssociated->getCondition());
    Kov::PtrList<Kov::SortOrder> orders = anAssociated->getSortOrders();
    Kov::PtrListIterator<Kov::SortOrder> each(orders);
    while (each.next()) {
        definition->sortKeys.push_back(
            SortKey{std::string(each.value()->getAttribute().getName()), each.value()->isAscending()});
    }
    return definition.release();
}

Kov::DBDriverSelection* MemoryDriver::fetch(Kov::Class* aClass, Kov::SelectionDefinition* aDefinition) {
    auto* definition = static_cast<MemorySelectionDefinition*>(aDefinition);
    std::vector<unsigned long> ids;
    if (proceed("fetch", std::string(aClass->getName()), false) && myDatabase != nullptr &&
        definition->predicate) {
        const MemoryStore& store = view();
        const std::string className(aClass->getName());
        for (const auto& [id, stored] : store.objects) {
            if (stored.className == className && definition->predicate(store, id, stored)) {
                ids.push_back(id);
            }
        }
        std::stable_sort(ids.begin(), ids.end(), [&](unsigned long aLeft, unsigned long aRight) {
            for (const SortKey& key : definition->sortKeys) {
                const MemoryValue* left = store.object(aLeft)->find(key.name);
                const MemoryValue* right = store.object(aRight)->find(key.name);
                if (left == nullptr || right == nullptr) continue;
                std::optional<int> order = compareValues(*left, *right);
                if (!order || *order == 0) continue;
                return key.ascending ? *order < 0 : *order > 0;
            }
            return false;
        });
    }
    return new MemoryDriverSelection(this, aClass, std::move(ids));
}

}  // namespace kovtest
