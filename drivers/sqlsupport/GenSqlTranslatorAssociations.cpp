// GenSqlTranslatorAssociations.cpp: the SQL text of conditions on a role's
// partner: one instance, none, or the objects of an inner selection.
//
// Where the link lives decides the text:
//   - both ends many: a row of the link table (association name) per pair;
//   - the selected end one: the column role + "_" + association of the
//     selected table;
//   - the selected end many, the partner's one: that column in the
//     partner's table.
// A test of the selected row's own column is written in place.  Every
// other condition is an EXISTS subquery correlated with the selected row,
// which names its tables in its own FROM: a table that is empty, or that
// holds many rows for one selected row, then changes nothing outside the
// condition, so conditions under OR and NOT select the right objects and
// every object comes once.  "!=" is the exact negation of "==" (NOT
// EXISTS): no link to that partner, no partner in the inner selection.
// A class of which no object can be stored (abstract, with no concrete
// class below) has no table to read, and maybe no view: a condition on
// such partners is written as what it always is, "1 = 0" or "1 = 1".
#include <drivers/sqlsupport/GenSqlTranslator.h>
#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/AssociatedClass.h>
#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Instance.h>
#include <db/Role.h>
#include <db/StoreNames.h>

namespace Kov {

namespace {

const char* comparison(Condition::AssociationOperator anOperator) {
    return anOperator == Condition::Equal ? " = " : " <> ";
}

// The head of a subquery that holds for "==" and must not hold for "!=".
const char* existsFor(Condition::AssociationOperator anOperator) {
    return anOperator == Condition::Equal ? "EXISTS (SELECT * FROM " : "NOT EXISTS (SELECT * FROM ";
}

// The table that holds every object of aClass: its "_C" view when it has
// subclasses.
String tableOf(Class* aClass) {
    if (aClass->getSubClasses().size() > 0) return StoreNames::view(aClass->getName());
    return aClass->getName();
}

// The link table's column of aRole's end: role + "_" + the association's
// class at that end (which an inner selection's class may derive from).
String linkColumn(Association* anAssociation, const String& aRole) {
    return StoreNames::linkColumn(aRole, anAssociation->getClassFor(aRole)->getName());
}

// The column of aRole's one-end in the table of its class.
String oneLinkColumn(Association* anAssociation, const String& aRole) {
    return StoreNames::oneLinkColumn(aRole, anAssociation->getName());
}

// Whether no object of aClass can be stored: no table or view holds one.
bool holdsNoObject(Class* aClass) { return aClass->getConcreteClasses().size() == 0; }

// The condition that holds for every row (aHolds) or for none.
const char* always(bool aHolds) { return aHolds ? "1 = 1" : "1 = 0"; }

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

Association* GenSqlTranslator::associationOf(Role* aRole) const {
    Association* association = aRole->getAssociation();
    if (association == nullptr) {
        Exception(Exception::Error, "SELFAIL", "Selection::next",
                  String("The condition names the role ") + aRole->getRole() +
                      " of no association of the model")
            .handle();
        return nullptr;
    }
    // Every name the condition's text will hold.
    const String& role = aRole->getRole();
    for (const String* name :
         {&association->getName(), &role, &association->getAssociatedRole(role),
          &association->getClassFor(role)->getName(),
          &association->getClassFor(association->getAssociatedRole(role))->getName()}) {
        requireSqlIdentifier(*name, "SELFAIL", "Selection::next");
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
    // The inner selection is named first, a link table after it.
    requireSqlIdentifier(anInner->getClass()->getName(), "SELFAIL", "Selection::next");
    if (holdsNoObject(anInner->getClass())) {
        // No partner is among objects that cannot be.
        myCondition += always(anOperator != Condition::Equal);
        return;
    }
    const String inner = getNewAlias();
    anInner->setAlias(inner);
    const String innerTable = written(tableOf(anInner->getClass())) + " " + inner;

    myCondition += existsFor(anOperator);
    if (sqlHasLinkTable(association)) {
        const String link = getNewAlias();
        myCondition += written(association->getName()) + " " + link + ", " + innerTable +
                       " WHERE " + link + "." + written(linkColumn(association, role)) + " = " +
                       x + ".KovObjectID AND " + link + "." +
                       written(linkColumn(association, partnerRole)) + " = " + inner +
                       ".KovObjectID";
    } else if (association->getPluralityFor(role) == Association::One) {
        myCondition += innerTable + " WHERE " + inner + ".KovObjectID = " + x + "." +
                       written(oneLinkColumn(association, role));
    } else {
        myCondition += innerTable + " WHERE " + inner + "." +
                       written(oneLinkColumn(association, partnerRole)) + " = " + x +
                       ".KovObjectID";
    }
    Condition* innerCondition = anInner->getCondition();
    if (innerCondition != nullptr) {
        myCondition += " AND ";
        CurrentClassScope scope(myAssociatedClass, anInner);
        innerCondition->translate(this);
    }
    myCondition += ")";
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
    const String id(aPartner->getObjectID());

    if (association->getPluralityFor(role) == Association::One) {
        myCondition += x + "." + written(oneLinkColumn(association, role)) +
                       comparison(anOperator) + id;
        return;
    }
    requireSqlIdentifier(aPartner->getClass()->getName(), "SELFAIL", "Selection::next");
    const String link = getNewAlias();
    myCondition += existsFor(anOperator);
    if (sqlHasLinkTable(association)) {
        myCondition += written(association->getName()) + " " + link + " WHERE " + link + "." +
                       written(linkColumn(association, role)) + " = " + x +
                       ".KovObjectID AND " + link + "." +
                       written(linkColumn(association, partnerRole)) + " = " + id + ")";
    } else {
        // The partner's own row holds the link.
        myCondition += written(aPartner->getClass()->getName()) + " " + link + " WHERE " + link +
                       ".KovObjectID = " + id + " AND " + link + "." +
                       written(oneLinkColumn(association, partnerRole)) + " = " + x +
                       ".KovObjectID)";
    }
}

void GenSqlTranslator::translateMissingPartner(Role* aRole, Association* anAssociation,
                                               Condition::AssociationOperator anOperator) {
    const String& role = aRole->getRole();
    const String& partnerRole = anAssociation->getAssociatedRole(role);
    const String x = myAssociatedClass->getAlias();

    if (anAssociation->getPluralityFor(role) == Association::One) {
        // The stores keep 0 in a one-link column without a partner.
        myCondition += x + "." + written(oneLinkColumn(anAssociation, role)) +
                       comparison(anOperator) + "0";
        return;
    }
    // Many partners: the object has none when no link names it, so "=="
    // none is the subquery that must not hold.
    if (!sqlHasLinkTable(anAssociation) &&
        holdsNoObject(anAssociation->getClassFor(partnerRole))) {
        myCondition += always(anOperator == Condition::Equal);
        return;
    }
    const String links = getNewAlias();
    myCondition += existsFor(anOperator == Condition::Equal ? Condition::NotEqual
                                                            : Condition::Equal);
    if (sqlHasLinkTable(anAssociation)) {
        myCondition += written(anAssociation->getName()) + " " + links + " WHERE " + links + "." +
                       written(linkColumn(anAssociation, role)) + " = " + x + ".KovObjectID)";
    } else {
        myCondition += written(tableOf(anAssociation->getClassFor(partnerRole))) + " " + links +
                       " WHERE " + links + "." +
                       written(oneLinkColumn(anAssociation, partnerRole)) + " = " + x +
                       ".KovObjectID)";
    }
}

}  // namespace Kov
