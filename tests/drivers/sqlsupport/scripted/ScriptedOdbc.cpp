// ScriptedOdbc.cpp: the scripted driver's bookkeeping.
//
// Handles are opaque numbers that only this object interprets.  Every
// parameter is taken through the data-at-execution exchange, the way the
// ODBC layer binds them: a statement with parameters answers SQL_NEED_DATA,
// asks for each parameter by its token, and gives its result at the last
// SQLParamData.  Texts and binary data are handed out in pieces as large as
// the caller's buffer, as real drivers do.
#include "tests/drivers/sqlsupport/scripted/ScriptedOdbc.h"

#include "tests/support/LongNames.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace scripted {

// Each of the three answer builders starts from a default Answer and sets a single field, leaving
// the others at their defaults.
Answer rows(std::vector<Row> someRows) {
    Answer answer;
    answer.rows = std::move(someRows);
    return answer;
}

Answer rowCount(long aCount) {
    Answer answer;
    answer.rowCount = aCount;
    return answer;
}

Answer failure(const std::string& aState, const std::string& aMessage) {
    Answer answer;
    answer.failure = Diagnostic{aState, aMessage};
    return answer;
}

// A scripted answer. A text that starts with "=" matches only a statement text equal to the rest
// of the rule text, and any other rule text matches as a substring. A once rule is skipped after
// its first match.
struct ScriptedOdbc::Rule {
    std::string text;
    Answer answer;
    bool once;
    bool used;
};

// number is the connection's 1-based order of allocation and is what the public queries use
// instead of the handle. severed is never cleared, so a severed connection refuses connects,
// transactions and statements for good.
struct ScriptedOdbc::ConnectionState {
    int number = 0;
    bool autoCommit = false;
    bool connected = false;
    bool severed = false;
    std::vector<Diagnostic> diagnostics;
};

// preparedText survives executions, while text is what the current run executes. event indexes
// this run's entry in myEvents so that finish can attach the decoded values. row is -1 until the
// first fetch, and readOffsets holds the read progress of each column of the current row.
struct ScriptedOdbc::StatementState {
    // token is the value pointer given at binding. paramData hands it back so the caller knows
    // which value to send next, and bytes collects the putData pieces.
    struct Parameter {
        SQLSMALLINT cType = 0;
        SQLPOINTER token = nullptr;
        bool isNull = false;
        std::string bytes;
    };
    int connection = 0;
    std::string preparedText;
    std::string text;
    std::vector<Parameter> parameters;
    size_t nextParameter = 0;
    bool awaitingData = false;
    size_t event = 0;
    Answer answer;
    long row = -1;
    std::vector<size_t> readOffsets;
    std::vector<Diagnostic> diagnostics;
};

namespace {

template <class T>
std::string shortest(T aValue) {
    // to_chars without a format writes the shortest text that reads back as the same value, so
    // 0.1f gives "0.1" and not a padded printf form.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, aValue);
    return std::string(text, result.ptr);
}

template <class T>
T fromBytes(const std::string& aBytes) {
    // Copies at most sizeof(T) bytes. Shorter input leaves the rest of the value zero, so two
    // bytes read as an SQLINTEGER fill only its first two bytes.
    T value{};
    std::memcpy(&value, aBytes.data(), std::min(sizeof value, aBytes.size()));
    return value;
}

// A received parameter value as the tests compare it.
std::string decode(SQLSMALLINT aCType, bool anIsNull, const std::string& aBytes) {
    // NULL takes precedence over the type. A bit prints as 0 or 1, a timestamp as YYYY-MM-DD
    // hh:mm:ss, and binary as lowercase hex (bytes 0x01 0xff give x'01ff'). Any other C type, text
    // among them, is wrapped in single quotes with nothing escaped.
    if (anIsNull) return "NULL";
    switch (aCType) {
    case SQL_C_ULONG: return std::to_string(fromBytes<SQLUINTEGER>(aBytes));
    case SQL_C_SLONG: return std::to_string(fromBytes<SQLINTEGER>(aBytes));
    case SQL_C_BIT: return std::to_string(static_cast<int>(fromBytes<SQLCHAR>(aBytes)));
    case SQL_C_FLOAT: return shortest(fromBytes<float>(aBytes));
    case SQL_C_DOUBLE: return shortest(fromBytes<double>(aBytes));
    case SQL_C_TIMESTAMP: {
        const auto stamp = fromBytes<TIMESTAMP_STRUCT>(aBytes);
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", stamp.year, stamp.month,
                      stamp.day, stamp.hour, stamp.minute, stamp.second);
        return text;
    }
    case SQL_C_BINARY: {
        std::string hex = "x'";
        char digits[3];
        for (unsigned char c : aBytes) {
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        return hex + "'";
    }
    default: return "'" + aBytes + "'";
    }
}

// Numbers are printed, text is returned as is, and any other alternative, such as Null, gives an
// empty string.
std::string asText(const Cell& aCell) {
    if (const auto* number = std::get_if<long long>(&aCell)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&aCell)) return shortest(*real);
    if (const auto* text = std::get_if<std::string>(&aCell)) return *text;
    return "";
}

