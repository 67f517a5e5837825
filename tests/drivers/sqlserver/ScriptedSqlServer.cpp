// ScriptedSqlServer.cpp: the texts the miniature SQL Server follows, its
// answers and its transactions.
#include "ScriptedSqlServer.h"

#include "tests/support/TextPieces.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace msqltest {

using scripted::Answer;
using scripted::Null;
using scripted::Row;

namespace {

// A refusal, as the server reports it.
struct Refusal {
    // Carries a SQLSTATE and its message from deep inside the handling of one text up to the catch
    // in run, which turns it into a failed answer.
    std::string state;
    std::string message;
};

// Never returns. Objects held earlier in the same text stay held by the connection, because only
// the throw leaves; they go at its commit, rollback or session end.
[[noreturn]] void refuse(const std::string& aState, const std::string& aMessage) {
    throw Refusal{aState, aMessage};
}

// Casts to unsigned char before std::tolower, since a negative char value is undefined there; used
// so that names and statement starts compare without regard to case.
std::string lower(std::string aText) {
    for (char& c : aText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return aText;
}

// Compares only the first aStart.size() characters. A text shorter than aStart matches only if the
// two are equal apart from case.
bool startsWith(const std::string& aText, const std::string& aStart) {
    return lower(aText.substr(0, aStart.size())) == lower(aStart);
}

// A name as the database knows it: without brackets and what follows it
// ("Car(KovObjectID" gives "car", "[Order]" gives "order").
std::string nameIn(std::string aWord) {
    aWord = aWord.substr(0, aWord.find('('));
    aWord.erase(std::remove(aWord.begin(), aWord.end(), '['), aWord.end());
    aWord.erase(std::remove(aWord.begin(), aWord.end(), ']'), aWord.end());
    return lower(aWord);
}

// Splits on whitespace only, so punctuation stays attached: "car(KovObjectID" is one word, which
// nameIn then trims.
std::vector<std::string> words(const std::string& aText) {
    std::istringstream in(aText);
    std::vector<std::string> all;
    std::string word;
    while (in >> word) all.push_back(word);
    return all;
}

// A column of a CREATE TABLE text as INFORMATION_SCHEMA.COLUMNS shows it.
Row columnOf(const std::string& aPiece) {
    // The piece needs a name and a declared type as its first two words. For "Name varchar(40)
    // NULL" the type is "varchar" and figure is 40, giving {name, "varchar", 40, null, null}. For
    // "numeric(10,2)" std::stoll stops at the comma, giving precision 10; scale is always reported
    // as 0.
    const std::vector<std::string> w = words(aPiece);
    const std::string declared = w.at(1);
    const std::string type = lower(declared.substr(0, declared.find('(')));
    long long figure = 0;
    if (declared.find('(') != std::string::npos) {
        figure = std::stoll(declared.substr(declared.find('(') + 1));
    }
    const std::string name = nameIn(w.at(0));
    if (type == "numeric" || type == "decimal") return Row{name, type, Null{}, figure, 0LL};
    if (type == "varchar" || type == "char") return Row{name, type, figure, Null{}, Null{}};
    // text and image report the fixed length 2147483647 that the catalogue shows for them,
    // whatever the declaration says.
    if (type == "text" || type == "image") return Row{name, type, 2147483647LL, Null{}, Null{}};
    // real and float have no length in the text, so their catalogue precision is fixed: 24 and 53.
    if (type == "real") return Row{name, type, Null{}, 24LL, Null{}};
    if (type == "float") return Row{name, type, Null{}, 53LL, Null{}};
    return Row{name, type, Null{}, Null{}, Null{}};
}

// Takes what lies between the first '(' and the last ')' and splits it at commas of depth 0 only,
// so the comma inside "numeric(10,2)" stays in its column. For "CREATE TABLE car(Id numeric(10,0),
// Name varchar(40))" this gives two rows. The last piece is pushed after the loop because no comma
// ends it.
std::vector<Row> columnsOf(const std::string& aText) {
    const std::size_t open = aText.find('(');
    const std::size_t close = aText.rfind(')');
    std::vector<Row> columns;
    std::string piece;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = aText[i];
        if (c == ',' && depth == 0) {
            columns.push_back(columnOf(piece));
            piece.clear();
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        piece += c;
    }
    columns.push_back(columnOf(piece));
    return columns;
}

// Only numbers and texts are printed as themselves; any other cell, such as Null, prints as "-".
std::string cellText(const scripted::Cell& aCell) {
    if (const auto* number = std::get_if<long long>(&aCell)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&aCell)) return *text;
    return "-";
}

// Objects are keyed "kind:name"; the kinds are table, view, procedure and version, and copyObject
// reads the kind back from the part before ':'.
std::string tableObject(const std::string& aName) { return "table:" + aName; }

}  // namespace

