// ScriptedBackend.cpp: the scripted sessions and statements.
#include "ScriptedBackend.h"

#include "tests/support/LongNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace oratest {

// Copies at most aCapacity bytes from readPosition on and moves past them, so 10 bytes read with a
// capacity of 4 come back as 4, 4, 2 and then 0, which marks the end; readPosition must not exceed
// content.size().
std::size_t ScriptedLob::readPiece(char* aBuffer, std::size_t aCapacity) {
    std::size_t n = std::min(aCapacity, content.size() - readPosition);
    std::memcpy(aBuffer, content.data() + readPosition, n);
    readPosition += n;
    return n;
}

// Drops the earlier content and piece sizes so that the LOB holds only what this write sends;
// announced keeps the declared total for a test to compare with the sum of pieces.
void ScriptedLob::beginWrite(std::size_t aTotal) {
    announced = aTotal;
    content.clear();
    pieces.clear();
}

// A scripted error is cleared before it is thrown, so it fails only one piece: a retry of that
// piece goes through and is appended.
void ScriptedLob::writePiece(const char* aBytes, std::size_t aSize, bool aLast) {
    if (writeError) {
        StreamError error = *writeError;
        writeError.reset();
        throw error;
    }
    content.append(aBytes, aSize);
    pieces.push_back(aSize);
    lastSeen = aLast;
}

namespace {

// Takes a text as a query when the first six characters after leading spaces, tabs and newlines
// read SELECT in any case, so " select 1" is a query, while a text that opens with WITH or has
// fewer than six characters left is not.
bool isQueryText(const std::string& aText) {
    std::size_t start = aText.find_first_not_of(" \t\n");
    if (start == std::string::npos) return false;
    std::string word = aText.substr(start, 6);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "SELECT";
}

// The text as the driver wrote it: every ":name" of a variable followed by
// its declaration again.
std::string declaredText(const BoundText& aText) {
    std::string text = aText.serverText;
    std::size_t from = 0;
    // Names are searched in the order of the variables, each search starting after the last
    // insertion; the first name not found stops the loop and leaves the later ones undeclared. For
    // example, "x = :a" with an input-only a becomes "x = :a<T,in>", where T is what bindTypeName
    // gives.
    for (const BindVariable& each : aText.variables) {
        std::string name = ":" + each.name;
        std::size_t at = text.find(name, from);
        if (at == std::string::npos) break;
        std::string declaration =
            "<" + bindTypeName(each) + "," +
            (each.input && each.output ? "inout" : each.input ? "in" : "out") + ">";
        text.insert(at + name.size(), declaration);
        // Moving past the inserted declaration keeps the next search from finding a name inside
        // it.
        from = at + name.size() + declaration.size();
    }
    return text;
}

// Renders an input for ScriptedRun.values: text goes in single quotes with its own quotes left as
// they are, and a LOB shows only as LOB, without its content.
std::string show(const StreamValue& aValue) {
    switch (aValue.kind) {
        case StreamValue::Null: return "NULL";
        case StreamValue::Integer: return std::to_string(aValue.integer);
        case StreamValue::Real: {
            std::ostringstream text;
            text << aValue.real;
            return text.str();
        }
        case StreamValue::Text: return "'" + aValue.text + "'";
        case StreamValue::Lob: return "LOB";
    }
    return "";
}

class ScriptedStatement : public StreamStatement {
public:
    // The declared text is built once and is the key for rules, runs and the transcript. The rule
    // is looked up without consuming it, and times drops only when it is positive, so a rule with
    // -1 fails every prepare. A throw skips the increment and the destructor, so openStatements
    // counts only statements that were built.
    ScriptedStatement(ScriptedBackend& aBackend, int aSession, const BoundText& aText)
        : myBackend(aBackend), mySession(aSession), myText(aText),
          myDeclared(declaredText(aText)), myQuery(isQueryText(aText.serverText)) {
        ScriptedAnswer* answer = myBackend.answerFor(myDeclared, false);
        if (answer != nullptr && answer->prepareError) {
            if (answer->times > 0) --answer->times;
            throw *answer->prepareError;
        }
        ++myBackend.openStatements;
    }
    ~ScriptedStatement() override { --myBackend.openStatements; }

