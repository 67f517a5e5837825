// ScriptedSchema.h: an Oracle schema in miniature behind a ScriptedBackend,
// as far as the driver's upgrades reach into it.
//
// It keeps the tables (their columns, as the catalogue describes them, and
// their indices), the views, the sequence and the rows of kovmodel, and
// answers and follows the texts the driver runs on its main session:
//   - "select 1 from X", the catalogue's queries (user_sequences,
//     user_tab_columns, user_indexes, user_objects) and the reads of
//     kovmodel;
//   - CREATE, ALTER ... RENAME TO and DROP of tables, indices, views and the
//     sequence, each refused as Oracle refuses it (ORA-00942 for what is not
//     there, ORA-00955 for a name in use, ORA-01418 for an index that is
//     not there), and committing the session's work before and after it,
//     as Oracle's DDL does;
//   - INSERT, UPDATE and DELETE of kovmodel rows, kept until the session
//     commits (a rollback drops them; a second row of one name and kind is
//     refused with ORA-00001).
// Packages are kept by name, their code is not, nor are the rows of class
// tables: every other text gets the backend's default answer.  Names are
// kept in upper case, as the dictionary shows them; a quoted name (which
// the driver writes in capitals) without its quotes.
//
// Thread-safety: none; tests use it on one thread.
#ifndef KOV_TESTS_DRIVERS_ORACLE_SCRIPTED_SCHEMA_H
#define KOV_TESTS_DRIVERS_ORACLE_SCRIPTED_SCHEMA_H

#include "ScriptedBackend.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace oratest {

class ScriptedSchema : public ScriptedState {
public:
    struct Table {
        // Each a row of user_tab_columns: name, type, precision, scale,
        // character length.
        std::vector<StreamRow> columns;
        std::set<std::string> indices;
    };
    using Versions = std::map<std::pair<std::string, std::string>, int>;

    bool run(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) override;
    void commit(int aSession) override;
    void rollback(int aSession) override;

    // What stays: the tables with their column names and types and their
    // indices, the views, the packages and the committed versions.
    bool sameAs(const ScriptedSchema& anOther) const;
    // The same, as a text for failure messages.
    std::string describe() const;

    std::map<std::string, Table> tables;
    std::set<std::string> views;
    // Name and "PACKAGE" or "PACKAGE BODY".
    std::set<std::pair<std::string, std::string>> packages;
    bool sequence = false;
    Versions versions;

private:
    bool query(const std::string& aText, ScriptedAnswer& anAnswer) const;
    void change(const std::string& aText);
    void changeVersions(const std::string& aText);
    Versions& working();
    const Versions& current() const;

    // The main session's uncommitted kovmodel rows.
    std::optional<Versions> myWorking;
};

}  // namespace oratest

#endif
