// WriterProcess.h: a running kov_files_store_writer, told what to do on its
// standard input and answering line by line on its standard output, for
// tests that write one store from several processes at once.
#ifndef KOV_TESTS_DRIVERS_FILES_WRITER_PROCESS_H
#define KOV_TESTS_DRIVERS_FILES_WRITER_PROCESS_H

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kovtest {

class WriterProcess {
public:
    // Starts the writer on a store and waits for it to say that it opened
    // the store ("open").
    explicit WriterProcess(const std::string& aDatabase) {
        int toChild[2];
        int fromChild[2];
        // Close-on-exec, so that a writer started later holds no end of
        // this one's pipes (its input would never end).
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        myPid = ::fork();
        if (myPid < 0) throw std::runtime_error("fork");
        if (myPid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[0]);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::close(fromChild[1]);
            ::execl(KOV_FILES_STORE_WRITER, KOV_FILES_STORE_WRITER, aDatabase.c_str(), "u1", "pw",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        myInput = ::fdopen(toChild[1], "w");
        myOutput = ::fdopen(fromChild[0], "r");
        const std::string first = readLine();
        if (first != "open") throw std::runtime_error("the writer did not open the store: " + first);
    }
    ~WriterProcess() {
        if (myInput != nullptr) std::fclose(myInput);
        if (myOutput != nullptr) std::fclose(myOutput);
        if (myPid > 0) {
            ::kill(myPid, SIGKILL);
            ::waitpid(myPid, nullptr, 0);
        }
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    void send(const std::string& aLine) {
        std::fputs((aLine + "\n").c_str(), myInput);
        std::fflush(myInput);
    }
    // The next line the writer answered, without its line end; "" once it
    // ended.
    std::string readLine() {
        std::string line;
        int c;
        while ((c = std::fgetc(myOutput)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        return line;
    }
    std::string ask(const std::string& aLine) {
        send(aLine);
        return readLine();
    }
    // Ends the writer's input and waits for it; its exit code.
    int finish() {
        std::fclose(myInput);
        myInput = nullptr;
        int status = 0;
        ::waitpid(myPid, &status, 0);
        myPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Kills the writer at once, as a crash would.
    void kill() {
        ::kill(myPid, SIGKILL);
        ::waitpid(myPid, nullptr, 0);
        myPid = -1;
    }

private:
    pid_t myPid = -1;
    FILE* myInput = nullptr;
    FILE* myOutput = nullptr;
};

}  // namespace kovtest

#endif
