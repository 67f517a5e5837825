// SqlGrammar.cpp: runs check-sql.js once over a batch of texts.
//
// The texts go into a temporary file separated by NUL characters (which no
// SQL text holds); the script answers one line per text.  The script's
// error output is kept in a second temporary file so that a checker that
// cannot run explains itself in the failing test.
#include "tests/sqlgrammar/SqlGrammar.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sqlgrammar {

namespace {

// A file under the temporary directory, removed with the object.
class TemporaryFile {
public:
    TemporaryFile() {
        // An unset or empty TMPDIR falls back to /tmp; mkstemp replaces the XXXXXX in the buffer
        // itself, so afterwards pattern holds the created file's name.
        const char* directory = std::getenv("TMPDIR");
        std::string pattern = std::string(directory && *directory ? directory : "/tmp") +
                              "/kov-sql-grammar-XXXXXX";
        const int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0) {
            // The descriptor is closed at once because the file is opened again later by path, by
            // the stream below or by the shell redirection; the empty file stays on disk until the
            // destructor removes it.
            close(descriptor);
            myPath = pattern;
        }
    }
    ~TemporaryFile() {
        if (!myPath.empty()) std::remove(myPath.c_str());
    }
    // Copies are deleted so that no two objects remove the same file.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isValid() const { return !myPath.empty(); }
    const std::string& path() const { return myPath; }

private:
    std::string myPath;
};

// aText between single quotes for the shell.
std::string quoted(const std::string& aText) {
    std::string out = "'";
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'.
    for (char c : aText) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string contentsOf(const std::string& aPath) {
    std::ifstream in(aPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Verdict> allFailed(std::size_t aCount, const std::string& aReason) {
    Verdict failed;
    failed.message = "the SQL grammar checker did not run: " + aReason;
    return std::vector<Verdict>(aCount, failed);
}

// "<index>\tok" or "<index>\terror\t<line>\t<column>\t<message>".
bool parseLine(const std::string& aLine, std::size_t& anIndex, Verdict& aVerdict) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // At most four tabs split the line, so a message that holds tabs stays whole in the fifth
    // field: 2\terror\t1\t7\ta\tb gives the message a\tb.
    for (int field = 0; field < 4; ++field) {
        const std::size_t tab = aLine.find('\t', start);
        if (tab == std::string::npos) break;
        fields.push_back(aLine.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(aLine.substr(start));
    // A line without any tab is not a verdict.
    if (fields.size() < 2) return false;
    anIndex = std::strtoul(fields[0].c_str(), nullptr, 10);
    if (fields[1] == "ok") {
        aVerdict.parsed = true;
        return true;
    }
    if (fields[1] != "error" || fields.size() != 5) return false;
    aVerdict.parsed = false;
    aVerdict.line = std::atoi(fields[2].c_str());
    aVerdict.column = std::atoi(fields[3].c_str());
    aVerdict.message = fields[4];
    return true;
}

}  // namespace

std::vector<Verdict> check(Dialect aDialect, const std::vector<std::string>& aTexts, bool anOdbc) {
    if (aTexts.empty()) return {};
    TemporaryFile input;
    TemporaryFile errors;
    if (!input.isValid() || !errors.isValid()) {
        return allFailed(aTexts.size(), "no temporary file");
    }
    {
        // The stream is closed at the end of this block so that the texts are on disk before node
        // reads them; a NUL separates the texts, with none after the last.
        std::ofstream out(input.path(), std::ios::binary);
        for (std::size_t i = 0; i < aTexts.size(); ++i) {
            if (i > 0) out.put('\0');
            out << aTexts[i];
        }
    }
    // Every part that may hold spaces or quotes goes through quoted(), and the script's error
    // output is redirected into the second temporary file.
    const std::string command = quoted(KOV_NODE_PROGRAM) + " " + quoted(KOV_SQL_GRAMMAR_SCRIPT) +
                                (aDialect == Dialect::TSql ? " tsql" : " plsql") +
                                (anOdbc ? " --odbc" : "") + " --batch " + quoted(input.path()) +
                                " 2>" + quoted(errors.path());
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return allFailed(aTexts.size(), "cannot start node");
    std::vector<Verdict> verdicts(aTexts.size());
    std::vector<bool> answered(aTexts.size(), false);
    std::string line;
    int c;
    while ((c = std::fgetc(output)) != EOF) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        std::size_t index = 0;
        Verdict verdict;
        // Lines that do not parse, or that name an index beyond the batch, are skipped; a later
        // line for the same index replaces the earlier verdict.
        if (parseLine(line, index, verdict) && index < verdicts.size()) {
            verdicts[index] = verdict;
            answered[index] = true;
        }
        line.clear();
    }
    // pclose waits for node to exit, so the error file is complete when it is read below.
    const int status = pclose(output);
    for (std::size_t i = 0; i < answered.size(); ++i) {
        // One unanswered text turns the whole batch into failures that carry node's exit status
        // and error output, rather than keeping the answers that did come.
        if (!answered[i]) {
            return allFailed(aTexts.size(), "exit status " + std::to_string(status) + ": " +
                                                contentsOf(errors.path()));
        }
    }
    return verdicts;
}

::testing::AssertionResult everyTextParses(Dialect aDialect,
                                           const std::vector<std::string>& aTexts, bool anOdbc) {
    const std::vector<Verdict> verdicts = check(aDialect, aTexts, anOdbc);
    std::string failures;
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        if (verdicts[i].parsed) continue;
        // The index counts from 0, so the second text shows as text 1.
        failures += "\n--- text " + std::to_string(i) + ", line " +
                    std::to_string(verdicts[i].line) + ", column " +
                    std::to_string(verdicts[i].column) + ": " + verdicts[i].message + "\n" +
                    aTexts[i] + "\n";
    }
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "texts that do not parse as " << (aDialect == Dialect::TSql ? "T-SQL" : "PL/SQL")
           << ":" << failures;
}

}  // namespace sqlgrammar
