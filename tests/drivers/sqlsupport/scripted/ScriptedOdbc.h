// ScriptedOdbc.h: an ODBC driver in miniature for tests, behind the
// ODBC layer's seam (OdbcApi).
//
// Where no real database can run (SQL Server, say), a test hands a
// ScriptedOdbc to the environment of the code under test.  It records what
// that code asks of the driver and answers from a script:
//   - connections: the connection text, autocommit, commit and rollback,
//     disconnect; connections are numbered from 1 in the order they are
//     allocated;
//   - statements: each text sent (directly or prepared), with the values
//     its parameters received through the data-at-execution exchange,
//     decoded by their C type ("7", "-2", "'text'", "NULL", "1.5",
//     "2024-02-29 13:05:09", "x'0a0b'");
//   - answers: the first rule (in the order added) whose text is contained
//     in the statement's text (or, for a text that starts with "=", is the
//     statement's whole text) answers it with rows, a row count or a
//     failure (SQLSTATE and message, reported through SQLError); a rule
//     may serve once or always.  A statement no rule matches succeeds with
//     no rows and a row count of 0, unless a state answers it: a database
//     the test keeps (OdbcState), which also follows every commit and
//     rollback and the end of every connection's session (a connection
//     in autocommit mode commits after each statement).  One statement
//     can be made to fail whatever the rules say (failStatementAfter), or
//     be held while other work runs (pauseBefore); a connection can be cut
//     off as a crashed program's is (sever).
//   - the limits of a server's names (limitNames): a statement that names
//     something with a longer name, or inserts a row of kovmodel with a
//     longer name than the column holds, fails as the server fails it,
//     whatever the rules say (tests/support/LongNames.h).
// Handles are counted, so a test can see that nothing is left allocated.
//
// Thread-safety: none; one test thread.
#ifndef KOV_TESTS_DRIVERS_SQLSUPPORT_SCRIPTED_ODBC_H
#define KOV_TESTS_DRIVERS_SQLSUPPORT_SCRIPTED_ODBC_H

#include <drivers/sqlsupport/OdbcApi.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scripted {

// One cell of a result row.  A whole number, a floating-point number, a
// text (also binary data), a timestamp as "YYYY-MM-DD hh:mm:ss", or NULL.
struct Null {};
using Cell = std::variant<Null, long long, double, std::string>;
using Row = std::vector<Cell>;

// A failure as the driver reports it.
struct Diagnostic {
    std::string state;
    std::string message;
};

// How long a server's names may be, and how it refuses longer ones (0
// takes any length).
struct NameLimits {
    std::size_t longest = 0;
    // Procedures that take names as texts ("sp_rename").
    std::vector<std::string> procedures;
    // "{name}" in the message stands for the name's first `longest`
    // characters.
    Diagnostic refusal;
    // kovmodel's column name.
    std::size_t longestRecorded = 0;
    Diagnostic recordedRefusal;
};

// What a statement gives back.
struct Answer {
    std::vector<Row> rows;
    long rowCount = 0;
    std::optional<Diagnostic> failure;
};

Answer rows(std::vector<Row> someRows);
Answer rowCount(long aCount);
Answer failure(const std::string& aState, const std::string& aMessage);

// A database behind the scripted driver, for the statements no rule
// answers.
class OdbcState {
public:
    virtual ~OdbcState() = default;
    // True when it answers aText, run on aConnection, with anAnswer (a
    // refusal as its failure).
    virtual bool run(int aConnection, const std::string& aText, Answer& anAnswer) = 0;
    virtual void commit(int aConnection) = 0;
    virtual void rollback(int aConnection) = 0;
    // The connection's session ended (disconnected, or its program gone):
    // what it did not commit is undone, and what it held is freed.
    virtual void endSession(int aConnection) { rollback(aConnection); }
};

// One thing the code under test did, in order.
struct Event {
    enum Kind { Connect, AutoCommit, Commit, Rollback, Disconnect, Statement };
    Kind kind;
    int connection;          // 1, 2, ... in allocation order
    std::string text;        // connection text, statement text, "on"/"off"
    std::vector<std::string> values;  // a statement's parameter values
};

class ScriptedOdbc : public OdbcApi {
public:
    ScriptedOdbc();
    ~ScriptedOdbc() override;

    // --- the script ---
    // Statements whose text contains aText (is the rest of aText, when it
    // starts with "=") get anAnswer; once: only the first such statement.
    void answer(const std::string& aText, Answer anAnswer, bool anOnce = false);
    // Forgets every rule.
    void clearAnswers();
    // The next connect fails with this diagnostic (once).
    void failNextConnect(const std::string& aState, const std::string& aMessage);
    // Every commit (SQLTransact with SQL_COMMIT) fails while set.
    void setCommitsFail(bool aFail);
    // The statement run aCount statements from now (0: the next one), on
    // any connection, fails with this diagnostic, whatever the rules say.
    void failStatementAfter(long aCount, const std::string& aState, const std::string& aMessage);
    // From now on, names are held to someLimits.
    void limitNames(NameLimits someLimits) { myNameLimits = std::move(someLimits); }
    // The database that answers what no rule answers (none: the default
    // answer); it must outlive every connection.
    void setState(OdbcState* aState) { myState = aState; }
    // Before the statement run aCount statements from now (0: the next
    // one), on any connection, runs aMeanwhile, once.
    void pauseBefore(long aCount, std::function<void()> aMeanwhile);
    // The connection's program is gone, as the database sees it: the state
    // ends its session, and every later call on it fails with a broken
    // link (08S01); its disconnect succeeds.
    void sever(int aConnection);
    // The numbers of the connections allocated and not freed.
    std::vector<int> connectionNumbers() const;