// A connection's work content holds only the objects it has taken with hold. So its content is
// consulted only for an object listed in its work; everything else is read from committed.
const ScriptedSqlServer::Content& ScriptedSqlServer::seen(int aConnection,
                                                          const std::string& anObject) const {
    const auto work = myWork.find(aConnection);
    if (work != myWork.end() && work->second.objects.count(anObject) > 0) {
        return work->second.content;
    }
    return committed;
}

// Copies one object in either direction. An object missing in aFrom is erased from aTo, so a
// commit also carries drops and renames away. A version object "version:Fleet|MODEL" becomes the
// key {"Fleet", "MODEL"}.
void ScriptedSqlServer::copyObject(const Content& aFrom, Content& aTo,
                                   const std::string& anObject) const {
    const std::string kind = anObject.substr(0, anObject.find(':'));
    const std::string name = anObject.substr(anObject.find(':') + 1);
    if (kind == "table") {
        const auto found = aFrom.tables.find(name);
        if (found == aFrom.tables.end()) {
            aTo.tables.erase(name);
        } else {
            aTo.tables[name] = found->second;
        }
    } else if (kind == "view" || kind == "procedure") {
        const std::set<std::string>& from = kind == "view" ? aFrom.views : aFrom.procedures;
        std::set<std::string>& to = kind == "view" ? aTo.views : aTo.procedures;
        if (from.count(name) > 0) {
            to.insert(name);
        } else {
            to.erase(name);
        }
    } else {
        const Key key{name.substr(0, name.find('|')), name.substr(name.find('|') + 1)};
        const auto found = aFrom.versions.find(key);
        if (found == aFrom.versions.end()) {
            aTo.versions.erase(key);
        } else {
            aTo.versions[key] = found->second;
        }
    }
}

// Refuses at once with HYT00 while any other connection holds the object, which stands for a lock
// wait that runs out. The committed state is copied only the first time the connection takes an
// object, so its later changes are not overwritten by a second hold.
ScriptedSqlServer::Content& ScriptedSqlServer::hold(int aConnection,
                                                    const std::string& anObject) {
    for (const auto& [connection, work] : myWork) {
        if (connection != aConnection && work.objects.count(anObject) > 0) {
            refuse("HYT00", "Lock request time out period exceeded.");
        }
    }
    Work& work = myWork[aConnection];
    if (work.objects.insert(anObject).second) copyObject(committed, work.content, anObject);
    return work.content;
}

// A connection that never took an object has nothing to commit. Otherwise each held object is
// copied back to committed and the work is dropped, freeing its objects for other connections.
void ScriptedSqlServer::commit(int aConnection) {
    const auto work = myWork.find(aConnection);
    if (work == myWork.end()) return;
    for (const std::string& object : work->second.objects) {
        copyObject(work->second.content, committed, object);
    }
    myWork.erase(work);
}

// Drops the work uncommitted; committed is untouched.
void ScriptedSqlServer::rollback(int aConnection) { myWork.erase(aConnection); }

// Besides undoing the transaction, frees every application lock the connection owns. Locks belong
// to the session, not to myWork, so this is the only place other than sp_releaseapplock that frees
// them.
void ScriptedSqlServer::endSession(int aConnection) {
    rollback(aConnection);
    for (auto each = appLocks.begin(); each != appLocks.end();) {
        if (each->second == aConnection) {
            each = appLocks.erase(each);
        } else {
            ++each;
        }
    }
}

