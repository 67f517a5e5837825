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
//   getNewColumns       the new layout's columns with the value a row
//                       copied from an older layout gets for a column it
//                       did not have (0, '' for texts, NULL for blobs, the
//                       time of the upgrade for timestamps).
// Every name is checked to be a plain SQL identifier before it goes into a
// text (the error "CRECLS" names it).
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_CREATE_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_CREATE_HANDLER_H

#include <drivers/sqlsupport/SqlCreateHandler.h>

namespace Kov {

// The texts themselves are SqlCreateHandler's; this adds Access's column
// types and its way of dropping the view.
class MsxsCreateHandler : public SqlCreateHandler<MsxsCreateHandler> {
public:
    explicit MsxsCreateHandler(Class* aClass);
    ~MsxsCreateHandler() override;
};

}  // namespace Kov

#endif
