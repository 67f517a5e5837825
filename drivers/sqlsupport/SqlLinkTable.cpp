// SqlLinkTable.cpp: the link table texts.
#include <drivers/sqlsupport/SqlLinkTable.h>

#include <drivers/sqlsupport/SqlAttributeTypes.h>
#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/StoreNames.h>

namespace Kov {

// Both roles are asked for their plurality, so a one end on either side, including one-to-one,
// answers false.
bool sqlHasLinkTable(Association* anAssociation) {
    return anAssociation->getPluralityFor(anAssociation->getOneRole()) == Association::Many &&
           anAssociation->getPluralityFor(anAssociation->getOtherRole()) == Association::Many;
}

// Each Named refers to a field of this object, so the vector must not outlive the SqlLinkEnds it
// came from. The two composed columns are left out, so only the model's own five names are listed.
std::vector<SqlLinkEnds::Named> SqlLinkEnds::names() const {
    return {{table, "association"},
            {oneRole, "role"},
            {otherRole, "role"},
            {oneClass, "class"},
            {otherClass, "class"}};
}

// The column of each side is composed from that side's role and class, so oneColumn always pairs
// oneRole with oneClass.
SqlLinkEnds sqlLinkEnds(Association* anAssociation) {
    SqlLinkEnds ends;
    ends.table = anAssociation->getName();
    ends.oneRole = anAssociation->getOneRole();
    ends.otherRole = anAssociation->getOtherRole();
    ends.oneClass = anAssociation->getOneClass()->getName();
    ends.otherClass = anAssociation->getOtherClass()->getName();
    ends.oneColumn = StoreNames::linkColumn(ends.oneRole, ends.oneClass);
    ends.otherColumn = StoreNames::linkColumn(ends.otherRole, ends.otherClass);
    return ends;
}

// Nothing is checked here; every model name and composed index name goes through aReserved before
// it is joined in. With anIdType "INTEGER", id is " INTEGER NOT NULL", which follows each column
// name directly in createTable.
SqlLinkTable sqlLinkTable(const SqlLinkEnds& someEnds, const char* anIdType,
                          const SqlReservedWords& aReserved) {
    const auto w = [&](const String& aName) { return aReserved.written(aName); };
    const String table = w(someEnds.table);
    const String one = w(someEnds.oneColumn);
    const String other = w(someEnds.otherColumn);
    const String id = String(" ") + anIdType + " NOT NULL";
    SqlLinkTable texts;
    // The name is kept as the model gives it, not in its written form, unlike the texts.
    texts.name = someEnds.table;
    texts.dropTable = "DROP TABLE " + table;
    texts.createTable = "CREATE TABLE " + table + "(" + one + id + ", " + other + id + ")";
    // The index name is composed from the unwritten table name and only then written as a whole.
    texts.primaryKeyIndex = "CREATE UNIQUE INDEX " + w(StoreNames::primaryKeyIndex(someEnds.table)) +
                            " ON " + table + " (" + one + "," + other + ")";
    texts.oneIndex = "CREATE INDEX " + w(StoreNames::linkIndex(someEnds.table, someEnds.oneRole)) +
                     " ON " + table + " (" + one + ")";
    texts.otherIndex = "CREATE INDEX " +
                       w(StoreNames::linkIndex(someEnds.table, someEnds.otherRole)) + " ON " +
                       table + " (" + other + ")";
    texts.newColumns = {sqlIdColumn(someEnds.oneColumn, ""), sqlIdColumn(someEnds.otherColumn, "")};
    return texts;
}

// The names are checked before any text is built. A refused name throws (requireSqlIdentifier ends
// with a throw), so no SqlLinkTable comes back for it. The composed columns are not checked by
// themselves.
SqlLinkTable sqlCheckedLinkTable(Association* anAssociation, const char* anIdType,
                                 const SqlReservedWords& aReserved, const char* aCode,
                                 const char* aContext) {
    const SqlLinkEnds ends = sqlLinkEnds(anAssociation);
    // Each Named refers into ends, which lives until the function returns.
    for (const SqlLinkEnds::Named& each : ends.names()) {
        requireSqlIdentifier(each.name, aCode, aContext);
    }
    return sqlLinkTable(ends, anIdType, aReserved);
}

String sqlLinkRowText(SqlLinkRow aText, const SqlLink& aLink, const SqlReservedWords& aReserved,
                      const char* aCode, const char* aContext) {
    Association* association = aLink.association;
    // The role tells the ends apart, also when both classes fit both
    // (an association of a class with its own subclass).
    const String& oneRole = association->getOneRole();
    // When the roles differ, the link's own role decides. When both roles are equal, the classes
    // decide. For example, with Person at the one side and Employee at the other, an Employee a
    // and a Person b fail the second isA, so a is taken for the other side.
    const bool aAtOne = oneRole != association->getOtherRole()
                            ? aLink.aRole == oneRole
                            : aLink.a->getClass()->isA(association->getOneClass()) &&
                                  aLink.b->getClass()->isA(association->getOtherClass());
    Class* aClass = aAtOne ? association->getOneClass() : association->getOtherClass();
    Class* bClass = aAtOne ? association->getOtherClass() : association->getOneClass();
    const String& table = association->getName();
    // The link's roles are checked, not the association's, because they are what goes into the
    // column names below.
    for (const String* name :
         {&table, &aLink.aRole, &aLink.bRole, &aClass->getName(), &bClass->getName()}) {
        requireSqlIdentifier(*name, aCode, aContext);
    }
    // The columns take the association's class names, not the objects' classes, so they match the
    // columns sqlLinkTable created.
    const String first = aReserved.written(StoreNames::linkColumn(aLink.aRole, aClass->getName()));
    const String second =
        aReserved.written(StoreNames::linkColumn(aLink.bRole, bClass->getName()));
    const String written = aReserved.written(table);
    // The ids go into the text as unquoted numbers.
    const String aID(aLink.a->getObjectID());
    const String bID(aLink.b->getObjectID());
    const String where = " WHERE " + first + " = " + aID + " AND " + second + " = " + bID;
    // Find and any value not listed leave the switch and reach the SELECT below.
    switch (aText) {
        case SqlLinkRow::Insert:
            return "INSERT INTO " + written + "(" + first + ", " + second + ") VALUES(" + aID +
                   "," + bID + ")";
        case SqlLinkRow::Delete:
            return "DELETE FROM " + written + where;
        case SqlLinkRow::Find:
            break;
    }
    // Only whether a row comes back matters to a finder, so one column is enough.
    return "SELECT " + first + " FROM " + written + where;
}

}  // namespace Kov
