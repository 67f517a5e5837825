// SqlTableReplacement.h: how every SQL store gives a table a new layout
// during an upgrade without losing its rows.
//
// The engine has a driver create the table of every outdated class (and the
// link table of every many-to-many association at one) although it may
// exist already.  sqlReplaceTable does it the one way every store shares;
// the store plugs in its statements (SqlTableStore).  With a table of the
// name in the store:
//   1. the stored columns are read; a shared column whose values change
//      their type is checked first: one statement counts the rows whose
//      value the new type cannot keep (a fraction, a number out of range, a
//      text longer than the new length, a value of another family ...), and
//      any such row refuses the upgrade, naming the class, the field, an
//      object and its value, before anything is changed (SqlValueLoss.h);
//   2. the new table is made beside the old one as <t>_kovn and the rows
//      are copied into it (SqlTableCopy.h), values that survive converted;
//   3. a store that renames tables puts the old one aside as <t>_kovo
//      (with its indices, where index names are the schema's and not the
//      table's, each under StoreNames::asideIndex), renames the new one
//      <t>, makes its indices and only then drops <t>_kovo; a store that
//      cannot rename tables (Access) drops the old table, makes it anew,
//      copies the rows back from <t>_kovn, makes the indices and drops
//      <t>_kovn.
// So the old table keeps its rows and indices until the new one is
// complete.  A store whose schema changes are undone by a rollback (SQL
// Server, Access) does all of it inside the upgrade's transaction, which
// the engine rolls back on failure.  A store that commits each schema
// change (Oracle) undoes a failed replacement at once (the new table
// dropped, the old one and its indices back under their names).
//
// The store records what an interrupted upgrade leaves, in its version
// table, and every later upgrade settles that from the records alone:
//   R1. Before the upgrade's first change (after its checks) the upgrade
//       is recorded as under way (DBDriver::UpgradeKind), so that an older
//       program is refused while anything of it stands.
//   R2. Before the step that leaves the rows of <t> in its copy alone (the
//       old table put aside as <t>_kovo where the store renames tables;
//       <t> dropped to be made anew from <t>_kovn where it does not), the
//       store records that the rows of <t> are aside (sqlRowsAsideKind);
//       the record goes once the copy is dropped.
//   R3. Each record is written inside the upgrade's transaction before the
//       change it covers, so it stands whenever the change does: undone
//       with it by a rollback, committed with it where the store commits
//       schema changes (Oracle commits it at once).
// Before a replacement, it settles what an interrupted one left:
//   - a record that the rows are aside, with the copy there: the copy holds
//     them.  <t>_kovo is put back as <t> (whatever stands in its place and
//     a <t>_kovn go); a <t>_kovn is taken as the stored table (a <t> made
//     anew beside it goes), its rows copied into the new <t>;
//   - such a record without the copy: the step had ended but for the
//     record, which goes; <t> is the table;
//   - no such record: <t> holds the rows, and a <t>_kovn or <t>_kovo beside
//     it is a copy that never got in: it goes.  A copy without <t> beside
//     it, or a record naming rows that neither holds, is refused (nothing
//     is dropped or made): no upgrade of this library leaves that.
// No rule reads the rows' number.  A probe that cannot tell whether a
// table is there fails its step (SqlTableStore::exists).
// Without a table of the name the new one is simply made with its indices.
//
// Failures: a refusal of the type check, and any failure of a step, are
// thrown as SqlTableStore::refuse throws them, the text naming what is
// upgraded (SqlTableLayout::refusalHead), the step and the store's own
// failure: "the class Desk can not be upgraded to version 2: copying the
// rows of Desk into Desk_kovn failed: Ora[1653]: ...".  Where the store
// undid the replacement itself, the text says so, or, when putting the old
// table back failed too, says that failure and that the next replacement
// settles what is left.
//
// Thread-safety: runs inside one driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_REPLACEMENT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_TABLE_REPLACEMENT_H

#include <drivers/sqlsupport/SqlReservedWords.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/String.h>

#include <vector>

namespace Kov {

class Association;
class Class;
class Model;

// A table in the layout it is to have.
struct SqlTableLayout {
    String table;
    // "CREATE TABLE <table>(...)".
    String createTable;
    std::vector<SqlNewColumn> columns;
    // The texts that make its indices, each naming the table.
    std::vector<String> indices;
    // What a refused or failed upgrade names first: "the class Car can not
    // be upgraded to version 2".
    String refusalHead;
    // Whether the stored values were checked already (sqlCheckValues).
    bool valuesChecked = false;
    // The model being upgraded, whose upgrade and steps the store records.
    Model* model = nullptr;
};

// What a store plugs into the replacement: how it runs statements, reads
// its catalogue, renames, and writes the checks of its values.
class SqlTableStore {
public:
    virtual ~SqlTableStore();

