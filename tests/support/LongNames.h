// LongNames.h: the names in an SQL text that are longer than a database
// takes, as the tests' stand-ins for the databases (the Oracle schema
// seam, the scripted ODBC driver, the Access adapter) refuse them, so that
// a name the library composes too long cannot slip through a test that a
// real server would fail.
//
// A name is a word outside the text's literals ('...', with '' inside):
// a letter, "_", "@" or "#" first, then letters, digits, "_", "$", "#" and
// "@" (a SQL Server parameter's "@" is part of its name); or a quoted name,
// [...] or "...", counted without its quotes.  A word that starts with a
// digit is a number, a ":" before a word (a bind variable) is no part of
// it, and comments ("--" to the line's end, "/* */") hold no names.  The
// literals after a word of aProcedures (sp_rename, which takes the names it
// renames as texts) count as names too.
//
// The stores also record names as values: kovmodel's column "name" holds
// 30 characters (VARCHAR(30) or VARCHAR2(30)), and a server refuses an
// INSERT of a longer one (recordedNameOver).
//
// Thread-safety: pure functions.
#ifndef KOV_TESTS_SUPPORT_LONG_NAMES_H
#define KOV_TESTS_SUPPORT_LONG_NAMES_H

#include <cctype>
#include <cstddef>
#include <string>
#include <strings.h>
#include <vector>

namespace kovtest {

namespace longnames {

inline bool startsName(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '@' || c == '#';
}

inline bool inName(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '#' ||
           c == '@';
}

// The literal that starts at anAt (a quote), its doubled quotes undone;
// anAt ends past it.
inline std::string literalAt(const std::string& aText, std::size_t& anAt) {
    std::string value;
    for (++anAt; anAt < aText.size(); ++anAt) {
        if (aText[anAt] != '\'') {
            value += aText[anAt];
        } else if (anAt + 1 < aText.size() && aText[anAt + 1] == '\'') {
            value += '\'';
            ++anAt;
        } else {
            ++anAt;
            break;
        }
    }
    return value;
}

}  // namespace longnames

// The first name of aText longer than aLongest characters (see above);
// empty when there is none.
inline std::string nameOver(const std::string& aText, std::size_t aLongest,
                            const std::vector<std::string>& someProcedures = {}) {
    using namespace longnames;
    bool namesInLiterals = false;
    std::size_t at = 0;
    while (at < aText.size()) {
        const char c = aText[at];
        std::string name;
        if (c == '\'') {
            name = literalAt(aText, at);
            if (!namesInLiterals) continue;
        } else if (c == '[' || c == '"') {
            const std::size_t end = aText.find(c == '[' ? ']' : '"', at + 1);
            const std::size_t stop = end == std::string::npos ? aText.size() : end;
            name = aText.substr(at + 1, stop - at - 1);
            at = stop + 1;
        } else if (c == '-' && at + 1 < aText.size() && aText[at + 1] == '-') {
            at = aText.find('\n', at);
            if (at == std::string::npos) at = aText.size();
            continue;
        } else if (c == '/' && at + 1 < aText.size() && aText[at + 1] == '*') {
            at = aText.find("*/", at + 2);
            at = at == std::string::npos ? aText.size() : at + 2;
            continue;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            while (at < aText.size() && (inName(aText[at]) || aText[at] == '.')) ++at;
            continue;
        } else if (startsName(c)) {
            const std::size_t start = at;
            while (at < aText.size() && inName(aText[at])) ++at;
            name = aText.substr(start, at - start);
            for (const std::string& procedure : someProcedures) {
                if (strcasecmp(name.c_str(), procedure.c_str()) == 0) namesInLiterals = true;
            }
        } else {
            ++at;
            continue;
        }
        if (name.size() > aLongest) return name;
    }
    return "";
}

// The name of the kovmodel row that aText inserts, when it is longer than
// aLongest characters; empty otherwise.
inline std::string recordedNameOver(const std::string& aText, std::size_t aLongest) {
    const std::string head = "INSERT INTO kovmodel";
    if (aText.compare(0, head.size(), head) != 0) return "";
    std::size_t at = aText.find('\'');
    if (at == std::string::npos) return "";
    const std::string name = longnames::literalAt(aText, at);
    return name.size() > aLongest ? name : "";
}

}  // namespace kovtest

#endif