    bool isQuery() const override { return myQuery; }

    void execute(const StreamRow& anInputs) override {
        // failHere comes before the run is recorded, so a failed run is not in runs or the
        // transcript; the long-name check comes after it, so a refused run is still recorded.
        myBackend.failHere();
        ScriptedRun run{mySession, myDeclared, {}};
        for (const StreamValue& each : anInputs) run.values.push_back(show(each));
        myBackend.runs.push_back(run);
        myBackend.transcript.push_back(run.text);
        myLobs.clear();
        myRows.clear();
        myOutputs.clear();
        refuseLongNames();
        ScriptedAnswer* answer = myBackend.answerFor(myDeclared);
        // stateAnswer lives only for this call; rows and outputs are copied out of it before
        // execute returns.
        ScriptedAnswer stateAnswer;
        if (answer == nullptr && myBackend.state != nullptr &&
            myBackend.state->run(mySession, myDeclared, stateAnswer)) {
            answer = &stateAnswer;
        }
        if (answer != nullptr && answer->error) throw *answer->error;
        // Each LOB variable gets a new LOB, kept in lobs for the test and in myLobs by variable
        // index for boundLob; a scripted lobWriteError is copied into every LOB of the run, so
        // each one fails its first write.
        for (std::size_t i = 0; i < myText.variables.size(); ++i) {
            if (!myText.variables[i].isLob()) continue;
            auto lob = std::make_shared<ScriptedLob>();
            lob->variable = myText.variables[i].name;
            if (answer != nullptr && answer->lobWriteError) lob->writeError = answer->lobWriteError;
            myBackend.lobs.push_back(lob);
            myLobs.emplace_back(i, lob);
        }
        if (myQuery) {
            if (answer != nullptr) myRows = answer->rows;
            return;
        }
        // Scripted outputs are taken as given, with no default LOBs added.
        if (answer != nullptr) {
            myOutputs = answer->outputs;
            return;
        }
        // Defaults, one per output variable in order, checked in this order. Because oid.get is
        // looked for in the whole text, every non-LOB output of such a call takes a new id: 1000,
        // then 1001.
        for (std::size_t i = 0; i < myText.variables.size(); ++i) {
            const BindVariable& variable = myText.variables[i];
            if (!variable.output) continue;
            if (variable.isLob()) {
                myOutputs.push_back(StreamValue::ofLob(boundLob(i)));
            } else if (myText.serverText.find("oid.get") != std::string::npos) {
                myOutputs.push_back(integerValue(static_cast<long long>(myBackend.nextID++)));
            } else if (myText.serverText.find("DBMS_LOCK.") != std::string::npos) {
                myOutputs.push_back(integerValue(0));
            } else if (variable.type == BindType::Char) {
                myOutputs.push_back(nullValue());
            } else {
                myOutputs.push_back(integerValue(1));
            }
        }
    }

    // Appends up to aMaxRows rows after those already handed out; it returns 0 once all are
    // delivered or when aMaxRows is 0.
    std::size_t fetch(std::vector<StreamRow>& aRows, std::size_t aMaxRows) override {
        std::size_t n = 0;
        while (n < aMaxRows && myNext < myRows.size()) {
            aRows.push_back(myRows[myNext++]);
            ++n;
        }
        return n;
    }

    StreamRow outputs() override { return myOutputs; }

    // Only LOB variables of the latest execute are found; any other index throws kStreamNotOpen.
    std::shared_ptr<StreamLob> boundLob(std::size_t anIndex) override {
        for (auto& each : myLobs) {
            if (each.first == anIndex) return each.second;
        }
        throw StreamError(kStreamNotOpen, "No LOB is bound there");
    }

private:
    // As Oracle parses the text and checks the row.
    void refuseLongNames() const {
        const std::string& text = myText.serverText;
        // A limit of 0 turns the check off; nameOver gives the offending name, or an empty string.
        if (myBackend.longestName > 0 && !kovtest::nameOver(text, myBackend.longestName).empty()) {
            throw StreamError(972, "ORA-00972: identifier is too long");
        }
        const std::string recorded =
            kovtest::recordedNameOver(text, myBackend.longestRecordedName);
        // The message reports the recorded name's length against the limit, for example "actual:
        // 31, maximum: 30".
        if (myBackend.longestRecordedName > 0 && !recorded.empty()) {
            throw StreamError(12899, "ORA-12899: value too large for column \"KOVMODEL\".\"NAME\" "
                                     "(actual: " + std::to_string(recorded.size()) +
                                         ", maximum: " +
                                         std::to_string(myBackend.longestRecordedName) + ")");
        }
    }

