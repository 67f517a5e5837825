// FilesSelection.h: selections on a flat-file store.
//
// FilesTranslator reads a selection's condition.  It understands two
// forms and marks everything else as unfiltered:
//   - the partner at the other end of a role equals an instance (what an
//     association member uses to fetch its partners): the cursor walks the
//     partner's stored id list for that end;
//   - KovObjectID equals an id (what the model uses to read one object by
//     id): the cursor looks that one id up.
// An unfiltered cursor delivers every object of its class in ascending id
// order; sort orders are not applied.
//
// A cursor reads its class's table again when it starts if the class has no
// uncommitted changes and another driver or program replaced its file.  It
// notes the ids it is to deliver when it starts and looks each one
// up in its class's table as it reaches it, so a table dropped by a
// rollback meanwhile is loaded again rather than used after it is gone.  An
// object is delivered as the model's cached instance: one that is cached is
// refreshed from its record unless the running transaction changed it, one
// that is not is made from the class's factory, filled from the record and
// entered in the cache.  A class whose file cannot be used raises SELFAIL
// with the driver's message.
//
// Thread-safety: used on the thread that owns the model.
#ifndef KOV_DRIVERS_FILES_FILES_SELECTION_H
#define KOV_DRIVERS_FILES_FILES_SELECTION_H

#include <db/ConditionTranslator.h>
#include <db/DBDriverSelection.h>
#include <db/SelectionDefinition.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kov {

class Class;
class FLayout;
class FObject;
class FilesDriver;

class FilesTranslator : public ConditionTranslator {
public:
    void translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                   Condition* aRight) override;
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   AssociatedClass* anInner) override;
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   Instance* aPartner) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   double aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   float aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   bool aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const Timestamp& aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   const String& aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   int aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   unsigned int aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   long aValue) override;
    void translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                   unsigned long aValue) override;

    bool isUnfiltered() const { return myUnfiltered; }
    // The partner condition: key of the partner's id list, the partner's
    // class and id (0: none given).
    const std::string& getKey() const { return myKey; }
    Class* getPartnerClass() const { return myPartnerClass; }
    unsigned long getPartnerID() const { return myPartnerID; }
    // The id condition (false: none).
    bool hasObjectID() const { return myHasObjectID; }
    unsigned long getObjectID() const { return myObjectID; }

private:
    std::string myKey;
    Class* myPartnerClass = nullptr;
    unsigned long myPartnerID = 0;
    bool myUnfiltered = false;
    bool myHasObjectID = false;
    unsigned long myObjectID = 0;
};

class FilesSelectionDefinition : public SelectionDefinition {
public:
    FilesSelectionDefinition(Class* aClass) : myClass(aClass) {}
    FilesTranslator& translator() { return myTranslator; }
    const FilesTranslator& translator() const { return myTranslator; }
    Class* getClass() const { return myClass; }

private:
    FilesTranslator myTranslator;
    Class* myClass;
};

class FilesDriverSelection : public DBDriverSelection {
public:
    // What to deliver is read from the definition at once: the cursor does
    // not need it afterwards.
    FilesDriverSelection(FilesDriver* aDriver, Class* aClass,
                         const FilesSelectionDefinition& aDefinition);

    bool next() override;
    Instance* value() override { return myCurrent; }

private:
    // Notes the ids to deliver; false while a partner is not found.
    bool start();
    Instance* materialize(const FObject& aRecord, const FLayout& aLayout);

    FilesDriver* myDriver;
    Class* myClass;
    bool myWholeClass;
    bool myByObjectID;
    unsigned long myObjectID;
    std::string myKey;
    Class* myPartnerClass;
    unsigned long myPartnerID;
    bool myStarted;
    std::vector<uint32_t> myIDs;
    size_t myNext;
    Instance* myCurrent;
};

}  // namespace Kov

#endif
