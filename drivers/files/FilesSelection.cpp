// FilesSelection.cpp: the flat-file driver's condition translator,
// selection definitions and cursors.
#include <drivers/files/FilesSelection.h>

#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Attribute.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <db/Role.h>
#include <drivers/files/FilesDriver.h>
#include <drivers/files/FilesGetHandler.h>

#include <algorithm>
#include <memory>

namespace Kov {

namespace {

void raise(const String& aMessage) {
    Exception(Exception::Error, "SELFAIL", "Selection::next", aMessage).handle();
}

}  // namespace

void FilesTranslator::translate(Condition*, Condition::LogicalOperator, Condition*) {
    myUnfiltered = true;
}

void FilesTranslator::translate(Role*, Condition::AssociationOperator, AssociatedClass*) {
    myUnfiltered = true;
}

void FilesTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                                Instance* aPartner) {
    if (anOperator == Condition::NotEqual) myUnfiltered = true;
    Association* association = aRole->getAssociation();
    const String& partnerRole = association->getAssociatedRole(aRole->getRole());
    myKey = std::string(static_cast<const char*>(association->getName())) + "_" +
            static_cast<const char*>(partnerRole);
    myPartnerClass = association->getClassFor(partnerRole);
    myPartnerID = aPartner == nullptr ? 0 : aPartner->getObjectID();
}

void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, double) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, float) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, bool) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, const Timestamp&) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, const String&) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, int) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, unsigned int) {
    myUnfiltered = true;
}
void FilesTranslator::translate(Attribute*, Condition::AttributeOperator, long) {
    myUnfiltered = true;
}

void FilesTranslator::translate(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                                unsigned long aValue) {
    if (anOperator == Condition::AttrEqual && anAttribute->getName() == "KovObjectID") {
        myHasObjectID = true;
        myObjectID = aValue;
        return;
    }
    myUnfiltered = true;
}

FilesDriverSelection::FilesDriverSelection(FilesDriver* aDriver, Class* aClass,
                                           const FilesSelectionDefinition& aDefinition)
    : myDriver(aDriver),
      myClass(aClass),
      myByObjectID(false),
      myObjectID(0),
      myPartnerClass(nullptr),
      myPartnerID(0),
      myStarted(false),
      myNext(0),
      myCurrent(nullptr) {
    const FilesTranslator& translator = aDefinition.translator();
    if (translator.isUnfiltered()) {
        myWholeClass = true;
    } else if (translator.hasObjectID()) {
        myWholeClass = false;
        myByObjectID = true;
        myObjectID = translator.getObjectID();
    } else {
        myWholeClass = translator.getPartnerID() == 0;
        myKey = translator.getKey();
        myPartnerClass = translator.getPartnerClass();
        myPartnerID = translator.getPartnerID();
    }
}

bool FilesDriverSelection::start() {
    if (myWholeClass) {
        FTable* table = myDriver->getFreshTable(myClass);
        if (table == nullptr) {
            raise(myDriver->getErrorMessage());
            return false;
        }
        myIDs = table->ids();
        return true;
    }
    if (myByObjectID) {
        if (myObjectID <= 0xFFFFFFFFu) myIDs.push_back(static_cast<uint32_t>(myObjectID));
        return true;
    }
    // The partner's record is in the table of one of the concrete classes
    // at the partner's end.
    const PtrList<Class> concrete = myPartnerClass->getConcreteClasses();
    PtrListIterator<Class> classes(concrete);
    while (classes.next()) {
        FTable* table = myDriver->getFreshTable(classes.value());
        if (table == nullptr) {
            raise(myDriver->getErrorMessage());
            return false;
        }
        const FObject* partner = table->find(static_cast<uint32_t>(myPartnerID));
        if (partner == nullptr || partner->getID() != myPartnerID) continue;
        const int end = table->layout().endIndex(myKey);
        if (end < 0) return true;
        const FAssociation& links = partner->ends()[end];
        if (links.isOneEnd()) {
            if (links.partner() != 0) myIDs.push_back(links.partner());
        } else {
            myIDs = links.partners();
        }
        return true;
    }
    return false;
}

bool FilesDriverSelection::next() {
    if (!myStarted) {
        if (!start()) return false;
        myStarted = true;
    }
    while (myNext < myIDs.size()) {
        const uint32_t id = myIDs[myNext++];
        FTable* table = myDriver->getTable(myClass);
        if (table == nullptr) {
            raise(myDriver->getErrorMessage());
            return false;
        }
        // Ids of other concrete classes, and objects removed meanwhile, are
        // passed over.
        if (const FObject* record = table->find(id)) {
            myCurrent = materialize(*record, table->layout());
            return true;
        }
    }
    return false;
}

Instance* FilesDriverSelection::materialize(const FObject& aRecord, const FLayout& aLayout) {
    Model* model = myClass->getModel();
    const std::string className = static_cast<const char*>(myClass->getName());
    if (Instance* cached = model->get(aRecord.getID())) {
        if (!cached->inTransaction()) {
            FilesGetHandler handler(aRecord, aLayout, className);
            cached->handle(&handler);
        }
        return cached;
    }
    std::unique_ptr<Instance> fresh(myClass->getDummy());
    FilesGetHandler handler(aRecord, aLayout, className);
    fresh->handle(&handler);
    Instance* instance = fresh.release();
    model->set(instance);
    return instance;
}

SelectionDefinition* FilesDriver::defineSelection(AssociatedClass* anAssociated) {
    auto* definition = new FilesSelectionDefinition(anAssociated->getClass());
    if (Condition* condition = anAssociated->getCondition()) {
        condition->translate(&definition->translator());
    }
    return definition;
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