    ScriptedBackend& myBackend;
    int mySession;
    BoundText myText;
    std::string myDeclared;
    bool myQuery;
    std::vector<StreamRow> myRows;
    std::size_t myNext = 0;
    StreamRow myOutputs;
    std::vector<std::pair<std::size_t, std::shared_ptr<ScriptedLob>>> myLobs;
};

class ScriptedSession : public StreamSession {
public:
    // The destructor logs off, so a dropped session still lowers openSessions and is ended in the
    // state.
    ScriptedSession(ScriptedBackend& aBackend, int anIndex) : myBackend(aBackend), myIndex(anIndex) {
        ++myBackend.openSessions;
    }
    ~ScriptedSession() override { logOff(); }

    std::unique_ptr<StreamStatement> prepare(const BoundText& aText, std::size_t) override {
        requireOpen();
        return std::make_unique<ScriptedStatement>(myBackend, myIndex, aText);
    }

    // The text becomes a statement with no variables, so it is recorded like a prepared one; the
    // statement is destroyed as soon as it has run.
    void executeDirect(const std::string& aText) override {
        BoundText text;
        text.serverText = aText;
        prepare(text, 1)->execute(StreamRow());
    }

    void commit() override {
        requireOpen();
        // A commit that fails here, or by a rule matching "COMMIT", is not recorded and leaves the
        // state uncommitted.
        myBackend.failHere();
        ScriptedAnswer* answer = myBackend.answerFor("COMMIT");
        if (answer != nullptr && answer->error) throw *answer->error;
        if (myBackend.state != nullptr) myBackend.state->commit(myIndex);
        myBackend.events.push_back("commit " + std::to_string(myIndex));
        myBackend.transcript.push_back("COMMIT " + std::to_string(myIndex));
    }

    void rollback() override {
        requireOpen();
        // Only a severed backend fails a rollback: failAt, failOnlyAt and pauseAt do not apply
        // here.
        if (myBackend.isSevered()) throw myBackend.failure;
        ScriptedAnswer* answer = myBackend.answerFor("ROLLBACK");
        if (answer != nullptr && answer->error) throw *answer->error;
        if (myBackend.state != nullptr) myBackend.state->rollback(myIndex);
        myBackend.events.push_back("rollback " + std::to_string(myIndex));
        myBackend.transcript.push_back("ROLLBACK " + std::to_string(myIndex));
    }

    void logOff() override {
        // The myOff flag makes logging off happen once. A session that sever already ended is no
        // longer in liveSessions, so the state does not end it twice, though the event is still
        // logged.
        if (myOff) return;
        myOff = true;
        --myBackend.openSessions;
        myBackend.events.push_back("logoff " + std::to_string(myIndex));
        auto& live = myBackend.liveSessions;
        const auto found = std::find(live.begin(), live.end(), myIndex);
        if (found == live.end()) return;
        live.erase(found);
        if (myBackend.state != nullptr) myBackend.state->endSession(myIndex);
    }

private:
    void requireOpen() const {
        if (myOff) throw StreamError(kStreamNotOpen, "The session has ended");
    }

    ScriptedBackend& myBackend;
    int myIndex;
    bool myOff = false;
};

}  // namespace

void ScriptedBackend::initialise() { ++initialised; }

void ScriptedBackend::failHere() {
    // The count is taken before this entry is added, so pauseAt = 2 stops the third entry; the
    // checks below use this count even when meanwhile adds entries.
    const long entries = static_cast<long>(transcript.size());
    if (entries == pauseAt && whilePaused) {
        // Once: what runs meanwhile may itself run on this backend.
        std::function<void()> meanwhile = std::move(whilePaused);
        whilePaused = nullptr;
        meanwhile();
    }
    // With failAt = 3 the entries at counts 3, 4 and on throw; with failOnlyAt = 3 only count 3
    // throws.
    if (mySevered || (failAt >= 0 && entries >= failAt) || entries == failOnlyAt) throw failure;
}

