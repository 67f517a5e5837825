// SQLStatement.h: an ODBC statement with typed parameter markers and typed
// column reads.
//
// A statement is a cheap handle to shared state: copies share the ODBC
// statement handle, the column position, the queued values and the marker
// bindings, and the last copy to go frees the handle.  Statements come from
// SQLConnection::createStatement or SQLConnection::execute and must be
// released before their connection is disconnected or destroyed.
//
// Parameter markers are written into the SQL text itself, each between two
// "?": "?unsigned?", "?int?", "?bool?", "?float?", "?double?",
// "?timestamp?", "?void?" (binary data) and "?char[N]?" for a text of at
// most N characters (no N, or 0: unbounded).  A "?" inside a quoted literal
// ('...', with '' for a quote) is part of the literal.  The statement sends
// the driver the text with a plain "?" for each marker and binds each
// marker as an input parameter whose value is sent at execution time; the
// binding of each word comes from the environment's SQLDialect.
//
// Calling orders:
//   direct:   execute(sql); one set per marker, in marker order;
//             sendParameters(); then fetch/get or getRowCount.
//             A text with markers runs when sendParameters sends its
//             values, so that the driver learns every length in time.
//   prepared: prepare(sql) once; per use one set per marker, then
//             execute(), which sends the values itself.
// set() beyond the statement's markers is refused, and so is running a
// text before every marker has a value ("PARAMS").  The pairing of marker
// word and set() type is the caller's duty.  An empty String is sent as
// NULL (SQL Server dialect); an empty Blob as zero bytes.
//
// Reads: fetch() moves to the next row; each get() reads the next column
// of the current row, with the C type of its own type; isNull() tells
// whether the column just read was NULL.  A NULL String or Blob reads as
// empty; for the other types a NULL leaves the caller's variable as it
// was.  Long texts are read in pieces of 5000 bytes, binary data in pieces
// of 10000 bytes.  A fetch that succeeds with information is reported as a
// warning and still moves to the row.
//
// Errors: "CHKSQL" (odd number of marker delimiters, context
// "checkParams"), "UNKNTYPE" (unknown marker word, context
// "SQLConnection::bindParameters"), "PARAMS" (see above) and every failing
// ODBC call as SQLCheck describes; each ends the operation.  Releasing the
// last copy reports a failing SQLFreeStmt to the handler and drops it.
//
// Thread-safety: none; a statement and its copies are used by one thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_STATEMENT_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_STATEMENT_H

#include <drivers/sqlsupport/OdbcHandles.h>

#include <db/Blob.h>
#include <db/String.h>
#include <db/Timestamp.h>

#include <sql.h>

#include <string>
#include <vector>

class OdbcApi;
class SQLConnection;
class SQLDialect;
class SQLEnvironment;
struct StmtData;

class SQLStatement {
public:
    // An empty statement: no connection, no handle.
    SQLStatement();
    // Shares the other statement's state.
    SQLStatement(const SQLStatement& anOther);
    SQLStatement& operator=(const SQLStatement& anOther);
    ~SQLStatement();

    // The text for the driver (each marker replaced by "?"); sets the
    // parameter count.  Raises "CHKSQL" for an odd number of delimiters.
    Kov::String checkParams(const char* aSql);
    // Binds every marker of the text as a data-at-execution input
    // parameter.  Raises "CHKSQL" or "UNKNTYPE".
    void bindParameters(const char* aSql);
    // The number of markers of the text last checked.
    int getParameterCount() const;

    // Direct execution of a text with markers (sent as it stands when the
    // dialect says so; see SQLDialect::sendsDirectTextAsItStands).
    void execute(const char* aSql);
    // Prepares a text with markers for repeated execute().
    void prepare(const char* aSql);
    // Executes the prepared text with the queued values.
    void execute();

    // Queue the value of the next marker.  Long values go through
    // set(int), unsigned long values through set(unsigned int).
    void set(int aValue);
    void set(const Kov::Timestamp& aValue);
    void set(bool aValue);
    void set(float aValue);
    void set(double aValue);
    void set(unsigned int aValue);
    void set(const Kov::String& aValue);
    // A text literal is a String, not a bool.
    void set(const char* aValue);
    void set(const Kov::Blob& aValue);

    // Sends the queued values (running a direct text that waits for them)
    // and empties the queue.
    void sendParameters();
    // The data-at-execution exchange: answers each request of the driver
    // with the value of the marker it names.
    void putData();

    // Moves to the next row; false when there is none.
    bool fetch();
    SQLStatement& get(int& aValue);
    SQLStatement& get(Kov::Timestamp& aValue);
    SQLStatement& get(bool& aValue);
    SQLStatement& get(float& aValue);
    SQLStatement& get(double& aValue);
    SQLStatement& get(unsigned int& aValue);
    SQLStatement& get(Kov::String& aValue);
    SQLStatement& get(Kov::Blob& aValue);
    // Whether the column read last was NULL.
    bool isNull() const;
    // The number of rows the last statement affected.
    long getRowCount();
    // The names of the result's columns, in their order (SQLNumResultCols
    // and SQLDescribeCol); none for a statement without a result.
    std::vector<Kov::String> getColumnNames();
    // A result column as the driver describes it: its name, its SQL type
    // and size (SQLDescribeCol), and the name of its type in the
    // database's words (SQLColAttributes, SQL_COLUMN_TYPE_NAME).
    struct ColumnDescription {
        Kov::String name;
        SQLSMALLINT type;
        SQLULEN size;
        Kov::String typeName;
    };
    std::vector<ColumnDescription> describeColumns();
    // aDrop false: closes the cursor so that the statement can run again;
    // true: frees the ODBC statement handle.  Nothing without a handle.
    void close(bool aDrop);

    // Lets go of the shared state and starts a new empty one.
    void reset();

    SQLHSTMT getHandle() const;
    // The dialect of the statement's environment (SQL Server's without one).
    const SQLDialect& dialect() const;
    // What a failed call on the statement is checked with; a statement
    // without a connection has null handles and the system's ODBC.
    OdbcHandles odbcHandles() const;

private:
    friend class SQLConnection;

    // An empty statement of the connection aConnection of anEnvironment;
    // the connection gives it its handle (adoptHandle).
    SQLStatement(SQLEnvironment* anEnvironment, SQLHDBC aConnection);
    void adoptHandle(SQLHSTMT aHandle);
    void release();
    OdbcApi& api() const;

    void forgetQueuedValues();
    // Moves to the next marker for a new value, refusing one past the last.
    void advanceToNextMarker();
    // Raises "PARAMS" unless every marker has a value.
    void requireEveryValue(const char* aContext) const;
    // The text of a direct execution that waits for its values.
    void executePendingText();
    // SQLExecDirect of a text without looking for markers.
    void executeAsItStands(const char* aSql);
    // SQLGetData of the next column; sets the null flag; returns the
    // length or indicator.
    SQLLEN readNextColumn(SQLSMALLINT aCType, SQLPOINTER aTarget, SQLLEN aTargetSize);
    // Reads the next column as aCType into a Cell, the C type that ODBC
    // writes for it, and stores it in aValue unless it is NULL.
    template <class Cell, class Value>
    SQLStatement& readFixed(SQLSMALLINT aCType, Value& aValue);
    // Reads the next column in pieces through a buffer of aBufferSize
    // bytes, each piece carrying at most aPieceSize bytes of data, and
    // appends them to aBytes.  False for NULL.
    bool readInPieces(SQLSMALLINT aCType, SQLLEN aBufferSize, SQLLEN aPieceSize,
                      std::string& aBytes);

    StmtData* myData;
};

#endif
