// FilesSelection.h: selections on a flat-file store.
//
// FilesTranslator turns a selection's condition tree into the driver's own
// form (FilesQuery.h): attribute comparisons of every type and operator,
// and/or, a role compared with an object or with an inner selection (nested
// as deep as the application nests them).  FilesSelectionDefinition holds
// that, with the outer selection's sort orders.
//
// A FilesDriverSelection (cursor) works out, when it starts, which objects
// of its class it is to deliver and in which order, and notes their ids:
//   - "the partner at a role equals this object" (how an association member
//     fetches its partners): the ids of the partner's stored link list,
//     walked in link order;
//   - "KovObjectID equals an id" (how the model reads one object): that id;
//   - anything else: every record of the class's table that the condition
//     selects, evaluated on the stored values (FilesMatcher.h), in ascending
//     id order.
// With sort orders the noted records are then sorted by their stored values
// (FilesOrder.h), ties keeping the order above.  Only then is any object
// made: each is delivered as the model's cached instance, one that is
// cached being refreshed from its record unless the running transaction
// changed it, one that is not being made from the class's factory, filled
// from the record and entered in the cache (a cached one the engine asked
// to be left alone is delivered as it is; the cursor tells the engine how
// it came by each, and which many-members of one it read into hold the
// partners its record lists).  The cursor holds the instance
// it delivers in a registered pointer, from before it enters the cache
// until the cursor moves on, so no collection can free it meanwhile.  An
// object cached under a record's id that is of another class than the
// record's (ids handed out twice by a damaged store) is never delivered as
// the record's class: the selection is refused as damage.  So is an object
// whose handle() does not report the members its class's records hold: it
// is not handed out, and one made for the record does not enter the cache.
//
// The condition and the order are those of the store when the cursor
// starts.  While its class's table holds the same records, the cursor
// delivers the records it noted; once records came or went, each noted id
// is looked up again when it is reached, so an object removed since is
// passed over, and a table that a rollback (or a newer file) replaced since
// is read again rather than used after it is gone.  A
// cursor reads its class's table again when it starts if the class has no
// uncommitted changes and another driver or program replaced its file.  A
// cursor whose model was closed delivers nothing more.
//
// A condition or sort order that does not fit the selected class (an
// attribute or association end it does not have, a value of a type its
// attribute cannot be compared with, like on anything but a String, sorting
// on a Blob), and a class whose file cannot be used, raise SELFAIL with a
// message that says so.  A cursor that raised SELFAIL is at its end: should
// an installed handler return, next() answers false and value() is null.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DRIVERS_FILES_FILES_SELECTION_H
#define KOV_DRIVERS_FILES_FILES_SELECTION_H

#include <db/DBDriverSelection.h>
#include <db/HeapPages.h>
#include <db/Pointer.h>
#include <db/SelectionDefinition.h>
#include <db/TypedConditionTranslator.h>
#include <drivers/files/FilesOrder.h>
#include <drivers/files/FilesQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Kov {

class AssociatedClass;
class Class;
class FLayout;
class FMatcher;
class FObject;
class FTable;
class FilesDriver;

class FilesTranslator : public TypedConditionTranslator<FilesTranslator> {
public:
    // Translates aCondition (null: none) into a new query; on a fault the
    // query holds no condition and says what was wrong.
    void translateInto(Condition* aCondition, FilesQuery& aQuery);

    // What the condition's nodes call: a combination ...
    void translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                   Condition* aRight) override;
    // ... an attribute comparison (TypedConditionTranslator's, through
    // onComparison below) ...
    using TypedConditionTranslator<FilesTranslator>::translate;
    // ... and a test of an association end's link fields.
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   AssociatedClass* anInner) override;
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   Instance* aPartner) override;

private:
    // The tree of aCondition; null once a fault was found.
    std::unique_ptr<FQuery> translated(Condition* aCondition);
    friend class TypedConditionTranslator<FilesTranslator>;

    // An attribute comparison node; the value as the query holds it (whole
    // numbers as 64-bit, float as double, Timestamp as days and seconds,
    // String as text), with the name of its type.
    template <class T>
    void onComparison(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                      const T& aValue, const char* aType) {
        attribute(anAttribute, anOperator, queryValue(aValue), aType);
    }
    static FQueryValue queryValue(const Timestamp& aValue);
    static FQueryValue queryValue(const String& aValue);
    template <class T>
    static FQueryValue queryValue(const T& aValue) {
        if constexpr (std::is_same_v<T, bool>) {
            return aValue;
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(aValue);
        } else if constexpr (std::is_signed_v<T>) {
            return static_cast<int64_t>(aValue);
        } else {
            return static_cast<uint64_t>(aValue);
        }
    }
    void attribute(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   FQueryValue aValue, const char* aType);
    // A node of aKind on aRole's ends of its association; null after a
    // fault.
    std::unique_ptr<FQuery> roleNode(FQuery::Kind aKind, Role* aRole,
                                     Condition::AssociationOperator anOperator);
    void fault(const std::string& aMessage);

    std::unique_ptr<FQuery> myResult;
    std::string myError;
};

