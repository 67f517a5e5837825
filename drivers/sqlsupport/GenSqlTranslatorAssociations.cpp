// GenSqlTranslatorAssociations.cpp: the SQL text of conditions on a role's
// partner: one instance, or the objects of an inner selection.
//
// Where the link lives decides the text:
//   - both ends many: a row of the link table (association name) per pair;
//   - the selected end one: the column role + "_" + association of the
//     selected table;
//   - the selected end many, the partner's one: that column in the
//     partner's table.
// Every table added to the tables text gets an alias of its own, and the
// join flag is set whenever such a table may meet a selected row more than
// once, so that the driver's subquery form gives every object once.
#include <drivers/sqlsupport/GenSqlTranslator.h>

#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Role.h>

namespace Kov {

namespace {

const char* comparison(Condition::AssociationOperator anOperator) {
    return anOperator == Condition::Equal ? " = " : " <> ";
}

bool bothEndsMany(Association* anAssociation) {
    return anAssociation->getPluralityFor(anAssociation->getOneRole()) != Association::One &&
           anAssociation->getPluralityFor(anAssociation->getOtherRole()) != Association::One;
}

// The table that holds every object of aClass: its "_C" view when it has
// subclasses.
String tableOf(Class* aClass) {
    if (aClass->getSubClasses().size() > 0) return aClass->getName() + "_C";
    return aClass->getName();
}

// Makes anInner the class that column references use until the scope ends.
class CurrentClassScope {
public:
    CurrentClassScope(AssociatedClass*& aCurrent, AssociatedClass* anInner)
        : myCurrent(aCurrent), myOuter(aCurrent) {
        myCurrent = anInner;
    }
    ~CurrentClassScope() { myCurrent = myOuter; }
    CurrentClassScope(const CurrentClassScope&) = delete;
    CurrentClassScope& operator=(const CurrentClassScope&) = delete;

private:
    AssociatedClass*& myCurrent;
    AssociatedClass* myOuter;
};

}  // namespace

void GenSqlTranslator::appendLinkTable(Association* anAssociation, const String& aRole,
                                       const char* anOperator) {
    const String& partnerRole = anAssociation->getAssociatedRole(aRole);
    const String link = getNewAlias();
    myTables += ", " + anAssociation->getName() + " " + link;
    // Each column names the association's class at its end, which an inner
    // selection's class may derive from.
    myCondition += myAssociatedClass->getAlias() + ".KovObjectID = " + link + "." + aRole + "_" +
                   anAssociation->getClassFor(aRole)->getName() + " AND " + link + "." +
                   partnerRole + "_" + anAssociation->getClassFor(partnerRole)->getName() +
                   anOperator;
    myJoined = true;
}

Association* GenSqlTranslator::associationOf(Role* aRole) const {
    Association* association = aRole->getAssociation();
    if (association == nullptr) {
        Exception(Exception::Error, "SELFAIL", "Selection::next",
                  String("The condition names the role ") + aRole->getRole() +
                      " of no association of the model")
            .handle();
    }
    return association;
}

void GenSqlTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                                 AssociatedClass* anInner) {
    Association* association = associationOf(aRole);
    if (association == nullptr) return;
    const String& role = aRole->getRole();
    const String& partnerRole = association->getAssociatedRole(role);
    const String x = myAssociatedClass->getAlias();
    const char* op = comparison(anOperator);
    // The inner selection is named first, a link table after it.
    const String inner = getNewAlias();
    anInner->setAlias(inner);

    if (bothEndsMany(association)) {
        appendLinkTable(association, role, op);
        myCondition += inner + ".KovObjectID ";
    } else if (association->getPluralityFor(role) == Association::One) {
        myCondition += x + "." + role + "_" + association->getName() + op + inner + ".KovObjectID ";
        // Equality meets the one partner the column names; inequality meets
        // every other inner object, and under an OR the inner table is read
        // beside rows the other operand selects.
        if (anOperator != Condition::Equal || myAlternatives > 0) myJoined = true;
    } else {
        myCondition += x + ".KovObjectID" + op + inner + "." + partnerRole + "_" +
                       association->getName() + " ";
        myJoined = true;
    }
    myTables += ", " + tableOf(anInner->getClass()) + " " + inner;

    Condition* innerCondition = anInner->getCondition();
    if (innerCondition != nullptr) {
        myCondition += "AND ";
        CurrentClassScope scope(myAssociatedClass, anInner);
        innerCondition->translate(this);
    }
}

void GenSqlTranslator::translate(Role* aRole, Condition::AssociationOperator anOperator,
                                 Instance* aPartner) {
    Association* association = associationOf(aRole);
    if (association == nullptr) return;
    if (aPartner == nullptr) {
        translateMissingPartner(aRole, association, anOperator);
        return;
    }
    const String& role = aRole->getRole();
    const String& partnerRole = association->getAssociatedRole(role);
    const String x = myAssociatedClass->getAlias();
    const char* op = comparison(anOperator);
    const String id(aPartner->getObjectID());

    if (bothEndsMany(association)) {
        appendLinkTable(association, role, op);
        myCondition += id;
    } else if (association->getPluralityFor(role) == Association::One) {
        myCondition += x + "." + role + "_" + association->getName() + op + id;
    } else {
        const String partner = getNewAlias();
        myTables += ", " + aPartner->getClass()->getName() + " " + partner;
        myCondition += x + ".KovObjectID" + op + partner + "." + partnerRole + "_" +
                       association->getName() + " AND " + partner + ".KovObjectID = " + id;
        myJoined = true;
    }
}

void GenSqlTranslator::translateMissingPartner(Role* aRole, Association* anAssociation,
                                               Condition::AssociationOperator anOperator) {
    const String& role = aRole->getRole();
    const String& partnerRole = anAssociation->getAssociatedRole(role);
    const String x = myAssociatedClass->getAlias();

    if (anAssociation->getPluralityFor(role) == Association::One) {
        // The stores keep 0 in a one-link column without a partner.
        myCondition += x + "." + role + "_" + anAssociation->getName() +
                       comparison(anOperator) + "0";
        return;
    }
    // Many partners: the object has none when no link names it.  The
    // subquery adds no table to the FROM list, so nothing is read twice.
    const String links = getNewAlias();
    myCondition += x + ".KovObjectID" + (anOperator == Condition::Equal ? " NOT IN " : " IN ");
    if (bothEndsMany(anAssociation)) {
        myCondition += "(SELECT " + links + "." + role + "_" +
                       anAssociation->getClassFor(role)->getName() + " FROM " +
                       anAssociation->getName() + " " + links + ")";
    } else {
        myCondition += "(SELECT " + links + "." + partnerRole + "_" + anAssociation->getName() +
                       " FROM " + tableOf(anAssociation->getClassFor(partnerRole)) + " " + links +
                       ")";
    }
}

}  // namespace Kov
