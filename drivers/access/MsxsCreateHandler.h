// MsxsCreateHandler.h: the storage texts of one class, from the fields its
// instances report.
//
// Run over a fresh instance's handle(), then buildStatements():
//   getCreateTable      "CREATE TABLE C(<column> <type>,...)", one column
//                       per attribute and per one-link member, in report
//                       order (KovObjectID and KovVersion first):
//                         whole numbers and one-links  INTEGER NOT NULL
//                         String of at most 1..255     VARCHAR(N) NULL
//                         String unbounded or longer   LONGTEXT NULL
//                         bool BIT NOT NULL, float SINGLE NOT NULL,
//                         double DOUBLE NOT NULL, Timestamp TIMESTAMP
//                         NOT NULL, Blob LONGBINARY NULL
//                       (a one-link's column is role + "_" + association;
//                       a many-link member has none);
//   getDropTable        "DROP TABLE C";
//   getPrimaryKeyIndex  "CREATE UNIQUE INDEX C_pk ON C(kovobjectid)";
//   getIndexStatements  one "CREATE INDEX C_<association> ON C (<column>)"
//                       per one-link member (the second end of an
//                       association held twice, a one-to-one association
//                       of the class with itself, is "C_<association>_<role>",
//                       so that the two indices have different names);
//   getCreateView       for a class with subclasses, "CREATE VIEW C_C AS "
//                       + one "SELECT <C's columns> FROM K" per concrete
//                       class K below C (C itself first when concrete),
//                       joined by " UNION ALL " (object ids are unique
//                       across the tables, so nothing is to be merged, and
//                       the database need not compare long texts and
//                       binary values, which Access refuses in a UNION);
//   getDropView         "DROP TABLE C_C";
//   getColumns          the new layout's columns with the value a row
//                       copied from an older layout gets for a column it
//                       did not have (0, '' for texts, NULL for blobs, the
//                       time of the upgrade for timestamps).
// Every name is checked to be a plain SQL identifier before it goes into a
// text (the error "CRECLS" names it).
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_CREATE_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_CREATE_HANDLER_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Handler.h>
#include <db/String.h>

#include <set>
#include <string>
#include <vector>

namespace Kov {

class Class;

class MsxsCreateHandler : public Handler {
public:
    explicit MsxsCreateHandler(Class* aClass);
    ~MsxsCreateHandler() override;

    // Closes the table text and writes the view text; once, after the
    // instance's handle() has run.
    void buildStatements();

    const String& getCreateTable() const { return myCreateTable; }
    const String& getDropTable() const { return myDropTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const std::vector<String>& getIndexStatements() const { return myIndexStatements; }
    const String& getCreateView() const { return myCreateView; }
    const String& getDropView() const { return myDropView; }
    const std::vector<SqlNewColumn>& getColumns() const { return myNewColumns; }

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

private:
    // Appends "<name><definition>" to the table text and the name to the
    // column list.
    void addColumn(const String& aName, const char* aDefinition, const String& anEmptyValue);

    Class* myClass;
    String myCreateTable;
    String myDropTable;
    String myPrimaryKeyIndex;
    String myClassName;
    bool myHasSubclasses;
    String myCreateView;
    String myDropView;
    std::vector<String> myIndexStatements;
    std::set<std::string> myIndexedAssociations;
    String myColumns;
    std::vector<SqlNewColumn> myNewColumns;
};

}  // namespace Kov

#endif
