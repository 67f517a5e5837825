// ScriptedSqlServer.h: a SQL Server database in miniature behind the
// scripted ODBC driver (an OdbcState), as far as the driver's bootstrap,
// its upgrades and its upgrade lock reach into it.
//
// It keeps the tables (their columns as INFORMATION_SCHEMA.COLUMNS shows
// them, their indices and how many rows they hold), the views, the
// procedures, the rows of kovmodel and the sessions' application locks,
// and follows the texts of every connection:
//   - "select distinct 1 from X" (42S02 for what is not there), the
//     catalogue's columns of a table, the reads of kovmodel; the checks of
//     stored values find none that a new type cannot keep;
//   - CREATE TABLE, INDEX, VIEW and PROCEDURE, sp_rename, DROP TABLE, the
//     drops of a view or a procedure that is there, INSERT, UPDATE and
//     DELETE of kovmodel rows and the copy of a table's rows into another
//     (which adds its number of rows), each refused as SQL Server refuses
//     it (42S01 for a name in use, 42S02 for what is not there);
//   - sp_getapplock with a session owner (0 taken; -1 held by another
//     session: the wait runs out at once, since the other program stands
//     still while this one runs) and sp_releaseapplock; a session's
//     application locks go when its session ends;
//   - the object-id procedure's call.
// Schema changes and rows alike belong to the connection's transaction,
// as on SQL Server: what a connection changed is its own until it commits,
// and is undone by its rollback or the end of its session.  Other
// connections read what is committed (a database that reads committed
// rows by their versions); a change of something another connection
// changed and has not committed would wait for it: here the wait runs out
// at once (HYT00, "Lock request time out period exceeded.").  Names are
// compared without regard to case, as SQL Server's default collation
// does; brackets around a name are dropped.
//
// Thread-safety: none; tests use it on one thread.
#ifndef KOV_TESTS_DRIVERS_SQLSERVER_SCRIPTED_SQL_SERVER_H
#define KOV_TESTS_DRIVERS_SQLSERVER_SCRIPTED_SQL_SERVER_H

#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace msqltest {

class ScriptedSqlServer : public scripted::OdbcState {
public:
    struct Table {
        // Each a row of INFORMATION_SCHEMA.COLUMNS: name, type, length,
        // precision, scale.
        std::vector<scripted::Row> columns;
        std::set<std::string> indices;
        long rows = 0;
    };
    using Key = std::pair<std::string, std::string>;
    // What the database holds; names in lower case.
    struct Content {
        std::map<std::string, Table> tables;
        std::set<std::string> views;
        std::set<std::string> procedures;
        std::map<Key, int> versions;
    };

    bool run(int aConnection, const std::string& aText, scripted::Answer& anAnswer) override;
    void commit(int aConnection) override;
    void rollback(int aConnection) override;
    void endSession(int aConnection) override;

    // The committed content, as a text to compare and to show.
    std::string describe() const;

    Content committed;
    // The resource of each application lock and the connection that holds
    // it.
    std::map<std::string, int> appLocks;
    long nextID = 1;

private:
    // A connection's uncommitted content, and the objects it changed
    // ("table:car", "version:Fleet|MODEL", ...), which are its own.
    struct Work {
        Content content;
        std::set<std::string> objects;
    };

    // What aConnection sees of an object: its own change, or what is
    // committed.
    const Content& seen(int aConnection, const std::string& anObject) const;
    // Makes anObject aConnection's to change (copying what is committed);
    // refused while another connection changed it.
    Content& hold(int aConnection, const std::string& anObject);
    void copyObject(const Content& aFrom, Content& aTo, const std::string& anObject) const;

    void createTable(int aConnection, const std::string& aText);
    void createIndex(int aConnection, const std::string& aText);
    void rename(int aConnection, const std::string& aText);
    void changeVersions(int aConnection, const std::string& aText, scripted::Answer& anAnswer);

    std::map<int, Work> myWork;
};

}  // namespace msqltest

#endif