void ScriptedBackend::sever() {
    mySevered = true;
    // A moved-from vector is valid but unspecified, so it is cleared to leave it empty; the
    // session objects still live but no longer count as live.
    const std::vector<int> ended = std::move(liveSessions);
    liveSessions.clear();
    events.push_back("severed");
    if (state == nullptr) return;
    for (int session : ended) state->endSession(session);
}

std::unique_ptr<StreamSession> ScriptedBackend::logOn(const std::string& aUser,
                                                      const std::string&,
                                                      const std::string& aDatabase) {
    // logOnError is never cleared, so every log-on fails while it is set. A failed log-on takes no
    // number.
    if (logOnError) throw *logOnError;
    if (mySevered) throw failure;
    // With firstSession 10, sessions are numbered 10, 11 and on.
    int index = firstSession + sessionsMade++;
    liveSessions.push_back(index);
    events.push_back("logon " + std::to_string(index) + " " + aUser + "@" + aDatabase);
    return std::make_unique<ScriptedSession>(*this, index);
}

ScriptedBackend& ScriptedBackend::on(const std::string& aPart, ScriptedAnswer anAnswer) {
    // Rules are appended, so among matching rules the one added first answers.
    myRules.emplace_back(aPart, std::move(anAnswer));
    return *this;
}

ScriptedBackend& ScriptedBackend::rows(const std::string& aPart, std::vector<StreamRow> aRows,
                                       int aTimes) {
    ScriptedAnswer answer;
    answer.rows = std::move(aRows);
    answer.times = aTimes;
    return on(aPart, std::move(answer));
}

ScriptedBackend& ScriptedBackend::outputs(const std::string& aPart, StreamRow anOutputs,
                                          int aTimes) {
    ScriptedAnswer answer;
    answer.outputs = std::move(anOutputs);
    answer.times = aTimes;
    return on(aPart, std::move(answer));
}

ScriptedBackend& ScriptedBackend::fails(const std::string& aPart, int aCode,
                                        const std::string& aMessage, int aTimes) {
    ScriptedAnswer answer;
    answer.error = StreamError(aCode, aMessage);
    answer.times = aTimes;
    return on(aPart, std::move(answer));
}

// A rule with times 0 is skipped, which lets a later rule answer; negative times never drop. An
// empty part matches every text. The returned pointer points into myRules, and adding a rule may
// move the vector's elements.
ScriptedAnswer* ScriptedBackend::answerFor(const std::string& aText, bool aConsume) {
    for (auto& rule : myRules) {
        const bool exact = !rule.first.empty() && rule.first[0] == '=';
        const bool matches = exact ? aText == rule.first.substr(1)
                                   : aText.find(rule.first) != std::string::npos;
        if (rule.second.times == 0 || !matches) continue;
        if (aConsume && rule.second.times > 0) --rule.second.times;
        return &rule.second;
    }
    return nullptr;
}

std::vector<std::string> ScriptedBackend::texts(int aSession) const {
    std::vector<std::string> result;
    for (const ScriptedRun& each : runs) {
        // A negative session gives the texts of all runs; commits and rollbacks are not included.
        if (aSession < 0 || each.session == aSession) result.push_back(each.text);
    }
    return result;
}

int ScriptedBackend::count(const std::string& aPart) const {
    int n = 0;
    for (const ScriptedRun& each : runs) {
        // A run counts once however often aPart occurs in it.
        if (each.text.find(aPart) != std::string::npos) ++n;
    }
    return n;
}

StreamValue integerValue(long long aValue) { return StreamValue::ofInteger(aValue); }
StreamValue realValue(double aValue) { return StreamValue::ofReal(aValue); }
StreamValue textValue(const std::string& aValue) { return StreamValue::ofText(aValue); }
StreamValue nullValue() { return StreamValue(); }
// The LOB is not null and reads from its start.
StreamValue lobValue(const std::string& aContent) {
    return StreamValue::ofLob(std::make_shared<ScriptedLob>(aContent));
}

}  // namespace oratest
