// ProgramHost.cpp: programs and readings in this process or in processes
// of their own.
//
// A forked program says "open" once it opened the store, then reads
// operations line by line ("quit" ends it) and answers each with the lines
// of Answer::text.  A forked reading writes
// two blocks, each its length in bytes on a line and then its bytes: the
// account read through the engine, then the store's own ("-1" for none).
#include "ProgramHost.h"

#include <db/Exception.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fuzzlinks {

namespace {

// The controller's ends of the pipes to its children: a child closes them
// all, so that it holds no other program's pipe open.
std::set<int>& controllerEnds() {
    static std::set<int> theEnds;
    return theEnds;
}

// Forks; in the child, the controller's pipe ends are closed and the child
// dies with its parent.  The child's result of fork is 0.
pid_t forkChild() {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (int end : controllerEnds()) ::close(end);
        controllerEnds().clear();
    }
    return pid;
}

bool readLine(FILE* aFile, std::string& aLine) {
    aLine.clear();
    int c;
    while ((c = std::fgetc(aFile)) != EOF && c != '\n') aLine.push_back(static_cast<char>(c));
    return c != EOF || !aLine.empty();
}

std::string exitText(int aStatus) {
    if (WIFSIGNALED(aStatus)) return "killed by signal " + std::to_string(WTERMSIG(aStatus));
    if (WIFEXITED(aStatus)) return "exited with " + std::to_string(WEXITSTATUS(aStatus));
    return "ended";
}

class LocalProgram : public ProgramHost {
public:
    LocalProgram(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                 int anIndex)
        : myProgram(aBackend, aDatabase, anIndex) {}
    Answer perform(const Operation& anOperation) override { return myProgram.perform(anOperation); }

private:
    Program myProgram;
};

// The child's side: runs a program until "quit" or the end of its input.
[[noreturn]] void serveProgram(const conformance::StoreBackend& aBackend,
                               const std::string& aDatabase, int anIndex, FILE* anInput,
                               FILE* anOutput) {
    std::string failure;
    std::unique_ptr<Program> program;
    try {
        program = std::make_unique<Program>(aBackend, aDatabase, anIndex);
    } catch (const Kov::Exception& e) {
        failure = std::string("the program could not open the store: ") + e.getCode() + " " +
                  e.getMessage();
    }
    // The controller goes on once the store is open: when a program opens
    // it must not depend on how fast the processes run.
    std::fputs("open\n", anOutput);
    std::fflush(anOutput);
    std::string line;
    while (readLine(anInput, line) && line != "quit") {
        Operation operation;
        Answer answer;
        if (!Operation::parse(line, operation)) {
            answer.errors.push_back("not an operation: " + line);
        } else if (program) {
            answer = program->perform(operation);
        } else {
            answer.did = kindName(operation.kind);
            answer.errors.push_back(failure);
        }
        std::fputs(answer.text().c_str(), anOutput);
        std::fflush(anOutput);
    }
    program.reset();
    std::fclose(anOutput);
    std::exit(0);
}

class ForkedProgram : public ProgramHost {
public:
    ForkedProgram(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                  int anIndex) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe");
        myPid = forkChild();
        if (myPid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serveProgram(aBackend, aDatabase, anIndex, ::fdopen(toChild[0], "r"),
                         ::fdopen(fromChild[1], "w"));
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        controllerEnds().insert(toChild[1]);
        controllerEnds().insert(fromChild[0]);
        myInput = ::fdopen(toChild[1], "w");
        myOutput = ::fdopen(fromChild[0], "r");
        // A program that died must not take the controller with it.
        std::signal(SIGPIPE, SIG_IGN);
        std::string line;
        if (!readLine(myOutput, line) || line != "open") finish();
    }
    ~ForkedProgram() override {
        if (myPid < 0) return;
        std::fputs("quit\n", myInput);
        std::fflush(myInput);
        finish();
    }

    Answer perform(const Operation& anOperation) override {
        Answer answer;
        answer.did = kindName(anOperation.kind);
        if (myPid < 0) {
            answer.errors.push_back("the program's process had ended: " + myEnd);
            return answer;
        }
        std::fputs((anOperation.text() + "\n").c_str(), myInput);
        std::fflush(myInput);
        std::vector<std::string> lines;
        std::string line;
        while (readLine(myOutput, line) && line != ".") lines.push_back(line);
        if (line != ".") {
            finish();
            answer.errors.push_back("the program's process died: " + myEnd);
            return answer;
        }
        if (!Answer::parse(lines, answer)) answer.errors.push_back("an answer that does not read");
        return answer;
    }

private:
    void finish() {
        if (myPid < 0) return;
        controllerEnds().erase(::fileno(myInput));
        controllerEnds().erase(::fileno(myOutput));
        std::fclose(myInput);
        int status = 0;
        ::waitpid(myPid, &status, 0);
        std::fclose(myOutput);
        myEnd = exitText(status);
        myPid = -1;
    }

    pid_t myPid = -1;
    FILE* myInput = nullptr;
    FILE* myOutput = nullptr;
    std::string myEnd;
};

FreshReading readHere(const conformance::StoreBackend& aBackend, const std::string& aDatabase) {
    FreshReading reading;
    reading.read = wholestore::readThroughModel(aBackend, aDatabase);
    reading.hasStored = wholestore::readStored(aBackend, aDatabase, reading.stored);
    return reading;
}

void writeBlock(FILE* aFile, const std::string& aText) {
    std::fprintf(aFile, "%zu\n", aText.size());
    std::fwrite(aText.data(), 1, aText.size(), aFile);
}

// A block's text; false at the end of the input or for "-1".
bool readBlock(FILE* aFile, std::string& aText) {
    std::string length;
    if (!readLine(aFile, length) || length.empty() || length == "-1" ||
        length.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    aText.assign(std::stoul(length), '\0');
    return std::fread(aText.data(), 1, aText.size(), aFile) == aText.size();
}

}  // namespace

std::unique_ptr<ProgramHost> startProgram(const conformance::StoreBackend& aBackend,
                                          const std::string& aDatabase, int anIndex,
                                          bool aForked) {
    if (aForked) return std::make_unique<ForkedProgram>(aBackend, aDatabase, anIndex);
    return std::make_unique<LocalProgram>(aBackend, aDatabase, anIndex);
}

FreshReading readFresh(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                       bool aForked) {
    if (!aForked) return readHere(aBackend, aDatabase);
    int fromChild[2];
    if (::pipe(fromChild) != 0) throw std::runtime_error("pipe");
    const pid_t pid = forkChild();
    if (pid == 0) {
        ::close(fromChild[0]);
        FILE* output = ::fdopen(fromChild[1], "w");
        const FreshReading reading = readHere(aBackend, aDatabase);
        writeBlock(output, reading.read.text());
        if (reading.hasStored) {
            writeBlock(output, reading.stored.text());
        } else {
            std::fputs("-1\n", output);
        }
        std::fclose(output);
        std::exit(0);
    }
    ::close(fromChild[1]);
    FILE* input = ::fdopen(fromChild[0], "r");
    FreshReading reading;
    std::string text;
    bool whole = readBlock(input, text) && wholestore::StoreAccount::parse(text, reading.read);
    if (whole && readBlock(input, text)) {
        reading.hasStored = true;
        whole = wholestore::StoreAccount::parse(text, reading.stored);
    }
    std::fclose(input);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string problem = "the fresh program that read the store " + exitText(status);
        reading.read.problems.push_back(problem);
        reading.stored.problems.push_back(problem);
    }
    return reading;
}

}  // namespace fuzzlinks