// Returns true for every text it recognises, including refused ones, which come back as a failed
// answer; false leaves the text unanswered here. Lock calls are matched anywhere in the text,
// other statements by how they start.
bool ScriptedSqlServer::run(int aConnection, const std::string& aText, Answer& anAnswer) {
    try {
        const std::vector<std::string> w = words(aText);
        const std::vector<std::string> named = kovtest::quotedLiterals(aText);
        // The fourth word after "select" is the name. A table or view found gives a success with
        // no rows; otherwise 42S02 names it as written.
        if (startsWith(aText, "select distinct 1 from ")) {
            const std::string name = nameIn(w.at(4));
            if (seen(aConnection, tableObject(name)).tables.count(name) == 0 &&
                seen(aConnection, "view:" + name).views.count(name) == 0) {
                refuse("42S02", "Invalid object name '" + w.at(4) + "'.");
            }
            return true;
        }
        // The resource is the first quoted literal. The answer is 0 when the lock is free or
        // already this connection's (nothing is counted twice), and -1 when another connection
        // holds it. Commit and rollback do not touch appLocks.
        if (aText.find("sp_getapplock") != std::string::npos) {
            const auto held = appLocks.find(named.at(0));
            long long result = 0;
            if (held == appLocks.end()) {
                appLocks[named.at(0)] = aConnection;
            } else if (held->second != aConnection) {
                result = -1;
            }
            anAnswer.rows = {Row{result}};
            return true;
        }
        // Releasing a lock that is absent or owned by another connection is refused with 42000.
        if (aText.find("sp_releaseapplock") != std::string::npos) {
            const auto held = appLocks.find(named.at(0));
            if (held == appLocks.end() || held->second != aConnection) {
                refuse("42000", "Cannot release the application lock (Database Principal: "
                                "'public', Resource: '" +
                                    named.at(0) + "') because it is not currently held.");
            }
            appLocks.erase(held);
            return true;
        }
        // nextID advances on each call and is not part of any transaction, so a rollback does not
        // give ids back.
        if (startsWith(aText, "{ CALL kov_getobjectid }")) {
            if (seen(aConnection, "procedure:kov_getobjectid").procedures.count("kov_getobjectid") ==
                0) {
                refuse("42000", "Could not find stored procedure 'kov_getobjectid'.");
            }
            anAnswer.rows = {Row{static_cast<long long>(nextID++)}};
            return true;
        }
        // Reads through seen, so a connection sees its own uncommitted version. A missing row
        // gives an answer with no rows.
        if (startsWith(aText, "SELECT version FROM kovmodel")) {
            const std::string object = "version:" + named.at(0) + "|" + named.at(1);
            const Content& content = seen(aConnection, object);
            const auto found = content.versions.find({named.at(0), named.at(1)});
            if (found != content.versions.end()) anAnswer.rows = {Row{(long long)found->second}};
            return true;
        }
        // Any INSERT, UPDATE or DELETE naming kovmodel is taken as a change of a version row.
        if (aText.find("kovmodel") != std::string::npos &&
            (startsWith(aText, "INSERT") || startsWith(aText, "UPDATE") ||
             startsWith(aText, "DELETE"))) {
            changeVersions(aConnection, aText, anAnswer);
            return true;
        }
        // The first quoted literal, in lower case, names the table; an unknown table gives no
        // rows.
        if (aText.find("INFORMATION_SCHEMA.COLUMNS") != std::string::npos) {
            const std::string name = lower(named.at(0));
            const Content& content = seen(aConnection, tableObject(name));
            const auto table = content.tables.find(name);
            if (table != content.tables.end()) anAnswer.rows = table->second.columns;
            return true;
        }
        // The checks of values a new type cannot keep find none.
        if (startsWith(aText, "SELECT COUNT(*) FROM ")) {
            // One row holding a count of 0.
            anAnswer.rows = {Row{0LL}};
            return true;
        }
        // Reads of stored values give an answer with no rows.
        if (startsWith(aText, "SELECT KovObjectID, ")) return true;
        if (startsWith(aText, "CREATE TABLE ")) {
            createTable(aConnection, aText);
            return true;
        }
        if (startsWith(aText, "CREATE INDEX ") || startsWith(aText, "CREATE UNIQUE INDEX ")) {
            createIndex(aConnection, aText);
            return true;
        }
        if (startsWith(aText, "INSERT INTO kovobjectid")) {
            // Sets the row count to 1 rather than adding to it, so repeating the insert leaves one
            // row.
            hold(aConnection, tableObject("kovobjectid")).tables["kovobjectid"].rows = 1;
            anAnswer.rowCount = 1;
            return true;
        }
        // The source is read without taking it, and the target is taken. The source name is
        // everything after the last " FROM ", so the FROM clause must end the text. A source of 3
        // rows into a target of 0 leaves 3, with a row count of 3.
        if (startsWith(aText, "INSERT INTO ") && aText.find(" SELECT ") != std::string::npos) {
            const std::string target = nameIn(w.at(2));
            const std::string source = nameIn(aText.substr(aText.rfind(" FROM ") + 6));
            const Content& from = seen(aConnection, tableObject(source));
            if (from.tables.count(source) == 0) refuse("42S02", "Invalid object name '" + source + "'.");
            const long rows = from.tables.at(source).rows;
            Content& content = hold(aConnection, tableObject(target));
            if (content.tables.count(target) == 0) refuse("42S02", "Invalid object name '" + target + "'.");
            content.tables[target].rows += rows;
            anAnswer.rowCount = rows;
            return true;
        }
        if (startsWith(aText, "EXEC sp_rename ")) {
            rename(aConnection, aText);
            return true;
        }
        if (startsWith(aText, "DROP TABLE ")) {
            const std::string name = nameIn(w.at(2));
            // The table is taken even when it turns out to be absent, before the refusal.
            Content& content = hold(aConnection, tableObject(name));
            if (content.tables.erase(name) == 0) {
                refuse("42S02", "Cannot drop the table '" + w.at(2) +
                                    "', because it does not exist or you do not have "
                                    "permission.");
            }
            return true;
        }
        if (startsWith(aText, "IF OBJECT_ID(")) {
            // A drop of a procedure ('P') or view ('V') where it is there.
            const std::string kind = named.at(1) == "P" ? "procedure" : "view";
            const std::string name = lower(named.at(0));
            const Content& content = seen(aConnection, kind + ":" + name);
            const std::set<std::string>& names =
                kind == "procedure" ? content.procedures : content.views;
            // An absent object is not taken, so dropping what is not there neither changes nor
            // locks anything.
            if (names.count(name) == 0) return true;
            Content& held = hold(aConnection, kind + ":" + name);
            (kind == "procedure" ? held.procedures : held.views).erase(name);
            return true;
        }
        if (startsWith(aText, "DROP PROCEDURE ") || startsWith(aText, "DROP VIEW ")) {
            const std::string kind = startsWith(aText, "DROP VIEW ") ? "view" : "procedure";
            const std::string name = nameIn(w.at(2));
            Content& content = hold(aConnection, kind + ":" + name);
            std::set<std::string>& names = kind == "procedure" ? content.procedures : content.views;
            if (names.erase(name) == 0) {
                refuse("42000", "Cannot drop the " + kind + " '" + w.at(2) +
                                    "', because it does not exist or you do not have "
                                    "permission.");
            }
            return true;
        }
        if (startsWith(aText, "CREATE PROCEDURE ") || startsWith(aText, "CREATE VIEW ")) {
            const std::string kind = startsWith(aText, "CREATE VIEW ") ? "view" : "procedure";
            const std::string name = nameIn(w.at(2));
            Content& content = hold(aConnection, kind + ":" + name);
            // Also takes the table of the same name, so the clash check below sees this
            // connection's own copy of that table.
            hold(aConnection, tableObject(name));
            std::set<std::string>& names = kind == "procedure" ? content.procedures : content.views;
            if (names.count(name) > 0 || content.tables.count(name) > 0) {
                refuse("42S01", "There is already an object named '" + w.at(2) +
                                    "' in the database.");
            }
            names.insert(name);
            return true;
        }
    } catch (const Refusal& refusal) {
        // Every refusal still counts as handled; the client gets the SQLSTATE and message as an
        // error.
        anAnswer = scripted::failure(refusal.state, refusal.message);
        return true;
    }
    // Reached for texts no branch matched.
    return false;
}

