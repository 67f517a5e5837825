// MsqlProcedureTexts.cpp: the six stored procedures of a class.
//
//   C_insert(every field)            inserts the row
//   C_update(every field)            sets every column but the one-link
//                                    columns (which only link operations
//                                    set) of the row whose stored version
//                                    is @KovVersion - 1; the caller reads
//                                    the row count
//   C_delete(@KovObjectID, @KovVersion)
//                                    one row, one column: 1 deleted, 0 no
//                                    row with that id and version - 1, 3
//                                    still pointed to by a restricting link
//   C_refresh(@KovObjectID)          the row, KovObjectID first, or none
//   C_lock(@KovObjectID, @KovVersion) the id under an update lock when the
//                                    stored version equals @KovVersion
//   C_check(@KovObjectID)            the id under an update lock when the
//                                    row exists
// The delete procedure counts, for every many-link member whose partner
// end is one and whose association restricts removals, the partner rows
// that still point to the object.
#include <drivers/sqlserver/MsqlCreateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRestrictingLink.h>

#include <db/Model.h>
#include <db/StoreNames.h>

namespace Kov {

void MsqlCreateHandler::onManyAssociated(const String& anAssociation, const String& aRole,
                                         ManyAssociatedInstances*) {
    const auto link = sqlRestrictingLink(myClass->getModel(), anAssociation, aRole);
    if (!link) return;
    checked(anAssociation);
    checked(link->partnerRole);
    for (Class* partner : link->partnerTables) {
        myDeleteProcedure += "SELECT @dummy = @dummy + count(KovObjectID) FROM " +
                             checked(partner->getName()) + "\nWHERE " + written(link->column) +
                             " = @KovObjectID\n";
    }
}

void MsqlCreateHandler::buildProcedures() {
    const String c = written(myClassName);
    const auto procedure = [&](StoreNames::Procedure aProcedure) {
        return "CREATE PROCEDURE " + written(StoreNames::procedure(myClassName, aProcedure));
    };
    myInsertProcedure = procedure(StoreNames::Insert) + "(" + myParameterDeclarations +
                        ")\n AS INSERT INTO " + c + "(" + myProcedureColumns + ")\n VALUES(" +
                        myInsertValues + ")";
    myUpdateProcedure = procedure(StoreNames::Update) + "(" + myParameterDeclarations +
                        ")\n AS UPDATE " + c + "\nSET " + myUpdateAssignments +
                        "\nWHERE KovObjectID = @KovObjectID\nAND KovVersion = @KovVersion - 1";
    myDeleteProcedure += "IF @dummy = 0\nBEGIN\n  DELETE FROM " + c +
                         "\n  WHERE KovObjectID = @KovObjectID\n"
                         "  AND KovVersion = @KovVersion - 1\n"
                         "  IF @@rowcount = 0\n    SELECT @dummy = 0\n  ELSE\n"
                         "    SELECT @dummy = 1\nEND\nELSE\n  SELECT @dummy = 3\nSELECT @dummy";
    myRefreshProcedure = procedure(StoreNames::Refresh) +
                         "(@KovObjectID NUMERIC(10))\nAS\nSELECT " + myProcedureColumns +
                         " FROM " + c + " WHERE KovObjectID = @KovObjectID";
    myLockProcedure = procedure(StoreNames::Lock) +
                      "(@KovObjectID NUMERIC(10),@KovVersion NUMERIC(10))\nAS\n"
                      "SELECT KovObjectID\nFROM " +
                      c + " (UPDLOCK) \nWHERE KovObjectID = @KovObjectID\nAND KovVersion = @KovVersion";
    myCheckProcedure = procedure(StoreNames::Check) + "(@KovObjectID NUMERIC(10))\nAS\n"
                       "SELECT KovObjectID\nFROM " +
                       c + " (UPDLOCK) \nWHERE KovObjectID = @KovObjectID";
}

}  // namespace Kov
