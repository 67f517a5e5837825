// ScriptedSchema.cpp: the texts the schema follows, and its answers.
#include "ScriptedSchema.h"

#include "tests/support/TextPieces.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace oratest {

namespace {

// Upper-cases byte by byte through unsigned char, so a byte above 127 reaches std::toupper as a
// valid non-negative value.
std::string upper(std::string aText) {
    for (char& c : aText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return aText;
}

// The words of a text, a quoted name without its quotes (the driver writes
// a quoted name in capitals, as the dictionary keeps it).
std::vector<std::string> words(const std::string& aText) {
    // Splits on whitespace only, so "INDEX I ON T(ID)" keeps "T(ID)" as one word; quotes are
    // removed anywhere in a word, not just at its ends.
    std::istringstream in(aText);
    std::vector<std::string> all;
    std::string word;
    while (in >> word) {
        word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
        all.push_back(word);
    }
    return all;
}

// A name as the dictionary keeps it: upper case, without its quotes and
// without what follows it ("Desk(KovObjectID" gives "DESK", "\"ORDER\"("
// gives "ORDER").
std::string nameIn(std::string aWord) {
    // Everything from the first '(' on is cut; with no '(' find gives npos, which substr takes as
    // the whole rest of the word.
    aWord.erase(std::remove(aWord.begin(), aWord.end(), '"'), aWord.end());
    return upper(aWord.substr(0, aWord.find('(')));
}

[[noreturn]] void refuse(int aCode, const std::string& aMessage) {
    // Every refusal leaves through this throw, and each caller checks before it writes, so a
    // refused text leaves the schema as it was.
    throw StreamError(aCode, aMessage);
}

[[noreturn]] void missing() { refuse(942, "ORA-00942: table or view does not exist"); }

[[noreturn]] void inUse() { refuse(955, "ORA-00955: name is already used by an existing object"); }

// The columns of a CREATE TABLE text as user_tab_columns shows them.
std::vector<StreamRow> columnsOf(const std::string& aText) {
    // The column list runs from the first '(' to the last ')'; depth counts nested brackets so the
    // comma in "NUMBER(10,2)" stays inside its column instead of splitting it.
    const std::size_t open = aText.find('(');
    const std::size_t close = aText.rfind(')');
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = aText[i];
        if (c == ',' && depth == 0) {
            pieces.push_back(piece);
            piece.clear();
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        piece += c;
    }
    // The last column has no comma after it, so it is pushed once the loop ends.
    pieces.push_back(piece);
    std::vector<StreamRow> columns;
    for (const std::string& each : pieces) {
        const std::vector<std::string> w = words(each);
        // The type is the second word cut at its bracket, "VARCHAR2(40)" giving VARCHAR2; a piece
        // with fewer than two words makes at() throw std::out_of_range.
        const std::string type = upper(w.at(1).substr(0, w.at(1).find('(')));
        long long figure = 0;
        const std::size_t at = w.at(1).find('(');
        // std::stoll reads the leading digits and stops at the ')' or ',', so "VARCHAR2(40)" gives
        // 40 and "NUMBER(10,2)" gives 10.
        if (at != std::string::npos) figure = std::stoll(w.at(1).substr(at + 1));
        const bool text = type == "VARCHAR2";
        // A VARCHAR2 puts its figure in the character length and has no precision; any other type
        // puts a positive figure in precision, else null, and scale is always 0. Example: "ID
        // NUMBER(10)" gives ID, NUMBER, 10, 0, 0, and "NAME VARCHAR2(40)" gives NAME, VARCHAR2,
        // null, 0, 40.
        columns.push_back({textValue(upper(w.at(0))), textValue(type),
                           figure > 0 && !text ? integerValue(figure) : nullValue(),
                           integerValue(0), integerValue(text ? figure : 0)});
    }
    return columns;
}

std::string columnText(const StreamRow& aColumn) {
    // Digits are glued to the type, so ID NUMBER with precision 10 reads "ID NUMBER10"; scale is
    // never written, so sameAs does not compare it.
    std::string text = aColumn.at(0).text + " " + aColumn.at(1).text;
    if (aColumn.at(2).kind == StreamValue::Integer) text += std::to_string(aColumn.at(2).integer);
    if (aColumn.at(4).integer > 0) text += std::to_string(aColumn.at(4).integer);
    return text;
}

}  // namespace

// The session's own uncommitted change wins, and a deletion kept as none hides the committed row,
// so the session reads no row; other sessions' changes are never seen here.
std::optional<int> ScriptedSchema::read(int aSession, const Key& aKey) const {
    const auto session = myChanged.find(aSession);
    if (session != myChanged.end()) {
        const auto changed = session->second.find(aKey);
        if (changed != session->second.end()) return changed->second;
    }
    const auto stored = versions.find(aKey);
    if (stored == versions.end()) return std::nullopt;
    return stored->second;
}

// Committed rows plus this session's uncommitted copies; an unknown table counts 0. Example: 5
// committed and 3 copied by session 2 gives 8 for session 2 and 5 for every other session.
long ScriptedSchema::rowsOf(int aSession, const std::string& aTable) const {
    const auto table = tables.find(aTable);
    long rows = table == tables.end() ? 0 : table->second.rows;
    const auto session = myCopied.find(aSession);
    if (session != myCopied.end()) {
        const auto copied = session->second.find(aTable);
        if (copied != session->second.end()) rows += copied->second;
    }
    return rows;
}

void ScriptedSchema::holdRow(int aSession, const Key& aKey) const {
    for (const auto& [session, changed] : myChanged) {
        // Only another session's uncommitted change blocks; this session's own change or a
        // committed row does not, and the refusal comes at once instead of a wait.
        if (session != aSession && changed.count(aKey) > 0) {
            refuse(30006, "ORA-30006: resource busy; acquire with WAIT timeout expired");
        }
    }
}

void ScriptedSchema::holdTable(int aSession, const std::string& aTable) const {
    for (const auto& [session, copied] : myCopied) {
        // A table another session has copied rows into and not committed refuses this session's
        // DDL on it and further copies into it.
        if (session != aSession && copied.count(aTable) > 0) {
            refuse(54, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout "
                       "expired");
        }
    }
}

void ScriptedSchema::commit(int aSession) {
    // operator[] makes an empty entry for a session with no changes; the erase below removes it
    // again.
    for (const auto& [key, version] : myChanged[aSession]) {
        if (version) {
            versions[key] = *version;
        } else {
            versions.erase(key);
        }
    }
    for (const auto& [table, rows] : myCopied[aSession]) {
        const auto found = tables.find(table);
        // Copied rows are added only to a table still kept under that name.
        if (found != tables.end()) found->second.rows += rows;
    }
    myChanged.erase(aSession);
    myCopied.erase(aSession);
    // Only locks taken with release-on-commit go here; the others stay until RELEASE or
    // endSession.
    releaseLocks(aSession, false);
}

void ScriptedSchema::rollback(int aSession) {
    myChanged.erase(aSession);
    myCopied.erase(aSession);
    releaseLocks(aSession, false);
}

void ScriptedSchema::endSession(int aSession) {
    rollback(aSession);
    // The rollback has already dropped the on-commit locks; this call drops the rest of the
    // session's locks.
    releaseLocks(aSession, true);
}

void ScriptedSchema::releaseLocks(int aSession, bool anAll) {
    for (auto each = userLocks.begin(); each != userLocks.end();) {
        if (each->second.session == aSession && (anAll || each->second.releaseOnCommit)) {
            // erase returns the next iterator, so advancing only in the else branch visits each
            // lock once while removing.
            each = userLocks.erase(each);
        } else {
            ++each;
        }
    }
}

// Returns false for any text without ALLOCATE_UNIQUE so run tries the next kind; otherwise it
// always answers with one output, 0 when the text has neither REQUEST nor RELEASE.
bool ScriptedSchema::userLock(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) {
    const std::string allocate = "DBMS_LOCK.ALLOCATE_UNIQUE(";
    const std::size_t start = aText.find(allocate);
    if (start == std::string::npos) return false;
    const std::size_t end = aText.find(", lock_handle)", start);
    // The lock name is the text between "ALLOCATE_UNIQUE(" and ", lock_handle)" as written, quotes
    // included, so a name must be spelt the same way each time to meet the same lock.
    const std::string name = aText.substr(start + allocate.size(),
                                          end - start - allocate.size());
    // ALLOCATE_UNIQUE commits.
    commit(aSession);
    // The lookup comes after the commit, which may already have released an on-commit lock of this
    // session, so such a lock is taken afresh.
    const auto held = userLocks.find(name);
    int answer = 0;
    if (aText.find("DBMS_LOCK.REQUEST(") != std::string::npos) {
        if (held == userLocks.end()) {
            // Release-on-commit is read from a ", TRUE)" anywhere in the text.
            const bool onCommit = aText.find(", TRUE)") != std::string::npos;
            userLocks[name] = UserLock{aSession, onCommit};
        } else {
            // A held lock is never taken over: 4 when this session already holds it, 1 when
            // another does, since the other session cannot release it while this one runs.
            answer = held->second.session == aSession ? 4 : 1;
        }
    } else if (aText.find("DBMS_LOCK.RELEASE(") != std::string::npos) {
        if (held != userLocks.end() && held->second.session == aSession) {
            userLocks.erase(held);
        } else {
            // Releasing a free lock or another session's lock answers 4 and leaves it as it is.
            answer = 4;
        }
    }
    anAnswer.outputs = {integerValue(answer)};
    return true;
}

bool ScriptedSchema::run(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) {
    // Lock blocks and catalogue queries are tried before the verb tests, so a query naming
    // kovmodel is answered as a read and not taken for a change.
    if (userLock(aSession, aText, anAnswer)) return true;
    if (query(aSession, aText, anAnswer)) return true;
    const std::vector<std::string> w = words(aText);
    // Fewer than two words cannot be a change, so the text goes back unhandled.
    if (w.size() < 2) return false;
    const std::string verb = upper(w[0]);
    if (verb == "CREATE" || verb == "ALTER" || verb == "DROP") {
        // Oracle commits the session's work before and after a DDL text.
        commit(aSession);
        // change writes straight into the committed state, so no second commit is needed; a
        // refusal from it comes after the first commit has already happened.
        change(aSession, aText);
        return true;
    }
    // " kovmodel" is matched in lower case, as the driver writes it; the copy test comes after, so
    // a text naming kovmodel is never taken for a copy.
    if (aText.find(" kovmodel") != std::string::npos &&
        (verb == "INSERT" || verb == "UPDATE" || verb == "DELETE")) {
        changeVersions(aSession, aText);
        return true;
    }
    if (verb == "INSERT" && aText.find(" SELECT ") != std::string::npos) {
        copyRows(aSession, aText);
        return true;
    }
    // Returning false leaves the text to the backend's default answer.
    return false;
}

void ScriptedSchema::copyRows(int aSession, const std::string& aText) {
    // The target is the third word, "INSERT INTO Desk(a) SELECT a FROM X" giving DESK; the source
    // is everything after the last " FROM ", so the text must end with the source name.
    const std::string target = nameIn(words(aText).at(2));
    const std::string source = nameIn(aText.substr(aText.rfind(" FROM ") + 6));
    if (tables.count(target) == 0 || tables.count(source) == 0) missing();
    holdTable(aSession, target);
    // The source is counted as this session sees it, so rows copied into it earlier and not
    // committed are copied on too; the target's gain waits in myCopied until commit.
    myCopied[aSession][target] += rowsOf(aSession, source);
}

bool ScriptedSchema::query(int aSession, const std::string& aText, ScriptedAnswer& anAnswer) const {
    const std::vector<std::string> named = kovtest::quotedLiterals(aText);
    // Only a text starting with lower-case "select 1 from " is an existence check; an existing
    // table or view gives one row holding 1, and any other name gives ORA-00942.
    if (aText.rfind("select 1 from ", 0) == 0) {
        const std::string name = nameIn(aText.substr(14));
        if (tables.count(name) == 0 && views.count(name) == 0) missing();
        anAnswer.rows = {{integerValue(1)}};
        return true;
    }
    if (aText.rfind("SELECT version FROM kovmodel", 0) == 0) {
        const std::optional<int> version = read(aSession, {named.at(0), named.at(1)});
        // With no row the answer stays empty, which is how a missing kovmodel row reads.
        if (version) anAnswer.rows = {{integerValue(*version)}};
        return true;
    }
    if (aText.find("FROM user_tab_columns") != std::string::npos) {
        // The quoted table name is looked up as written, without upper-casing, so it must already
        // be in capitals.
        auto table = tables.find(named.at(0));
        if (table != tables.end()) anAnswer.rows = table->second.columns;
        return true;
    }
    // This test must come before the plain "FROM user_indexes" one below, which would match the
    // same text and list a table's indices instead.
    if (aText.find("FROM user_indexes WHERE index_name = ") != std::string::npos) {
        for (const auto& table : tables) {
            if (table.second.indices.count(named.at(0)) > 0) {
                anAnswer.rows = {{textValue(named.at(0))}};
            }
        }
        return true;
    }
    if (aText.find("FROM user_objects") != std::string::npos) {
        for (const auto& package : packages) {
            // One row per kind kept for the name: a package with spec and body gives two rows,
            // "PACKAGE BODY" and "PACKAGE", in set order.
            if (package.first == named.at(0)) anAnswer.rows.push_back({textValue(package.second)});
        }
        return true;
    }
    if (aText.find("FROM user_indexes") != std::string::npos) {
        auto table = tables.find(named.at(0));
        if (table == tables.end()) return true;
        for (const std::string& index : table->second.indices) {
            anAnswer.rows.push_back({textValue(index)});
        }
        return true;
    }
    if (aText.find("FROM user_views") != std::string::npos) {
        if (views.count(named.at(0)) > 0) anAnswer.rows = {{textValue(named.at(0))}};
        return true;
    }
    if (aText.find("from user_sequences") != std::string::npos) {
        // The answer is the one name, whatever the text asks, and only once a CREATE SEQUENCE has
        // run.
        if (sequence) anAnswer.rows = {{textValue("KOVOBJECTID")}};
        return true;
    }
    return false;
}

void ScriptedSchema::change(int aSession, const std::string& aText) {
    const std::vector<std::string> w = words(aText);
    std::vector<std::string> u;
    for (const std::string& each : w) u.push_back(upper(each));
    // A table, view or the created sequence holds a name; index names are checked apart through
    // tableOfIndex, which keeps them unique across all tables.
    const auto taken = [&](const std::string& aName) {
        return tables.count(aName) > 0 || views.count(aName) > 0 ||
               (sequence && aName == "KOVOBJECTID");
    };
    const auto tableOfIndex = [&](const std::string& anIndex) -> Table* {
        for (auto& table : tables) {
            if (table.second.indices.count(anIndex) > 0) return &table.second;
        }
        return nullptr;
    };
    // DDL changes the committed state directly; run has already committed the session.
    if (u[0] == "CREATE" && u[1] == "TABLE") {
        const std::string name = nameIn(w[2]);
        if (taken(name)) inUse();
        tables[name].columns = columnsOf(aText);
    } else if (u[0] == "CREATE" && (u[1] == "INDEX" || (u[1] == "UNIQUE" && u[2] == "INDEX"))) {
        const std::size_t at = u[1] == "INDEX" ? 2 : 3;
        const std::string index = u.at(at);
        const std::string table = nameIn(w.at(at + 2));
        if (tables.count(table) == 0) missing();
        if (tableOfIndex(index) != nullptr) inUse();
        tables[table].indices.insert(index);
    } else if (u[0] == "CREATE" && u[1] == "VIEW") {
        const std::string name = nameIn(w[2]);
        if (taken(name)) inUse();
        views.insert(name);
    } else if (u[0] == "CREATE" && u[1] == "SEQUENCE") {
        // Only the flag is kept, not the name, so a CREATE SEQUENCE of any name sets it.
        if (taken(u[2])) inUse();
        sequence = true;
    } else if (u[0] == "ALTER" && u[1] == "TABLE" && u.size() == 6 && u[3] == "RENAME") {
        // Matches exactly "ALTER TABLE A RENAME TO B", six words.
        holdTable(aSession, u[2]);
        // Extracting the node carries the columns, indices and rows to the new name unchanged; if
        // the new name is taken the node goes back under the old name before the refusal.
        auto node = tables.extract(u[2]);
        if (node.empty()) missing();
        if (taken(u[5])) {
            tables.insert(std::move(node));
            inUse();
        }
        node.key() = u[5];
        tables.insert(std::move(node));
    } else if (u[0] == "ALTER" && u[1] == "INDEX" && u.size() == 6 && u[3] == "RENAME") {
        // The index is found across all tables and stays on its own table under the new name.
        Table* table = tableOfIndex(u[2]);
        if (table == nullptr) refuse(1418, "ORA-01418: specified index does not exist");
        if (tableOfIndex(u[5]) != nullptr) inUse();
        table->indices.erase(u[2]);
        table->indices.insert(u[5]);
    } else if (u[0] == "DROP" && u[1] == "TABLE") {
        holdTable(aSession, u[2]);
        // Dropping a table drops its indices with it, since they live in its entry.
        if (tables.erase(u[2]) == 0) missing();
    } else if (u[0] == "DROP" && u[1] == "VIEW") {
        if (views.erase(u[2]) == 0) missing();
    } else if (u[0] == "CREATE" && u.size() > 5 && u[1] == "OR" && u[3] == "PACKAGE") {
        const bool body = u[4] == "BODY";
        // "CREATE OR REPLACE PACKAGE [BODY] name ..." needs more than five words; a repeated
        // package adds nothing to the set.
        packages.insert({u[body ? 5 : 4], body ? "PACKAGE BODY" : "PACKAGE"});
    } else if (u[0] == "DROP" && u[1] == "PACKAGE") {
        // Spec and body both go; a package that is not kept is ignored, with no refusal.
        packages.erase({u[2], "PACKAGE"});
        packages.erase({u[2], "PACKAGE BODY"});
    }
}

void ScriptedSchema::changeVersions(int aSession, const std::string& aText) {
    const std::vector<std::string> named = kovtest::quotedLiterals(aText);
    const Key key{named.at(0), named.at(1)};
    // The lock check comes before the read, so a row another session is inserting refuses this
    // session although it cannot see that row yet.
    holdRow(aSession, key);
    const std::optional<int> row = read(aSession, key);
    if (aText.rfind("INSERT", 0) == 0) {
        if (row) refuse(1, "ORA-00001: unique constraint (KOVMODEL_PK) violated");
        // The version is the number after the last comma: "... VALUES ('A', 'B', 3)" gives 3, stoi
        // stopping at ')'.
        myChanged[aSession][key] = std::stoi(aText.substr(aText.rfind(',') + 1));
    } else if (aText.rfind("UPDATE", 0) == 0) {
        // Updating a row this session cannot see changes nothing, as with zero rows updated.
        if (row) myChanged[aSession][key] = std::stoi(aText.substr(aText.find("version = ") + 10));
    } else if (row) {
        myChanged[aSession][key] = std::nullopt;
    }
}

bool ScriptedSchema::sameAs(const ScriptedSchema& anOther) const {
    // Only what describe writes is compared: user locks, the sequence flag and uncommitted work
    // are left out.
    return describe() == anOther.describe();
}

std::string ScriptedSchema::describe() const {
    std::string text;
    // Maps and sets iterate in key order, so equal contents give equal text whatever order they
    // were built in.
    for (const auto& table : tables) {
        text += "table " + table.first + " (";
        for (const StreamRow& column : table.second.columns) text += columnText(column) + ", ";
        text += ") rows " + std::to_string(table.second.rows) + " indices";
        for (const std::string& index : table.second.indices) text += " " + index;
        text += "\n";
    }
    for (const std::string& view : views) text += "view " + view + "\n";
    for (const auto& package : packages) {
        text += package.second + " " + package.first + "\n";
    }
    for (const auto& version : versions) {
        text += "kovmodel " + version.first.first + " " + version.first.second + " " +
                std::to_string(version.second) + "\n";
    }
    return text;
}

}  // namespace oratest
