// FilesTranslator.cpp: a selection's condition tree into the flat-file
// driver's query form, and the selection definition that keeps it.
//
// The translator visits the whole tree, combinations and inner selections
// included, and copies out of it what evaluation needs: names, operators,
// values, the ends of associations and the objects compared with (by id).
// A fault (a role of no association, an unknown logical operator) is noted
// rather than raised, so that it reaches the application from the cursor,
// where the selection's other faults come from too.
#include <drivers/files/FilesSelection.h>
#include <drivers/files/FilesText.h>

#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Attribute.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/Role.h>
#include <db/Selection.h>

namespace Kov {

// Only the first message is kept, so the error reported is the earliest fault met in the visit.
// The partial result is dropped so that no caller picks up a half-built node after a fault.
void FilesTranslator::fault(const std::string& aMessage) {
    if (myError.empty()) myError = aMessage;
    myResult.reset();
}

// The condition's translate() calls back one of the translate overloads below, and that callback
// leaves its node in myResult; the reset first keeps a node from an earlier sibling from being
// returned. Because myError is not cleared here, a fault noted anywhere earlier makes this return
// null, and the parents unwind one by one.
std::unique_ptr<FQuery> FilesTranslator::translated(Condition* aCondition) {
    myResult.reset();
    if (aCondition == nullptr) {
        fault("FILES DRIVER: the selection's condition has an empty operand");
        return nullptr;
    }
    aCondition->translate(this);
    if (!myError.empty()) return nullptr;
    return std::move(myResult);
}

// With no condition, aQuery.condition is left as it was. A null result with no message (a
// condition that called no translate overload back) still gets an error, so every failed
// translation reaches the cursor through aQuery.error.
void FilesTranslator::translateInto(Condition* aCondition, FilesQuery& aQuery) {
    if (aCondition == nullptr) return;
    aQuery.condition = translated(aCondition);
    if (!myError.empty() || aQuery.condition == nullptr) {
        aQuery.condition.reset();
        aQuery.error = myError.empty() ? "FILES DRIVER: the selection's condition is incomplete"
                                       : myError;
    }
}

// The left operand is translated before the right. When either comes back null, myResult is
// already empty from translated() or fault(), so the early return leaves no node for the parent.
void FilesTranslator::translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                                Condition* aRight) {
    if (anOperator != Condition::And && anOperator != Condition::Or) {
        fault("FILES DRIVER: the selection's condition joins two conditions with the unknown "
              "operator " +
              std::to_string(static_cast<int>(anOperator)));
        return;
    }
    auto node = std::make_unique<FQuery>();
    node->kind = anOperator == Condition::And ? FQuery::Kind::And : FQuery::Kind::Or;
    node->left = translated(aLeft);
    if (node->left == nullptr) return;
    node->right = translated(aRight);
    if (node->right == nullptr) return;
    myResult = std::move(node);
}

// Checks shared by both role conditions: the role must belong to an association and be one of its
// two ends, and only Equal and NotEqual are accepted. The role text is made before the association
// check so that the message can name it. The partner side is the association's other role, and its
// class is the class objects are compared with.
std::unique_ptr<FQuery> FilesTranslator::roleNode(FQuery::Kind aKind, Role* aRole,
                                                  Condition::AssociationOperator anOperator) {
    Association* association = aRole->getAssociation();
    const std::string role = text(aRole->getRole());
    if (association == nullptr) {
        fault("FILES DRIVER: the condition names the role " + role +
              " of no association of the model");
        return nullptr;
    }
    const std::string name = text(association->getName());
    if (aRole->getRole() != association->getOneRole() &&
        aRole->getRole() != association->getOtherRole()) {
        fault("FILES DRIVER: the association " + name + " has no role " + role);
        return nullptr;
    }
    if (anOperator != Condition::Equal && anOperator != Condition::NotEqual) {
        fault("FILES DRIVER: the condition on the role " + endName(name, role) +
              " has the unknown operator " + std::to_string(static_cast<int>(anOperator)));
        return nullptr;
    }
    const String& partnerRole = association->getAssociatedRole(aRole->getRole());
    auto node = std::make_unique<FQuery>();
    node->kind = aKind;
    node->equal = anOperator == Condition::Equal;
    node->association = name;
    node->role = role;
    node->partnerRole = text(partnerRole);
    node->partnerClass = association->getClassFor(partnerRole);
    return node;
}

void FilesTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                                AssociatedClass* anInner) {
    // roleNode has already noted any fault, so returning here leaves myResult empty.
    std::unique_ptr<FQuery> node = roleNode(FQuery::Kind::Inner, aRole, anOperator);
    if (node == nullptr) return;
    if (anInner == nullptr || anInner->getClass() == nullptr) {
        fault("FILES DRIVER: the condition on the role " +
              endName(node->association, node->role) +
              " compares it with a selection of no class");
        return;
    }
    node->innerClass = anInner->getClass();
    // The inner selection takes a fresh alias before its own condition is translated. Without an
    // inner condition, node->inner stays null.
    anInner->setAlias(getNewAlias());
    if (Condition* inner = anInner->getCondition()) {
        node->inner = translated(inner);
        if (node->inner == nullptr) return;
    }
    myResult = std::move(node);
}

void FilesTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                                Instance* aPartner) {
    std::unique_ptr<FQuery> node = roleNode(FQuery::Kind::Partner, aRole, anOperator);
    if (node == nullptr) return;
    // A null partner gives hasPartner false and id 0, so the comparison is with having no partner
    // rather than with an object of id 0.
    node->hasPartner = aPartner != nullptr;
    node->partnerID = aPartner == nullptr ? 0 : aPartner->getObjectID();
    myResult = std::move(node);
}

// The operator and aType are stored unchecked; only the attribute's name is copied out of the
// model.
void FilesTranslator::attribute(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                                FQueryValue aValue, const char* aType) {
    auto node = std::make_unique<FQuery>();
    node->kind = FQuery::Kind::Attribute;
    node->attribute = text(anAttribute->getName());
    node->attributeOperator = anOperator;
    node->value = std::move(aValue);
    node->valueType = aType;
    myResult = std::move(node);
}

FQueryValue FilesTranslator::queryValue(const Timestamp& aValue) {
    // Both parts are widened to int64_t, days first, then seconds.
    return FQueryTime{static_cast<int64_t>(aValue.getAllDays()),
                      static_cast<int64_t>(aValue.getAllSeconds())};
}

FQueryValue FilesTranslator::queryValue(const String& aValue) { return text(aValue); }

FilesSelectionDefinition::FilesSelectionDefinition(AssociatedClass* aSnapshot)
    : myClass(aSnapshot->getClass()) {
    // Faults in the condition end up in query->error rather than being raised. Sort keys keep the
    // order of the snapshot's sort orders.
    auto query = std::make_shared<FilesQuery>();
    myTranslator.translateInto(aSnapshot->getCondition(), *query);
    const PtrList<SortOrder> orders = aSnapshot->getSortOrders();
    PtrListIterator<SortOrder> each(orders);
    while (each.next()) {
        query->sortKeys.push_back(
            FSortKey{text(each.value()->getAttribute().getName()), each.value()->isAscending()});
    }
    myQuery = std::move(query);
}

}  // namespace Kov