    // Runs a statement (traced as the store traces); failures are thrown.
    virtual void run(const String& aText) = 0;
    // The store's reserved words: every name its statements write goes
    // through written() (a reserved word quoted, SqlReservedWords.h).
    virtual const SqlReservedWords& reservedWords() const = 0;
    String written(const String& aName) const;
    // Whether a table of that name is there: false only when the store
    // answers that there is none (its own code for a missing table); any
    // other failure is thrown, and fails the step that asked.
    virtual bool exists(const String& aTable) = 0;
    // The columns of a stored table, as the catalogue describes them.
    virtual std::vector<SqlStoredColumn> storedColumns(const String& aTable) = 0;
    // The number of rows of aTable for which aCondition holds.
    virtual long long countRows(const String& aTable, const String& aCondition) = 0;
    // The object id and the value of aColumn, as a message shows it, of the
    // first row of aTable for which aCondition holds; false without one.
    virtual bool exampleRow(const String& aTable, const String& aCondition,
                            const SqlStoredColumn& aColumn, unsigned long& anID,
                            String& aValue) = 0;
    // Throws the store's failure for a refused or failed upgrade, with the
    // store's prefix before aMessage.
    [[noreturn]] virtual void refuse(const String& aMessage) = 0;
    // Called while a failure of run(), exists() or a read is being handled
    // (inside its catch block): its text as the store reports failures of
    // its statements, on one line.
    virtual String failureText() const = 0;
    // Runs before a replacement's first change, after its checks: records
    // aModel's upgrade as under way (R1), once per upgrade.  aStep receives
    // the name of that step (sqlMarkStep), for the text of its failure,
    // before the work starts; failures are thrown as run() throws them.
    virtual void beforeChange(Model* aModel, String& aStep) = 0;
    // Whether the store records the rows of aTable as aside (R2); failures
    // are thrown.
    virtual bool rowsAside(const String& aTable) = 0;
    // Records the rows of aTable as aside in aModel's upgrade, or forgets
    // that (R2, R3); failures are thrown.
    virtual void setRowsAside(Model* aModel, const String& aTable, bool anAside) = 0;

    // The statement that renames a table; empty for a store that cannot.
    virtual String renameTable(const String& aFrom, const String& aTo) const = 0;
    // Whether the store undoes schema changes with the transaction's
    // rollback.
    virtual bool rollsBackSchemaChanges() const = 0;
    // For a store whose index names are the schema's (two tables cannot
    // have an index of one name): the names of a table's indices that can
    // be renamed, and the statement that renames one.  None by default.
    virtual std::vector<String> indicesOf(const String& aTable);
    virtual String renameIndex(const String& aFrom, const String& aTo) const;

    // The conditions with which the type check finds values that a new type
    // cannot keep (aColumn names the column, as the statements write it).  A
    // number with a fraction
    // ("c <> ROUND(c, 0)" by default):
    virtual String hasFraction(const String& aColumn) const;
    // A number (of the stored type aFrom) that a float does not keep
    // exactly:
    virtual String changesAsSingle(const String& aColumn, const SqlValueType& aFrom) const = 0;
    // A text (of the stored type aFrom) of more than aLength characters:
    virtual String longerThan(const String& aColumn, int aLength,
                              const SqlValueType& aFrom) const = 0;
};

// Makes aLayout's table, or gives the existing one aLayout (see above).
void sqlReplaceTable(SqlTableStore& aStore, const SqlTableLayout& aLayout);

// The version kind of the record that the rows of a table are aside (R2),
// with the table's name.
extern const char* const sqlRowsAsideKind;

// The name of the step that records aModel's upgrade as under way: "recording
// that the model Archive is being upgraded to version 2".
String sqlMarkStep(Model* aModel);

// What a refused or failed upgrade names first: "the class Car can not be
// upgraded to version 2", "the view Vehicle_C of the class Vehicle can not
// be made", "the association Parking can not be upgraded".
String sqlClassHead(Class* aClass);
String sqlViewHead(Class* aClass);
String sqlAssociationHead(Association* anAssociation);

// Runs aWork, a step of an upgrade outside a replacement that runs
// statements of aStore; whatever it throws is thrown again through
// aStore.refuse as "<aHead>: <aStep> failed: <the failure>".
template <class Work>
void sqlUpgradeStep(SqlTableStore& aStore, const String& aHead, const String& aStep,
                    Work&& aWork) {
    try {
        aWork();
    } catch (...) {
        aStore.refuse(aHead + ": " + aStep + " failed: " + aStore.failureText());
    }
}

// Step 1 alone, for a store that checks the values of every table of an
// upgrade before it changes the first one: refuses through aStore when a
// stored value does not survive aLayout.  Answers whether it checked (the
// table exists).
bool sqlCheckValues(SqlTableStore& aStore, const SqlTableLayout& aLayout);

}  // namespace Kov

#endif