    // --- what happened ---
    const std::vector<Event>& events() const { return myEvents; }
    void clearEvents() { myEvents.clear(); }
    // The statements of every connection (0) or of one, each as its text,
    // followed by " <- " and the values separated by ", " when it had any.
    std::vector<std::string> statements(int aConnection = 0) const;
    // The statements' texts alone, as the database received them.
    std::vector<std::string> statementTexts(int aConnection = 0) const;
    // The statements of one connection as statements() gives them, with
    // its commits and rollbacks as "COMMIT" and "ROLLBACK", in order: the
    // shape of its transactions.
    std::vector<std::string> transcript(int aConnection) const;
    int liveConnections() const { return static_cast<int>(myConnections.size()); }
    int liveStatements() const { return static_cast<int>(myStatements.size()); }
    int liveEnvironments() const { return myEnvironments; }
    // The autocommit mode of a live connection.
    bool autoCommitOf(int aConnection) const;

    // --- the seam ---
    SQLRETURN allocEnv(SQLHENV* anEnvironment) override;
    SQLRETURN freeEnv(SQLHENV anEnvironment) override;
    SQLRETURN allocConnect(SQLHENV anEnvironment, SQLHDBC* aConnection) override;
    SQLRETURN driverConnect(SQLHDBC aConnection, SQLCHAR* aText, SQLSMALLINT aTextLength,
                            SQLCHAR* aCompleted, SQLSMALLINT aCompletedSize,
                            SQLSMALLINT* aCompletedLength) override;
    SQLRETURN setConnectOption(SQLHDBC aConnection, SQLUSMALLINT anOption,
                               SQLULEN aValue) override;
    SQLRETURN transact(SQLHENV anEnvironment, SQLHDBC aConnection, SQLUSMALLINT aType) override;
    SQLRETURN disconnect(SQLHDBC aConnection) override;
    SQLRETURN freeConnect(SQLHDBC aConnection) override;
    SQLRETURN error(SQLHENV anEnvironment, SQLHDBC aConnection, SQLHSTMT aStatement,
                    SQLCHAR* aState, SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                    SQLSMALLINT aMessageSize, SQLSMALLINT* aMessageLength) override;
    SQLRETURN allocStmt(SQLHDBC aConnection, SQLHSTMT* aStatement) override;
    SQLRETURN freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) override;
    SQLRETURN prepare(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength) override;
    SQLRETURN execDirect(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER aTextLength) override;
    SQLRETURN execute(SQLHSTMT aStatement) override;
    SQLRETURN bindParameter(SQLHSTMT aStatement, SQLUSMALLINT aNumber, SQLSMALLINT aDirection,
                            SQLSMALLINT aCType, SQLSMALLINT anSqlType, SQLULEN aColumnSize,
                            SQLSMALLINT aDecimalDigits, SQLPOINTER aValue, SQLLEN aBufferLength,
                            SQLLEN* anIndicator) override;
    SQLRETURN paramData(SQLHSTMT aStatement, SQLPOINTER* aToken) override;
    SQLRETURN putData(SQLHSTMT aStatement, SQLPOINTER aData, SQLLEN aLength) override;
    SQLRETURN fetch(SQLHSTMT aStatement) override;
    SQLRETURN getData(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLSMALLINT aCType,
                      SQLPOINTER aTarget, SQLLEN aTargetSize, SQLLEN* aLength) override;
    SQLRETURN rowCount(SQLHSTMT aStatement, SQLLEN* aCount) override;

private:
    struct Rule;
    struct ConnectionState;
    struct StatementState;

    ConnectionState* connectionOf(SQLHDBC aHandle);
    StatementState* statementOf(SQLHSTMT aHandle);
    // Records the statement and starts its run: its answer, or the values
    // it waits for first.
    SQLRETURN run(StatementState& aStatement);
    // The answer of a statement whose values are all in.
    SQLRETURN finish(StatementState& aStatement);
    // The answer of the first rule that matches; false for none.
    bool ruleFor(const std::string& aText, Answer& anAnswer);
    // An error of a severed connection: its diagnostic kept.
    SQLRETURN severed(std::vector<Diagnostic>& someDiagnostics);
    // The server's refusal of a name in aText; none when its names fit.
    std::optional<Diagnostic> nameRefusal(const std::string& aText) const;

    std::vector<Rule> myRules;
    std::map<SQLHDBC, std::unique_ptr<ConnectionState>> myConnections;
    std::map<SQLHSTMT, std::unique_ptr<StatementState>> myStatements;
    std::vector<Event> myEvents;
    std::optional<Diagnostic> myNextConnectFailure;
    bool myCommitsFail;
    long myFailIn = -1;
    Diagnostic myStatementFailure;
    NameLimits myNameLimits;
    OdbcState* myState = nullptr;
    long myPauseIn = -1;
    std::function<void()> myMeanwhile;
    int myEnvironments;
    int myConnectionCount;
    long myNextHandle;
};

}  // namespace scripted

#endif