long long asWhole(const Cell& aCell) {
    if (const auto* number = std::get_if<long long>(&aCell)) return *number;
    if (const auto* real = std::get_if<double>(&aCell)) return static_cast<long long>(*real);
    // Reals are truncated toward zero. Text is parsed as base-10, and a text without leading
    // digits gives 0.
    return std::strtoll(asText(aCell).c_str(), nullptr, 10);
}

double asReal(const Cell& aCell) {
    if (const auto* number = std::get_if<long long>(&aCell)) return static_cast<double>(*number);
    if (const auto* real = std::get_if<double>(&aCell)) return *real;
    return std::strtod(asText(aCell).c_str(), nullptr);
}

template <class T>
SQLRETURN deliver(T aValue, SQLPOINTER aTarget, SQLLEN* aLength) {
    // Writes the value's raw bytes and reports sizeof as the length, as ODBC does for fixed-size C
    // types.
    std::memcpy(aTarget, &aValue, sizeof aValue);
    if (aLength) *aLength = sizeof aValue;
    return SQL_SUCCESS;
}

std::string joined(const std::vector<std::string>& someValues) {
    std::string text;
    // Joins with ", ", so {"7", "'seven'"} gives "7, 'seven'".
    for (const std::string& value : someValues) text += (text.empty() ? "" : ", ") + value;
    return text;
}

}  // namespace

ScriptedOdbc::ScriptedOdbc()
    : myCommitsFail(false), myEnvironments(0), myConnectionCount(0), myNextHandle(0x1000) {}

ScriptedOdbc::~ScriptedOdbc() = default;

void ScriptedOdbc::answer(const std::string& aText, Answer anAnswer, bool anOnce) {
    // Rules are appended and ruleFor takes the first match, so an earlier rule wins over a later
    // one for the same text.
    myRules.push_back(Rule{aText, std::move(anAnswer), anOnce, false});
}

void ScriptedOdbc::clearAnswers() { myRules.clear(); }

void ScriptedOdbc::failNextConnect(const std::string& aState, const std::string& aMessage) {
    myNextConnectFailure = Diagnostic{aState, aMessage};
}

void ScriptedOdbc::setCommitsFail(bool aFail) { myCommitsFail = aFail; }

void ScriptedOdbc::failStatementAfter(long aCount, const std::string& aState,
                                      const std::string& aMessage) {
    // finish counts this down. With aCount 0 the next statement to finish fails, with 1 the one
    // after it, and a negative count never triggers.
    myFailIn = aCount;
    myStatementFailure = Diagnostic{aState, aMessage};
}

void ScriptedOdbc::pauseBefore(long aCount, std::function<void()> aMeanwhile) {
    // run counts this down. When it reaches zero, aMeanwhile is called once, before that statement
    // is recorded or run.
    myPauseIn = aCount;
    myMeanwhile = std::move(aMeanwhile);
}

void ScriptedOdbc::sever(int aConnection) {
    // Only the first sever of a connection has an effect. A live session is ended in the shared
    // state, and the connection stays allocated but refuses everything afterwards.
    for (auto& [handle, connection] : myConnections) {
        if (connection->number != aConnection || connection->severed) continue;
        connection->severed = true;
        if (myState != nullptr && connection->connected) myState->endSession(aConnection);
        connection->connected = false;
    }
}