class FilesSelectionDefinition : public SelectionDefinition {
public:
    // Translates the snapshot's condition and notes its sort orders.
    explicit FilesSelectionDefinition(AssociatedClass* aSnapshot);

    Class* getClass() const { return myClass; }
    // Shared with the cursors, which may outlive the definition.
    const std::shared_ptr<const FilesQuery>& query() const { return myQuery; }

private:
    FilesTranslator myTranslator;
    Class* myClass;
    std::shared_ptr<const FilesQuery> myQuery;
};

class FilesDriverSelection : public DBDriverSelection {
public:
    FilesDriverSelection(FilesDriver* aDriver, Class* aClass,
                         const FilesSelectionDefinition& aDefinition);

    bool next() override;
    Instance* value() override { return myCurrent; }
    // False for a fetched many-member of the cached object it read into
    // last that held exactly the partners the record lists.
    bool mayHoldOtherPartners(const ManyAssociatedInstances& aMember) override;

private:
    // Notes the ids to deliver; false while a partner is not found, or
    // after a fault was raised.
    bool start();
    // Reads again every table the selection uses whose file was replaced:
    // aClasses are the selected class, then the concrete classes of every
    // class the query reads; aTables their tables, in the same order.
    bool refreshTables(const FQuery* aQuery, std::vector<Class*>& aClasses,
                       std::vector<FTable*>& aTables);
    // The partner's linked records of aSelected, picked in link order (the
    // partner looked for in the tables after the first of aTables); false
    // while the partner is not found.
    bool partnerCandidates(const FQuery& aQuery, const FTable& aSelected,
                           const std::vector<Class*>& aClasses,
                           const std::vector<FTable*>& aTables);
    // The records the selection takes from the table, by rank.
    bool idCandidate(const FQuery& aQuery, std::vector<FCandidate>& aCandidates);
    bool matchingCandidates(std::vector<FCandidate>& aCandidates);
    // Appends aMake(record) to aList for every record of the class's table
    // the condition matches, in the table's order; false after a failure
    // (noted).
    template <class List, class Make>
    bool collectMatching(List& aList, Make aMake);
    // Picks the records that match in id order (their rank), with no
    // candidate list: without sort orders a candidate needs no sort key,
    // and a list of candidates, three times the size of the picked one,
    // is what a large class's load paid for in memory it touched once.
    bool pickMatching();
    // Notes the candidates, in their order, as the records to deliver.
    void pick(const std::vector<FCandidate>& aCandidates);
    // The class's table for delivery: the one looked up last unless the
    // driver dropped tables since.
    FTable* deliveryTable();
    // False, after SELFAIL, when the model caches an object of another
    // class under the record's id.
    bool deliver(const FObject& aRecord, const FLayout& aLayout);
    // Ends the cursor and raises SELFAIL with aMessage; false.
    bool fail(const std::string& aMessage);

    FilesDriver* myDriver;
    Class* myClass;
    std::string myClassName;
    std::shared_ptr<const FilesQuery> myQuery;
    bool myStarted;
    // The ids of the picked records, in delivery order; each is looked up
    // in the delivery table as it is delivered (a record taken out
    // meanwhile is passed over).  An id takes 4 bytes where a record's
    // address beside its id took 16, and a selection of a whole class picks
    // every record of it.
    using PickedList = std::vector<uint32_t, HeapPages::ArrayAllocator<uint32_t>>;
    PickedList myPicked;
    size_t myNext;
    FTable* myTable;
    uint64_t myTableGeneration;
    Pointer<Instance> myCurrent;
    // The fetched many-members of the cached object read into last that
    // held exactly the partners its record lists.
    std::vector<const ManyAssociatedInstances*> myUnchanged;
};

}  // namespace Kov

#endif
