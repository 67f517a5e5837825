// ScriptedSchema.h: an Oracle schema in miniature behind ScriptedBackends,
// as far as the driver's upgrades reach into it.
//
// It keeps the tables (their columns, as the catalogue describes them,
// their indices and how many rows they hold), the views, the sequence, the
// rows of kovmodel and the user locks of DBMS_LOCK, and answers and follows
// the texts the drivers run on their sessions (every session of every
// backend that shares it, each numbered apart: ScriptedBackend's
// firstSession):
//   - "select 1 from X", the catalogue's queries (user_sequences,
//     user_tab_columns, user_indexes, user_objects) and the reads of
//     kovmodel, which see what is committed and what the session itself
//     changed;
//   - CREATE, ALTER ... RENAME TO and DROP of tables, indices, views and the
//     sequence, each refused as Oracle refuses it (ORA-00942 for what is not
//     there, ORA-00955 for a name in use, ORA-01418 for an index that is
//     not there, ORA-00054 for a table another session has written and not
//     committed), and committing the session's work before and after it,
//     as Oracle's DDL does;
//   - INSERT, UPDATE and DELETE of kovmodel rows, and the copy of a table's
//     rows into another (INSERT INTO X(...) SELECT ... FROM Y, which adds
//     Y's number of rows to X), kept apart for the session until it
//     commits (a rollback, or the end of the session, drops them); a row of
//     kovmodel that another session changed and has not committed holds a
//     change of it up, which Oracle would wait for: here the wait runs out
//     at once (ORA-30006), since the other session stands still while this
//     one runs; a second row of one name and kind is refused with
//     ORA-00001;
//   - DBMS_LOCK.ALLOCATE_UNIQUE (which commits), REQUEST (0 taken, 1 held
//     by another session: the wait runs out at once, as above; 4 held by
//     this one) and RELEASE (0, or 4 when not held): a lock requested
//     with release_on_commit TRUE goes at the session's next commit or
//     rollback, any other at RELEASE or at the end of the session.
// Packages are kept by name, their code is not, nor are the values of class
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
        long rows = 0;
    };
    using Key = std::pair<std::string, std::string>;
    using Versions = std::map<Key, int>;
    struct UserLock {
        int session;
        bool releaseOnCommit;
    };

    bool run(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) override;
    void commit(int aSession) override;
    void rollback(int aSession) override;
    void endSession(int aSession) override;

    // What stays: the tables with their column names and types, their
    // indices and numbers of rows, the views, the packages and the
    // committed versions.
    bool sameAs(const ScriptedSchema& anOther) const;
    // The same, as a text for failure messages.
    std::string describe() const;

    std::map<std::string, Table> tables;
    std::set<std::string> views;
    // Name and "PACKAGE" or "PACKAGE BODY".
    std::set<std::pair<std::string, std::string>> packages;
    bool sequence = false;
    Versions versions;
    // By the name ALLOCATE_UNIQUE was given.
    std::map<std::string, UserLock> userLocks;

private:
    bool query(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) const;
    void change(int aSession, const std::string& aText);
    void changeVersions(int aSession, const std::string& aText);
    void copyRows(int aSession, const std::string& aText);
    bool userLock(int aSession, const std::string& aText, ScriptedAnswer& anAnswer);
    // The version of aKey as aSession reads it; none for no row.
    std::optional<int> read(int aSession, const Key& aKey) const;
    // The rows of aTable as aSession counts them.
    long rowsOf(int aSession, const std::string& aTable) const;
    // Throws ORA-30006 when another session holds aKey's row.
    void holdRow(int aSession, const Key& aKey) const;
    // Throws ORA-00054 when another session wrote aTable's rows.
    void holdTable(int aSession, const std::string& aTable) const;
    void releaseLocks(int aSession, bool anAll);

    // Each session's uncommitted kovmodel rows (a deleted one as none) and
    // the rows it copied into tables.
    std::map<int, std::map<Key, std::optional<int>>> myChanged;
    std::map<int, std::map<std::string, long>> myCopied;
};

}  // namespace oratest

#endif