std::vector<int> ScriptedOdbc::connectionNumbers() const {
    // Lists the connections still allocated, which freeConnect removes. The numbers are sorted
    // because the map is ordered by handle, not by number.
    std::vector<int> numbers;
    for (const auto& [handle, connection] : myConnections) numbers.push_back(connection->number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

SQLRETURN ScriptedOdbc::severed(std::vector<Diagnostic>& someDiagnostics) {
    // Reports a lost link with state 08S01, used for every call on a severed connection.
    someDiagnostics.push_back(Diagnostic{"08S01", "Communication link failure"});
    return SQL_ERROR;
}

// A connection of 0 selects every connection. A run with parameters is shown as its text, then "
// <- ", then the decoded values, for example "INSERT INTO t VALUES (?, ?) <- 7, 'seven'".
std::vector<std::string> ScriptedOdbc::statements(int aConnection) const {
    std::vector<std::string> texts;
    for (const Event& event : myEvents) {
        if (event.kind != Event::Statement) continue;
        if (aConnection != 0 && event.connection != aConnection) continue;
        texts.push_back(event.values.empty() ? event.text
                                             : event.text + " <- " + joined(event.values));
    }
    return texts;
}

// Same selection as statements, but the bare texts without their values.
std::vector<std::string> ScriptedOdbc::statementTexts(int aConnection) const {
    std::vector<std::string> texts;
    for (const Event& event : myEvents) {
        if (event.kind != Event::Statement) continue;
        if (aConnection == 0 || event.connection == aConnection) texts.push_back(event.text);
    }
    return texts;
}

// Only one connection, with no 0 wildcard. Commits and rollbacks are interleaved with statements
// in event order, and connect, autocommit and disconnect events are left out.
std::vector<std::string> ScriptedOdbc::transcript(int aConnection) const {
    std::vector<std::string> lines;
    for (const Event& event : myEvents) {
        if (event.connection != aConnection) continue;
        if (event.kind == Event::Commit) lines.push_back("COMMIT");
        if (event.kind == Event::Rollback) lines.push_back("ROLLBACK");
        if (event.kind == Event::Statement) {
            lines.push_back(event.values.empty() ? event.text
                                                 : event.text + " <- " + joined(event.values));
        }
    }
    return lines;
}

bool ScriptedOdbc::autoCommitOf(int aConnection) const {
    for (const auto& [handle, state] : myConnections) {
        if (state->number == aConnection) return state->autoCommit;
    }
    // An unknown connection number reports auto-commit as off.
    return false;
}

ScriptedOdbc::ConnectionState* ScriptedOdbc::connectionOf(SQLHDBC aHandle) {
    const auto found = myConnections.find(aHandle);
    return found == myConnections.end() ? nullptr : found->second.get();
}

ScriptedOdbc::StatementState* ScriptedOdbc::statementOf(SQLHSTMT aHandle) {
    const auto found = myStatements.find(aHandle);
    return found == myStatements.end() ? nullptr : found->second.get();
}

bool ScriptedOdbc::ruleFor(const std::string& aText, Answer& anAnswer) {
    for (Rule& rule : myRules) {
        if (rule.once && rule.used) continue;
        // An empty rule text matches every statement, because find("") always succeeds.
        const bool exact = !rule.text.empty() && rule.text[0] == '=';
        if (exact ? aText != rule.text.substr(1) : aText.find(rule.text) == std::string::npos) {
            continue;
        }
        // used is set on every match, but it only has an effect for once rules.
        rule.used = true;
        anAnswer = rule.answer;
        return true;
    }
    return false;
}

std::optional<Diagnostic> ScriptedOdbc::nameRefusal(const std::string& aText) const {
    // The long-name check runs first, so it takes precedence over the recorded-name check. An
    // empty name from the helper means no name is too long. The first "{name}" in the refusal
    // message is replaced by the offending name cut to the limit.
    const NameLimits& limits = myNameLimits;
    if (limits.longest > 0) {
        const std::string name = kovtest::nameOver(aText, limits.longest, limits.procedures);
        if (!name.empty()) {
            Diagnostic refusal = limits.refusal;
            const std::size_t at = refusal.message.find("{name}");
            if (at != std::string::npos) {
                refusal.message.replace(at, 6, name.substr(0, limits.longest));
            }
            return refusal;
        }
    }
    if (limits.longestRecorded > 0 &&
        !kovtest::recordedNameOver(aText, limits.longestRecorded).empty()) {
        return limits.recordedRefusal;
    }
    return std::nullopt;
}

SQLRETURN ScriptedOdbc::allocEnv(SQLHENV* anEnvironment) {
    // Only a count is kept and the handle is not recorded, so freeEnv accepts any handle.
    ++myEnvironments;
    *anEnvironment = reinterpret_cast<SQLHENV>(myNextHandle += 16);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::freeEnv(SQLHENV) {
    --myEnvironments;
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::allocConnect(SQLHENV, SQLHDBC* aConnection) {
    *aConnection = reinterpret_cast<SQLHDBC>(myNextHandle += 16);
    auto state = std::make_unique<ConnectionState>();
    // The connection is numbered at allocation, before any connect, so a refused connect still
    // uses up its number.
    state->number = ++myConnectionCount;
    myConnections[*aConnection] = std::move(state);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::driverConnect(SQLHDBC aConnection, SQLCHAR* aText, SQLSMALLINT aTextLength,
                                      SQLCHAR* aCompleted, SQLSMALLINT aCompletedSize,
                                      SQLSMALLINT* aCompletedLength) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    const char* text = reinterpret_cast<const char*>(aText);
    const std::string connectionText =
        aTextLength == SQL_NTS ? std::string(text) : std::string(text, aTextLength);
    // The event is recorded before any failure check, so refused connects still appear. A scripted
    // failure applies to one attempt only and takes precedence over the severed check.
    myEvents.push_back(Event{Event::Connect, connection->number, connectionText, {}});
    if (myNextConnectFailure) {
        connection->diagnostics.push_back(*myNextConnectFailure);
        myNextConnectFailure.reset();
        return SQL_ERROR;
    }
    if (connection->severed) return severed(connection->diagnostics);
    connection->connected = true;
    if (aCompleted != nullptr && aCompletedSize > 0) {
        // One byte is kept for the NUL, so a 20-character text and a buffer of size 8 copy 7
        // characters.
        const size_t n = std::min(connectionText.size(), static_cast<size_t>(aCompletedSize - 1));
        std::memcpy(aCompleted, connectionText.data(), n);
        aCompleted[n] = '\0';
        if (aCompletedLength) *aCompletedLength = static_cast<SQLSMALLINT>(n);
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::setConnectOption(SQLHDBC aConnection, SQLUSMALLINT anOption,
                                         SQLULEN aValue) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    // Only SQL_AUTOCOMMIT is acted on and recorded as "on" or "off". Other options are accepted
    // and ignored.
    if (anOption == SQL_AUTOCOMMIT) {
        connection->autoCommit = aValue != 0;
        myEvents.push_back(
            Event{Event::AutoCommit, connection->number, aValue != 0 ? "on" : "off", {}});
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::transact(SQLHENV, SQLHDBC aConnection, SQLUSMALLINT aType) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    const bool commit = aType == SQL_COMMIT;
    // The event is recorded before the severed and failure checks, so a failed commit still shows
    // in the transcript. The shared state only sees commits and rollbacks that succeed.
    myEvents.push_back(Event{commit ? Event::Commit : Event::Rollback, connection->number, "", {}});
    if (connection->severed) return severed(connection->diagnostics);
    if (commit && myCommitsFail) {
        connection->diagnostics.push_back(Diagnostic{"08S01", "Communication link failure"});
        return SQL_ERROR;
    }
    if (myState != nullptr) {
        if (commit) {
            myState->commit(connection->number);
        } else {
            myState->rollback(connection->number);
        }
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::disconnect(SQLHDBC aConnection) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    myEvents.push_back(Event{Event::Disconnect, connection->number, "", {}});
    // The session is ended only while connected. The connection stays allocated, so its number is
    // still listed until freeConnect.
    if (myState != nullptr && connection->connected) myState->endSession(connection->number);
    connection->connected = false;
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::freeConnect(SQLHDBC aConnection) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    // Ends a still-live session and then forgets the handle. Statements of this connection stay in
    // myStatements.
    if (myState != nullptr && connection->connected) myState->endSession(connection->number);
    myConnections.erase(aConnection);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::error(SQLHENV, SQLHDBC aConnection, SQLHSTMT aStatement, SQLCHAR* aState,
                              SQLINTEGER* aNativeError, SQLCHAR* aMessage,
                              SQLSMALLINT aMessageSize, SQLSMALLINT* aMessageLength) {
    std::vector<Diagnostic>* records = nullptr;
    // A statement handle takes precedence over a connection handle, and an environment alone has
    // no records.
    if (aStatement != SQL_NULL_HSTMT) {
        if (StatementState* statement = statementOf(aStatement)) records = &statement->diagnostics;
    } else if (aConnection != SQL_NULL_HDBC) {
        if (ConnectionState* connection = connectionOf(aConnection)) {
            records = &connection->diagnostics;
        }
    }
    if (records == nullptr || records->empty()) return SQL_NO_DATA_FOUND;
    // Records come out first in, first out and are removed, so repeated calls walk the list and
    // then give SQL_NO_DATA_FOUND.
    const Diagnostic record = records->front();
    records->erase(records->begin());
    // The state is written as at most 5 characters plus a NUL. The message is cut to the buffer,
    // but the reported length is that of the whole message.
    std::snprintf(reinterpret_cast<char*>(aState), 6, "%s", record.state.c_str());
    if (aNativeError) *aNativeError = 0;
    std::snprintf(reinterpret_cast<char*>(aMessage), static_cast<size_t>(aMessageSize), "%s",
                  record.message.c_str());
    if (aMessageLength) *aMessageLength = static_cast<SQLSMALLINT>(record.message.size());
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::allocStmt(SQLHDBC aConnection, SQLHSTMT* aStatement) {
    ConnectionState* connection = connectionOf(aConnection);
    if (connection == nullptr) return SQL_INVALID_HANDLE;
    *aStatement = reinterpret_cast<SQLHSTMT>(myNextHandle += 16);
    auto state = std::make_unique<StatementState>();
    // The statement is tied to the connection's number, not its handle, and finish looks the
    // connection up by that number.
    state->connection = connection->number;
    myStatements[*aStatement] = std::move(state);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::freeStmt(SQLHSTMT aStatement, SQLUSMALLINT anOption) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    // SQL_DROP forgets the statement entirely. SQL_CLOSE discards the answer and any pending data
    // exchange but keeps the prepared text and bindings. Other options change nothing.
    if (anOption == SQL_DROP) {
        myStatements.erase(aStatement);
    } else if (anOption == SQL_CLOSE) {
        statement->answer = Answer();
        statement->row = -1;
        statement->awaitingData = false;
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::prepare(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    statement->preparedText = reinterpret_cast<const char*>(aText);
    // Clears the bindings, so parameters must be bound again after each prepare.
    statement->parameters.clear();
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::execDirect(SQLHSTMT aStatement, SQLCHAR* aText, SQLINTEGER) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    statement->text = reinterpret_cast<const char*>(aText);
    return run(*statement);
}

SQLRETURN ScriptedOdbc::execute(SQLHSTMT aStatement) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    // Runs whatever was last prepared, so an execute without any prepare runs an empty text.
    statement->text = statement->preparedText;
    return run(*statement);
}

SQLRETURN ScriptedOdbc::run(StatementState& aStatement) {
    // A negative count disables the pause. The post-decrement fires when the count is 0 and leaves
    // it at -1.
    if (myPauseIn >= 0 && myPauseIn-- == 0 && myMeanwhile) {
        // Once: what runs meanwhile may run statements of its own.
        std::function<void()> meanwhile = std::move(myMeanwhile);
        myMeanwhile = nullptr;
        meanwhile();
    }
    // The answer and cursor are reset and the event index is noted before pushing, so finish adds
    // values to this run's entry.
    aStatement.answer = Answer();
    aStatement.row = -1;
    aStatement.event = myEvents.size();
    myEvents.push_back(Event{Event::Statement, aStatement.connection, aStatement.text, {}});
    // Values from an earlier execution are discarded, so each run needs every value sent again.
    for (auto& parameter : aStatement.parameters) {
        parameter.bytes.clear();
        parameter.isNull = false;
    }
    // With parameters, SQL_NEED_DATA is returned and the caller must then loop paramData and
    // putData until the result arrives.
    if (aStatement.parameters.empty()) return finish(aStatement);
    aStatement.awaitingData = true;
    aStatement.nextParameter = 0;
    return SQL_NEED_DATA;
}

SQLRETURN ScriptedOdbc::finish(StatementState& aStatement) {
    std::vector<std::string>& values = myEvents[aStatement.event].values;
    for (const auto& parameter : aStatement.parameters) {
        values.push_back(decode(parameter.cType, parameter.isNull, parameter.bytes));
    }
    ConnectionState* connection = nullptr;
    // Searches by number, so a connection already freed is not found and its severed state is not
    // consulted.
    for (auto& [handle, each] : myConnections) {
        if (each->number == aStatement.connection) connection = each.get();
    }
    if (connection != nullptr && connection->severed) return severed(aStatement.diagnostics);
    aStatement.answer = Answer();
    // Precedence: a matching rule gives the answer, a name refusal replaces it, and the shared
    // state runs the text only when no rule matched. A scripted failure then overrides all of
    // these, and auto-commit commits only a run that has not failed.
    const bool ruled = ruleFor(aStatement.text, aStatement.answer);
    if (const std::optional<Diagnostic> refusal = nameRefusal(aStatement.text)) {
        aStatement.answer = failure(refusal->state, refusal->message);
    } else if (!ruled && myState != nullptr) {
        myState->run(aStatement.connection, aStatement.text, aStatement.answer);
    }
    if (myFailIn >= 0 && myFailIn-- == 0) {
        aStatement.answer = failure(myStatementFailure.state, myStatementFailure.message);
    }
    if (myState != nullptr && connection != nullptr && connection->autoCommit &&
        !aStatement.answer.failure) {
        myState->commit(aStatement.connection);
    }
    // A failure becomes a diagnostic and leaves an empty answer, so a later fetch finds no rows.
    if (aStatement.answer.failure) {
        aStatement.diagnostics.push_back(*aStatement.answer.failure);
        aStatement.answer = Answer();
        return SQL_ERROR;
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::bindParameter(SQLHSTMT aStatement, SQLUSMALLINT aNumber, SQLSMALLINT,
                                      SQLSMALLINT aCType, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                      SQLPOINTER aValue, SQLLEN, SQLLEN*) {
    StatementState* statement = statementOf(aStatement);
    // Parameter 0 is refused. The list grows to the highest number bound, and only the C type and
    // the value pointer are kept.
    if (statement == nullptr || aNumber == 0) return SQL_INVALID_HANDLE;
    if (statement->parameters.size() < aNumber) statement->parameters.resize(aNumber);
    statement->parameters[aNumber - 1].cType = aCType;
    statement->parameters[aNumber - 1].token = aValue;
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::paramData(SQLHSTMT aStatement, SQLPOINTER* aToken) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    if (!statement->awaitingData) {
        statement->diagnostics.push_back(Diagnostic{"HY010", "Function sequence error"});
        return SQL_ERROR;
    }
    // Each call hands out the next parameter's token. With two parameters, three calls return
    // SQL_NEED_DATA, SQL_NEED_DATA and then the statement's result from finish.
    if (statement->nextParameter < statement->parameters.size()) {
        *aToken = statement->parameters[statement->nextParameter++].token;
        return SQL_NEED_DATA;
    }
    statement->awaitingData = false;
    return finish(*statement);
}

SQLRETURN ScriptedOdbc::putData(SQLHSTMT aStatement, SQLPOINTER aData, SQLLEN aLength) {
    StatementState* statement = statementOf(aStatement);
    // putData targets the parameter last handed out by paramData, so before the first paramData
    // call there is no target.
    if (statement == nullptr || statement->nextParameter == 0) return SQL_INVALID_HANDLE;
    auto& parameter = statement->parameters[statement->nextParameter - 1];
    // Several pieces are concatenated. A zero length adds nothing and leaves an empty, non-NULL
    // value.
    if (aLength == SQL_NULL_DATA) {
        parameter.isNull = true;
    } else if (aLength > 0) {
        parameter.bytes.append(static_cast<const char*>(aData), static_cast<size_t>(aLength));
    }
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::fetch(SQLHSTMT aStatement) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    // Gives SQL_NO_DATA_FOUND when there are no rows or the last row has been read.
    if (statement->row + 1 >= static_cast<long>(statement->answer.rows.size())) {
        return SQL_NO_DATA_FOUND;
    }
    ++statement->row;
    // Each new row starts every column's read offset at zero.
    statement->readOffsets.assign(statement->answer.rows[statement->row].size(), 0);
    return SQL_SUCCESS;
}

SQLRETURN ScriptedOdbc::getData(SQLHSTMT aStatement, SQLUSMALLINT aColumn, SQLSMALLINT aCType,
                                SQLPOINTER aTarget, SQLLEN aTargetSize, SQLLEN* aLength) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    // A negative row covers a fetch that has not happened yet, before the row is indexed.
    if (statement->row < 0 ||
        aColumn < 1 || aColumn > statement->answer.rows[statement->row].size()) {
        statement->diagnostics.push_back(Diagnostic{"07009", "Invalid descriptor index"});
        return SQL_ERROR;
    }
    const Cell& cell = statement->answer.rows[statement->row][aColumn - 1];
    if (std::holds_alternative<Null>(cell)) {
        // A NULL cell only sets the length and never touches the target.
        if (aLength) *aLength = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    switch (aCType) {
    case SQL_C_ULONG: return deliver(static_cast<SQLUINTEGER>(asWhole(cell)), aTarget, aLength);
    case SQL_C_SLONG: return deliver(static_cast<SQLINTEGER>(asWhole(cell)), aTarget, aLength);
    case SQL_C_BIT: return deliver(static_cast<SQLCHAR>(asWhole(cell) != 0), aTarget, aLength);
    case SQL_C_FLOAT: return deliver(static_cast<float>(asReal(cell)), aTarget, aLength);
    case SQL_C_DOUBLE: return deliver(asReal(cell), aTarget, aLength);
    case SQL_C_TIMESTAMP: {
        TIMESTAMP_STRUCT stamp = {};
        unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
        int year = 0;
        std::sscanf(asText(cell).c_str(), "%d-%u-%u %u:%u:%u", &year, &month, &day, &hour,
                    &minute, &second);
        stamp.year = static_cast<SQLSMALLINT>(year);
        stamp.month = static_cast<SQLUSMALLINT>(month);
        stamp.day = static_cast<SQLUSMALLINT>(day);
        stamp.hour = static_cast<SQLUSMALLINT>(hour);
        stamp.minute = static_cast<SQLUSMALLINT>(minute);
        stamp.second = static_cast<SQLUSMALLINT>(second);
        return deliver(stamp, aTarget, aLength);
    }
    default: break;
    }
    // Text and binary data, piece by piece.
    const std::string whole = asText(cell);
    size_t& offset = statement->readOffsets[aColumn - 1];
    if (offset > 0 && offset >= whole.size()) return SQL_NO_DATA_FOUND;
    const bool terminated = aCType == SQL_C_CHAR;
    // SQL_C_CHAR reserves one byte for the NUL. The reported length is what was left before this
    // piece. Traced: a 10-character text into a 4-byte char buffer gives 3 characters (length 10,
    // 01004), then 3 (length 7), 3 (length 4), then 1 (length 1, SQL_SUCCESS), and a fifth call
    // gives SQL_NO_DATA_FOUND.
    const size_t room = static_cast<size_t>(aTargetSize) - (terminated ? 1 : 0);
    const size_t left = whole.size() - offset;
    const size_t piece = std::min(left, room);
    std::memcpy(aTarget, whole.data() + offset, piece);
    if (terminated) static_cast<char*>(aTarget)[piece] = '\0';
    if (aLength) *aLength = static_cast<SQLLEN>(left);
    offset += piece;
    // An empty value leaves the offset at 0. Setting it to 1 makes the next call meet the check
    // above and give SQL_NO_DATA_FOUND.
    if (offset == 0) offset = 1;  // an empty value was read: the next call ends it
    if (piece == left) return SQL_SUCCESS;
    statement->diagnostics.push_back(Diagnostic{"01004", "String data, right truncated"});
    return SQL_SUCCESS_WITH_INFO;
}

SQLRETURN ScriptedOdbc::rowCount(SQLHSTMT aStatement, SQLLEN* aCount) {
    StatementState* statement = statementOf(aStatement);
    if (statement == nullptr) return SQL_INVALID_HANDLE;
    *aCount = statement->answer.rowCount;
    return SQL_SUCCESS;
}

}  // namespace scripted
