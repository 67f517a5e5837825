// SqlLinkTable.cpp: the link table texts.
#include <drivers/sqlsupport/SqlLinkTable.h>

#include <drivers/sqlsupport/SqlAttributeTypes.h>
#include <drivers/sqlsupport/SqlLinkRefusals.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Instance.h>

namespace Kov {

bool sqlHasLinkTable(Association* anAssociation) {
    return anAssociation->getPluralityFor(anAssociation->getOneRole()) == Association::Many &&
           anAssociation->getPluralityFor(anAssociation->getOtherRole()) == Association::Many;
}

std::vector<SqlLinkEnds::Named> SqlLinkEnds::names() const {
    return {{table, "association"},
            {oneRole, "role"},
            {otherRole, "role"},
            {oneClass, "class"},
            {otherClass, "class"}};
}

std::vector<String> SqlLinkEnds::writtenNames() const {
    return {table, oneColumn, otherColumn, table + "_pk", table + "_" + oneRole,
            table + "_" + otherRole};
}

SqlLinkEnds sqlLinkEnds(Association* anAssociation) {
    SqlLinkEnds ends;
    ends.table = anAssociation->getName();
    ends.oneRole = anAssociation->getOneRole();
    ends.otherRole = anAssociation->getOtherRole();
    ends.oneClass = anAssociation->getOneClass()->getName();
    ends.otherClass = anAssociation->getOtherClass()->getName();
    ends.oneColumn = ends.oneRole + "_" + ends.oneClass;
    ends.otherColumn = ends.otherRole + "_" + ends.otherClass;
    return ends;
}

SqlLinkTable sqlLinkTable(const SqlLinkEnds& someEnds, const char* anIdType) {
    const String& table = someEnds.table;
    const String& one = someEnds.oneColumn;
    const String& other = someEnds.otherColumn;
    const String id = String(" ") + anIdType + " NOT NULL";
    SqlLinkTable texts;
    texts.name = table;
    texts.dropTable = "DROP TABLE " + table;
    texts.createTable = "CREATE TABLE " + table + "(" + one + id + ", " + other + id + ")";
    texts.primaryKeyIndex =
        "CREATE UNIQUE INDEX " + table + "_pk ON " + table + " (" + one + "," + other + ")";
    texts.oneIndex =
        "CREATE INDEX " + table + "_" + someEnds.oneRole + " ON " + table + " (" + one + ")";
    texts.otherIndex =
        "CREATE INDEX " + table + "_" + someEnds.otherRole + " ON " + table + " (" + other + ")";
    texts.newColumns = {sqlIdColumn(one, ""), sqlIdColumn(other, "")};
    return texts;
}

SqlLinkTable sqlCheckedLinkTable(Association* anAssociation, const char* anIdType,
                                 const SqlReservedWords& aReserved, const char* aCode,
                                 const char* aContext) {
    const SqlLinkEnds ends = sqlLinkEnds(anAssociation);
    for (const SqlLinkEnds::Named& each : ends.names()) {
        requireSqlIdentifier(each.name, aCode, aContext);
    }
    for (const String& name : ends.writtenNames()) {
        requireUnreservedName(aReserved, name, aCode, aContext);
    }
    return sqlLinkTable(ends, anIdType);
}

String sqlLinkRowText(SqlLinkRow aText, const SqlLink& aLink, const char* aCode,
                      const char* aContext) {
    Association* association = aLink.association;
    const bool aAtOne = aLink.a->getClass()->isA(association->getOneClass()) &&
                        aLink.b->getClass()->isA(association->getOtherClass());
    Class* aClass = aAtOne ? association->getOneClass() : association->getOtherClass();
    Class* bClass = aAtOne ? association->getOtherClass() : association->getOneClass();
    const String& table = association->getName();
    for (const String* name :
         {&table, &aLink.aRole, &aLink.bRole, &aClass->getName(), &bClass->getName()}) {
        requireSqlIdentifier(*name, aCode, aContext);
    }
    const String first = aLink.aRole + "_" + aClass->getName();
    const String second = aLink.bRole + "_" + bClass->getName();
    const String aID(aLink.a->getObjectID());
    const String bID(aLink.b->getObjectID());
    const String where = " WHERE " + first + " = " + aID + " AND " + second + " = " + bID;
    switch (aText) {
        case SqlLinkRow::Insert:
            return "INSERT INTO " + table + "(" + first + ", " + second + ") VALUES(" + aID + "," +
                   bID + ")";
        case SqlLinkRow::Delete:
            return "DELETE FROM " + table + where;
        case SqlLinkRow::Find:
            break;
    }
    return "SELECT " + first + " FROM " + table + where;
}

}  // namespace Kov
