// GenSqlTranslator.h: turns a selection's condition tree into the WHERE
// condition and the extra FROM entries of an SQL select.
//
// The selected class's table is read under the alias "t".  Storage names
// follow the database drivers' schema (StoreNames.h): a class's table is
// named after the class and holds the object id in KovObjectID; a class
// with subclasses also has the view class + "_C"; a one-link is the column
// role + "_" + association in the table of the class that holds it; a
// many-to-many link table is named after the association with the columns
// role + "_" + class, one per end.  Every name is written as the database
// writes it (a reserved word quoted, SqlReservedWords.h).
//
// An association condition that the selected row's own link column cannot
// answer is an EXISTS (or, for "!=", NOT EXISTS) subquery correlated with
// the selected row, with its tables (a link table, a partner's table, the
// table or "_C" view of an inner selection) in its own FROM under aliases
// from getNewAlias() ("a0", "a1", ... in the order the walk meets them; an
// inner selection takes its alias before its link table).  So no
// condition adds a table to the select's FROM list: an empty or a
// many-rowed partner table changes nothing beside the condition, OR and
// NOT combine such conditions soundly, and every object comes once.  "!="
// on a role is the exact negation of "==".
//
// The tables text and the join flag stay for a derived translator that
// adds FROM tables of its own (the join flag then says that an added table
// may meet a selected row more than once); this translator leaves the
// tables text empty and the flag off.
//
// A partner instance that is null stands for "no partner": == selects the
// objects without a partner at that role, != those with at least one.
//
// Literals are written inline: whole numbers in decimal, float and double
// as the shortest text that reads back as the value (sqlFloatLiteral; NaN
// and the infinities raise SELFAIL), bool as true / false, a String
// between single quotes with every single quote in it doubled (so a value
// can never end its literal; like wildcards pass through).  The Timestamp
// literal has no generic form: each driver's translator supplies it.  A
// driver overrides the members below that differ in its database;
// overriding one appendValue overload hides the others, so a derived
// translator writes "using GenSqlTranslator::appendValue;".
//
// Thread-safety: one translator per build, on the selection's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_GEN_SQL_TRANSLATOR_H
#define KOV_DRIVERS_SQLSUPPORT_GEN_SQL_TRANSLATOR_H

#include <db/Condition.h>
#include <db/String.h>
#include <db/Timestamp.h>
#include <db/TypedConditionTranslator.h>

namespace Kov {

class Association;
class AssociatedClass;
class SqlReservedWords;
class Attribute;
class Class;
class Instance;
class Role;

class GenSqlTranslator : public TypedConditionTranslator<GenSqlTranslator> {
public:
    // Gives anAssociated the alias "t"; aReserved are the database's
    // reserved words.
    GenSqlTranslator(AssociatedClass* anAssociated, const SqlReservedWords& aReserved);
    ~GenSqlTranslator() override;

    // Attribute comparisons: TypedConditionTranslator's, through onComparison
    // below (column reference, operator, literal).
    using TypedConditionTranslator<GenSqlTranslator>::translate;

    // "(" left " AND " / " OR " right ")".
    void translate(Condition* aLeft, Condition::LogicalOperator anOperator,
                   Condition* aRight) override;
    // The partner is among the inner selection's objects (or not).
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   AssociatedClass* anInner) override;
    // The partner is the given instance (or not); null means none.
    void translate(Role* aRole, Condition::AssociationOperator anOperator,
                   Instance* aPartner) override;

    // Literals, appended to the condition text.
    virtual void appendValue(const Timestamp& aValue) = 0;
    virtual void appendValue(double aValue);
    virtual void appendValue(float aValue);
    virtual void appendValue(bool aValue);
    virtual void appendValue(const String& aValue);
    virtual void appendValue(unsigned int aValue);
    virtual void appendValue(int aValue);
    virtual void appendValue(long aValue);
    virtual void appendValue(unsigned long aValue);
    // The current class's alias, "." and the attribute's name as written.
    virtual void appendAttribute(Attribute* anAttribute);
    // " = ", " <> ", " > ", " < ", " >= ", " <= ", " LIKE "; nothing for
    // any other value.
    virtual void appendOperator(Condition::AttributeOperator anOperator);

    String getCondition() const;
    String getTables() const;
    bool isJoined() const;

protected:
    // What the walk has written so far; derived translators append to it.
    String myCondition;
    // The extra FROM entries, each ", <table> <alias>"; empty here.
    String myTables;
    // The class whose alias column references use: the outer selection's,
    // or an inner selection's while its condition is translated.
    AssociatedClass* myAssociatedClass;
    bool myJoined;
    const SqlReservedWords& myReserved;

private:
    // aName as the database writes it.
    String written(const String& aName) const;
    friend class TypedConditionTranslator<GenSqlTranslator>;

    // An attribute comparison of any type: column reference, operator text
    // and the literal of aValue's type.
    template <class T>
    void onComparison(Attribute* anAttribute, Condition::AttributeOperator anOperator,
                      const T& aValue, const char*) {
        appendAttribute(anAttribute);
        appendOperator(anOperator);
        appendValue(aValue);
    }
    // The association of aRole; raises SELFAIL when the role has none.
    Association* associationOf(Role* aRole) const;
    // The partner is none: a test of the one-link column or a NOT EXISTS
    // over the table that holds the links.
    void translateMissingPartner(Role* aRole, Association* anAssociation,
                                 Condition::AssociationOperator anOperator);
};

}  // namespace Kov

#endif