// Takes both the table and the view of the name, so a clash with either is checked against this
// connection's own state. A new table starts with no rows and no indices.
void ScriptedSqlServer::createTable(int aConnection, const std::string& aText) {
    const std::string name = nameIn(words(aText).at(2));
    Content& content = hold(aConnection, tableObject(name));
    hold(aConnection, "view:" + name);
    if (content.tables.count(name) > 0 || content.views.count(name) > 0) {
        refuse("42S01", "There is already an object named '" + name + "' in the database.");
    }
    content.tables[name].columns = columnsOf(aText);
}

// For "CREATE INDEX ix ON car(...)" the index is word 2 and the table word 4. For "CREATE UNIQUE
// INDEX ix ON car(...)" both move one word on. The table name is taken through nameIn, which drops
// the column list.
void ScriptedSqlServer::createIndex(int aConnection, const std::string& aText) {
    const std::vector<std::string> w = words(aText);
    const std::size_t at = lower(w[1]) == "index" ? 2 : 3;
    const std::string index = lower(w.at(at));
    const std::string table = nameIn(w.at(at + 2));
    Content& content = hold(aConnection, tableObject(table));
    const auto found = content.tables.find(table);
    if (found == content.tables.end()) {
        refuse("42S02", "Cannot find the object \"" + table +
                            "\" because it does not exist or you do not have permissions.");
    }
    if (!found->second.indices.insert(index).second) {
        refuse("42S11", "The operation failed because an index or statistics with name '" +
                            index + "' already exists on table '" + table + "'.");
    }
}

