// SqlDriverTables.h: the part of a table replacement (SqlTableReplacement.h)
// that the ODBC drivers share: statements run on the driver's main
// connection, counts and example rows read through ODBC.
//
// The records of an upgrade (SqlTableReplacement.h) are rows of kovmodel,
// written inside the upgrade's transaction.
//
// A driver derives from it and adds what its database does its own way:
// reading the catalogue, renaming, the tests of the type check, and
// whether its schema changes roll back.
//
// Thread-safety: lives inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_TABLES_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_TABLES_H

#include <drivers/sqlsupport/SqlTableReplacement.h>

namespace Kov {

class SqlDriver;

class SqlDriverTables : public SqlTableStore {
public:
    // aPrefix begins the text of a refused upgrade ("MSACCESS DRIVER: ");
    // aCode is the error code it is raised with.
    SqlDriverTables(SqlDriver& aDriver, const char* aPrefix, const char* aCode,
                    const char* aContext);

    void run(const String& aText) override;
    const SqlReservedWords& reservedWords() const override;
    bool exists(const String& aTable) override;
    long long countRows(const String& aTable, const String& aCondition) override;
    bool exampleRow(const String& aTable, const String& aCondition,
                    const SqlStoredColumn& aColumn, unsigned long& anID,
                    String& aValue) override;
    [[noreturn]] void refuse(const String& aMessage) override;
    // A Kov::Exception's message (ODBCLib's diagnostics).
    String failureText() const override;
    // The records of the upgrade, in kovmodel inside the upgrade's
    // transaction (SqlDriver::markUpgrade; the rows aside as a row of the
    // table's name, of sqlRowsAsideKind, holding the model's new version).
    void beforeChange(Model* aModel, String& aStep) override;
    bool rowsAside(const String& aTable) override;
    void setRowsAside(Model* aModel, const String& aTable, bool anAside) override;

protected:
    SqlDriver& myDriver;

private:
    const char* myPrefix;
    const char* myCode;
    const char* myContext;
};

}  // namespace Kov

#endif
