// SqlLinkTable.cpp: the link table texts.
#include <drivers/sqlsupport/SqlLinkTable.h>

namespace Kov {

SqlLinkTable sqlLinkTable(const String& aTable, const String& aOneRole, const String& aOneColumn,
                          const String& anOtherRole, const String& anOtherColumn,
                          const char* anIdType) {
    const String id = String(" ") + anIdType + " NOT NULL";
    SqlLinkTable texts;
    texts.dropTable = "DROP TABLE " + aTable;
    texts.createTable =
        "CREATE TABLE " + aTable + "(" + aOneColumn + id + ", " + anOtherColumn + id + ")";
    texts.primaryKeyIndex = "CREATE UNIQUE INDEX " + aTable + "_pk ON " + aTable + " (" +
                            aOneColumn + "," + anOtherColumn + ")";
    texts.oneIndex =
        "CREATE INDEX " + aTable + "_" + aOneRole + " ON " + aTable + " (" + aOneColumn + ")";
    texts.otherIndex = "CREATE INDEX " + aTable + "_" + anOtherRole + " ON " + aTable + " (" +
                       anOtherColumn + ")";
    return texts;
}

}  // namespace Kov