// Renames tables only. Both names are taken before checking, so the whole rename commits or rolls
// back as one. The table is copied under the new name before the old one is erased.
void ScriptedSqlServer::rename(int aConnection, const std::string& aText) {
    const std::vector<std::string> named = kovtest::quotedLiterals(aText);
    const std::string from = lower(named.at(0));
    const std::string to = lower(named.at(1));
    hold(aConnection, tableObject(from));
    Content& content = hold(aConnection, tableObject(to));
    const auto found = content.tables.find(from);
    if (found == content.tables.end()) {
        refuse("42000", "Either the parameter @objname is ambiguous or the claimed @objtype "
                        "(null) is wrong.");
    }
    if (content.tables.count(to) > 0) {
        refuse("42000", "Error: The new name '" + named.at(1) +
                            "' is already in use as a object name and would cause a duplicate "
                            "that is not permitted.");
    }
    content.tables[to] = found->second;
    content.tables.erase(from);
}

// The key comes from the first two quoted literals. An INSERT reads its value from the text after
// the last comma; std::stoi skips leading spaces and stops at the closing parenthesis.
void ScriptedSqlServer::changeVersions(int aConnection, const std::string& aText,
                                       Answer& anAnswer) {
    const std::vector<std::string> named = kovtest::quotedLiterals(aText);
    const Key key{named.at(0), named.at(1)};
    Content& content = hold(aConnection, "version:" + named.at(0) + "|" + named.at(1));
    const auto found = content.versions.find(key);
    if (startsWith(aText, "INSERT")) {
        if (found != content.versions.end()) {
            refuse("23000", "Cannot insert duplicate key row in object 'dbo.kovmodel' with "
                            "unique index 'kovmodel_pk'.");
        }
        content.versions[key] = std::stoi(aText.substr(aText.rfind(',') + 1));
        anAnswer.rowCount = 1;
    } else if (startsWith(aText, "UPDATE")) {
        // Updating a missing row succeeds with no row count set, as an UPDATE that matches nothing
        // does.
        if (found == content.versions.end()) return;
        // Skips the 10 characters of "version = " to reach the number.
        found->second = std::stoi(aText.substr(aText.find("version = ") + 10));
        anAnswer.rowCount = 1;
    } else if (found != content.versions.end()) {
        content.versions.erase(found);
        anAnswer.rowCount = 1;
    }
}

// Shows committed content only, so uncommitted work of any connection does not appear. Maps and
// sets are ordered, so equal content always gives equal text. Columns show their name and type
// only.
std::string ScriptedSqlServer::describe() const {
    std::string text;
    for (const auto& [name, table] : committed.tables) {
        text += "table " + name + " (";
        for (const Row& column : table.columns) {
            text += cellText(column.at(0)) + " " + cellText(column.at(1)) + ", ";
        }
        text += ") rows " + std::to_string(table.rows) + " indices";
        for (const std::string& index : table.indices) text += " " + index;
        text += "\n";
    }
    for (const std::string& view : committed.views) text += "view " + view + "\n";
    for (const std::string& procedure : committed.procedures) {
        text += "procedure " + procedure + "\n";
    }
    for (const auto& [key, version] : committed.versions) {
        text += "kovmodel " + key.first + " " + key.second + " " + std::to_string(version) + "\n";
    }
    return text;
}

}  // namespace msqltest
