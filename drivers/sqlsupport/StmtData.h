// StmtData.h: the state that the copies of one SQLStatement share.
//
// Indicator cells: one heap cell per bound marker, the n-th marker bound to
// the n-th cell.  The driver keeps their addresses, so a cell never moves
// and lives as long as this state; binding a new text re-uses the cells.
//
// Thread-safety: none; the reference count is a plain counter.
#ifndef KOV_DRIVERS_SQLSUPPORT_STMT_DATA_H
#define KOV_DRIVERS_SQLSUPPORT_STMT_DATA_H

#include <drivers/sqlsupport/SQLValue.h>

#include <db/String.h>

#include <sql.h>

#include <memory>
#include <vector>

class SQLEnvironment;

struct StmtData {
    StmtData(SQLEnvironment* anEnvironment, SQLHDBC aConnection)
        : environment(anEnvironment), connection(aConnection) {}

    // The environment and the connection handle the statement was made on;
    // none for an empty statement.  Not owned.
    SQLEnvironment* environment;
    SQLHDBC connection;
    // Null for an empty statement and after close(true).
    SQLHSTMT handle = SQL_NULL_HSTMT;
    int references = 1;
    // Shared by parameters (values set) and result columns (columns read).
    int position = 0;
    bool isNull = false;
    int parameterCount = 0;
    // A direct text with markers waits here until its values are queued.
    Kov::String pendingText;
    bool executionPending = false;
    // One per set() since the values were last sent, in marker order.
    std::vector<std::unique_ptr<SQLValueBase>> values;
    std::vector<std::unique_ptr<SQLLEN>> indicators;
};

#endif
