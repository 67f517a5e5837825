// SQLConnection.h: one ODBC connection, with its transaction.
//
// A connection is made disconnected, connects with connect(), and is
// disconnected by disconnect(), by a second connect() or by its
// destructor.  Leaving a connection that is not in autocommit mode commits
// its open transaction; to discard changes call rollback() first.
//
// connect() builds the connection text with the environment's dialect (see
// SQLDialect::connectionText; values that could break out of their
// attribute are quoted) and refuses a text longer than 2047 characters
// before any ODBC call ("CONNTEXT").  A connection that fails to connect
// holds no handle afterwards and can be connected again.
//
// Statements made here hold a pointer to the connection and must be
// released before it is disconnected or destroyed.  Every failing ODBC call
// is reported as SQLCheck describes and ends the operation.  commit() and
// rollback() on a connection without a handle report an invalid handle
// instead of ending the transactions of every connection of the
// environment.  The destructor reports failures to the handler and drops
// them; when it cannot commit, it rolls back and closes the connection
// anyway.
//
// Thread-safety: none; used by the thread that uses the driver's model.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_CONNECTION_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_CONNECTION_H

#include <drivers/sqlsupport/OdbcHandles.h>
#include <drivers/sqlsupport/SQLStatement.h>

#include <sql.h>

class SQLEnvironment;

class SQLConnection {
public:
    // Not connected, autocommit off.  The environment is not owned.
    explicit SQLConnection(SQLEnvironment* anEnvironment);
    SQLConnection(const SQLConnection&) = delete;
    SQLConnection& operator=(const SQLConnection&) = delete;
    ~SQLConnection();

    // Opens the connection (disconnecting first when connected) and sets
    // autocommit.  aServer may be null (see SQLDialect::connectionText).
    void connect(const char* aServer, const char* aDatabase, const char* aUser,
                 const char* aPassword, bool anAutoCommit);
    // Commits unless autocommit is on, then closes the connection.  A
    // failing commit leaves it connected.  Does nothing when not connected.
    void disconnect();

    void setAutoCommit(bool anAutoCommit);
    bool getAutoCommit() const { return myAutoCommit; }

    // End the current transaction of this connection (SQLTransact).
    void commit();
    void rollback();

    bool isConnected() const { return myConnected; }
    SQLHDBC getHandle() const { return myHandle; }
    SQLEnvironment* getEnvironment() const { return myEnvironment; }
    // What a failed call on the connection is checked with.
    OdbcHandles odbcHandles() const;

    // A new statement with its own ODBC statement handle.
    SQLStatement createStatement();
    // createStatement, then SQLStatement::execute(aSql): the caller then
    // supplies the marker values with set and sendParameters, or reads rows.
    SQLStatement execute(const char* aSql);
    // createStatement, then SQLStatement::prepare(aSql): the caller then
    // runs it as often as it likes with set and execute().
    SQLStatement prepare(const char* aSql);

private:
    void endTransaction(SQLUSMALLINT aType);
    // Closes and frees the handle without reporting anything: the way out
    // when the checked way has failed.
    void abandonHandle();

    SQLEnvironment* myEnvironment;
    SQLHDBC myHandle;
    bool myConnected;
    bool myAutoCommit;
};

#endif
