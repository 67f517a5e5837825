// ScriptedBackend.h: a statement-stream backend for the tests, with no
// database behind it.
//
// It records every session (log-on, commit, rollback, log-off) and every
// statement run, as the text with its declarations put back and the input
// values as text, and answers from a script:
//   on(part, answer)  the first rule whose part occurs in a run's text
//       answers it (rules are tried in the order given; `times` limits how
//       often a rule answers, -1 for always): rows for a query, output
//       values for any other statement, or an error thrown at prepare or
//       at the run, or at the first write of a LOB the run binds.  A part
//       that starts with "=" must be the whole text.
// Without a rule, a `state` (a database the test keeps, ScriptedState)
// answers the run and takes in what it changes; without either a query has
// no rows, a call to oid.get gives the next id from 1000 on, a call of
// DBMS_LOCK gives 0 (the lock taken or given back: no other program is
// there), and every other statement gives 1 for each integer output, NULL
// for the rest and an empty LOB for each LOB it binds.  `failAt` makes the
// run or commit that would be the transcript's entry of that number, and
// every one after it, fail with `failure`, as a lost connection would (a
// rollback still goes through: the database undoes the session's work);
// `failOnlyAt` makes that one run or commit alone fail so.  `pauseAt`
// holds the run or commit that would be the transcript's entry of that
// number while `whilePaused` runs (once): another program's work, say,
// while this one stands still.  sever() is the end of the program as the
// database sees it (a crash): the state ends its sessions, undoing their
// work and freeing their locks, and every later call fails with `failure`.
// Sessions are numbered from `firstSession` on, so that the backends of
// two programs on one state have sessions of their own.
// LOBs written after a run are kept in `lobs` with their pieces.
// Like Oracle, it refuses a run whose text names something with a name
// longer than `longestName` (ORA-00972), or inserts a row of kovmodel whose
// name is longer than its column holds, `longestRecordedName`
// (ORA-12899), before any rule or state answers it (tests/support/
// LongNames.h).
//
// Thread-safety: none; tests use it on one thread.
#ifndef KOV_TESTS_DRIVERS_ORACLE_SCRIPTED_BACKEND_H
#define KOV_TESTS_DRIVERS_ORACLE_SCRIPTED_BACKEND_H

#include <drivers/oracle/StreamBackend.h>
#include <drivers/oracle/StreamError.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oratest {

using namespace Kov;

class ScriptedLob : public StreamLob {
public:
    explicit ScriptedLob(std::string aContent = "", bool aNull = false)
        : content(std::move(aContent)), null(aNull) {}

    bool isNull() const override { return null; }
    std::size_t readPiece(char* aBuffer, std::size_t aCapacity) override;
    void beginWrite(std::size_t aTotal) override;
    void writePiece(const char* aBytes, std::size_t aSize, bool aLast) override;

    std::string variable;                 // the variable it was bound to
    std::string content;
    bool null;
    std::vector<std::size_t> pieces;      // sizes of the pieces written
    std::size_t announced = 0;
    bool lastSeen = false;
    std::optional<StreamError> writeError;
    std::size_t readPosition = 0;
};

struct ScriptedAnswer {
    std::vector<StreamRow> rows;
    StreamRow outputs;
    std::optional<StreamError> error;          // thrown by the run
    std::optional<StreamError> prepareError;   // thrown when the text is prepared
    std::optional<StreamError> lobWriteError;  // thrown by the first LOB piece
    int times = -1;
};

struct ScriptedRun {
    int session;
    std::string text;                 // as written, declarations included
    std::vector<std::string> values;  // the inputs, as text
};

// A database behind the backend: it answers the runs no rule answers and
// follows what they change, and the sessions' commits and rollbacks.
class ScriptedState {
public:
    virtual ~ScriptedState() = default;
    // True when it answers aText (run on aSession) with anAnswer; a
    // StreamError thrown here is the run's failure.
    virtual bool run(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) = 0;
    virtual void commit(int aSession) = 0;
    virtual void rollback(int aSession) = 0;
    // The session ended (logged off, or its program gone): what it did not
    // commit is undone and what it held is freed.
    virtual void endSession(int aSession) { rollback(aSession); }
};

class ScriptedBackend : public StreamBackend {
public:
    void initialise() override;
    std::unique_ptr<StreamSession> logOn(const std::string& aUser, const std::string& aPassword,
                                         const std::string& aDatabase) override;

    ScriptedBackend& on(const std::string& aPart, ScriptedAnswer anAnswer);
    // Shorthands: a query's rows; a call's outputs; an error at the run.
    ScriptedBackend& rows(const std::string& aPart, std::vector<StreamRow> aRows, int aTimes = -1);
    ScriptedBackend& outputs(const std::string& aPart, StreamRow anOutputs, int aTimes = -1);
    ScriptedBackend& fails(const std::string& aPart, int aCode, const std::string& aMessage,
                           int aTimes = -1);
    // Forgets every rule.
    void forgetRules() { myRules.clear(); }

    // The texts run, in order, optionally only those of one session.
    std::vector<std::string> texts(int aSession = -1) const;
    // How many runs' texts hold aPart.
    int count(const std::string& aPart) const;

    // What the backend saw.
    int initialised = 0;
    std::vector<std::string> events;   // "logon 0 user@db", "commit 0", ...
    std::vector<ScriptedRun> runs;
    // The texts run and the sessions' commits and rollbacks ("COMMIT 0",
    // "ROLLBACK 0"), in order.
    std::vector<std::string> transcript;
    std::vector<std::shared_ptr<ScriptedLob>> lobs;
    int openStatements = 0;
    int openSessions = 0;
    std::optional<StreamError> logOnError;
    unsigned long nextID = 1000;
    ScriptedState* state = nullptr;
    long failAt = -1;
    long failOnlyAt = -1;
    // Oracle 12.2 and later; 0 takes any length.
    std::size_t longestName = 128;
    // kovmodel's column name, VARCHAR2(30).
    std::size_t longestRecordedName = 30;
    StreamError failure{3113, "ORA-03113: end-of-file on communication channel"};
    long pauseAt = -1;
    std::function<void()> whilePaused;
    int firstSession = 0;

    // Runs `whilePaused` when the transcript holds `pauseAt` entries; then
    // throws `failure` once the program is severed, the transcript has
    // reached `failAt` entries, or when it holds `failOnlyAt` entries.
    void failHere();
    void sever();
    bool isSevered() const { return mySevered; }
    // The sessions of this backend that have not ended.
    std::vector<int> liveSessions;

    // Used by the scripted sessions and statements.
    // The rule answering aText; aConsume counts the answer against its times.
    ScriptedAnswer* answerFor(const std::string& aText, bool aConsume = true);
    int sessionsMade = 0;

private:
    std::vector<std::pair<std::string, ScriptedAnswer>> myRules;
    bool mySevered = false;
};

StreamValue integerValue(long long aValue);
StreamValue realValue(double aValue);
StreamValue textValue(const std::string& aValue);
StreamValue nullValue();
StreamValue lobValue(const std::string& aContent);

}  // namespace oratest

#endif
