// SqlDriverTables.h: the part of a table replacement (SqlTableReplacement.h)
// that the ODBC drivers share: statements run on the driver's main
// connection, counts and example rows read through ODBC.
//
// The records of an upgrade (SqlTableReplacement.h) are rows of kovmodel,
// written inside the upgrade's transaction.
//
// What the database behind a driver does its own way (reading the
// catalogue, renaming a table, the tests of the type check) is a
// SqlTableDialect that the driver hands over; SQL Server and Access give
// theirs (MsqlTableReplacement.cpp, MsxsTableReplacement.cpp).  Both undo
// schema changes with the transaction's rollback, so a replacement, like
// the whole upgrade, is undone by the engine's rollback.
//
// Thread-safety: lives inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_TABLES_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_DRIVER_TABLES_H

#include <drivers/sqlsupport/SqlTableReplacement.h>

namespace Kov {

class SqlDriver;

// What a database does its own way in a replacement.
struct SqlTableDialect {
    // What a refused upgrade is raised with: its text begins with
    // prefix ("MSACCESS DRIVER: "); code and context.
    const char* prefix;
    const char* code;
    const char* context;
    // The columns of a stored table, as the catalogue describes them,
    // read through aDriver; failures are thrown.
    std::vector<SqlStoredColumn> (*storedColumns)(SqlDriver& aDriver, const String& aTable);
    // The statement that renames a table; null for a database that renames
    // none.
    String (*renameTable)(const String& aFrom, const String& aTo);
    // The conditions of the type check (SqlTableStore).
    String (*changesAsSingle)(const String& aColumn);
    String (*longerThan)(const String& aColumn, int aLength);
};

class SqlDriverTables final : public SqlTableStore {
public:
    SqlDriverTables(SqlDriver& aDriver, const SqlTableDialect& aDialect);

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

    // The dialect's.
    std::vector<SqlStoredColumn> storedColumns(const String& aTable) override;
    String renameTable(const String& aFrom, const String& aTo) const override;
    String changesAsSingle(const String& aColumn, const SqlValueType& aFrom) const override;
    String longerThan(const String& aColumn, int aLength,
                      const SqlValueType& aFrom) const override;
    // True: the schema changes belong to the upgrade's transaction.
    bool rollsBackSchemaChanges() const override;

private:
    SqlDriver& myDriver;
    const SqlTableDialect& myDialect;
};

}  // namespace Kov

#endif
