// GenSqlSelectionDefinition.h: the SQL pieces of one selection, shared by
// the database drivers.
//
// Built once per selection from its snapshot (class, condition, sort
// orders), it holds:
//   - the where text: " WHERE " + the condition (empty without one);
//   - the from text: extra tables the translator added, each
//     ", <table> <alias>", to follow "FROM <class> t" (the generic
//     translator adds none: association conditions are subqueries of
//     their own);
//   - the order-by text: "ORDER BY t.a, t.b DESC " (empty without sort
//     orders; getOrderBy drops the last comma);
//   - the join flag: an added table may match a selected row more than
//     once, so the driver selects "t.KovObjectID IN (SELECT d.KovObjectID
//     FROM <class> d" + from + getWhere("d") + ")" to give each object once
//     (never set by the generic translator).
// A driver derives its own definition, whose createTranslator makes the
// driver's translator, and calls build() once after constructing it.
//
// Thread-safety: used on the selection's thread only.
#ifndef KOV_DRIVERS_SQLSUPPORT_GEN_SQL_SELECTION_DEFINITION_H
#define KOV_DRIVERS_SQLSUPPORT_GEN_SQL_SELECTION_DEFINITION_H

#include <db/SelectionDefinition.h>
#include <db/String.h>

namespace Kov {

class AssociatedClass;
class GenSqlTranslator;
class SqlReservedWords;

class GenSqlSelectionDefinition : public SelectionDefinition {
public:
    // Not owned; the snapshot outlives the definition.  aReserved are the
    // database's reserved words, which its texts quote.
    GenSqlSelectionDefinition(AssociatedClass* anAssociated, const SqlReservedWords& aReserved);
    ~GenSqlSelectionDefinition() override;

    // A new translator of the driver's kind for anAssociated, owned by the
    // caller.
    virtual GenSqlTranslator* createTranslator(AssociatedClass* anAssociated) = 0;

    // Fills the texts and the join flag from the snapshot.
    void build();
    // Fills the order-by text; build() calls it.
    void buildOrderBy();

    const String& getWhere() const;
    // The where text with every column reference of the alias t naming
    // anAlias instead ("t.Name" becomes "d.Name"); literals keep their text,
    // also one that holds "t.".
    String getWhere(const String& anAlias) const;
    const String& getFrom() const;
    // The order-by text with its last "," removed.
    String getOrderBy() const;
    bool isJoined() const;

protected:
    AssociatedClass* myAssociatedClass;
    const SqlReservedWords& myReserved;
    String myFrom;
    String myOrderBy;
    String myWhere;
    bool myJoined;
};

}  // namespace Kov

#endif
