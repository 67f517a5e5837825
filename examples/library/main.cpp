// The lending-library example: a small application in the generated form,
// run end to end on the flat-file store.
//
//     kov-example [directory]
//
// It creates a store in the directory (a fresh one under $TMPDIR or /tmp
// when none is named), fills it in transactions, searches it, changes it
// with listeners, undoes and redoes, closes, reopens and checks what it
// reads back, printing an account of each step.  The exit code is 0 when
// every check held, 1 when one did not (or an error stopped the run) and 2
// when the directory cannot be used.
#include "Chapters.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace {

const char* const kPasswordVariable = "KOV_EXAMPLE_PASSWORD";

// A new, empty directory of our own.
std::string freshDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/kov-library-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return "";
    return pattern;
}

// The named directory, made when missing; refused when it holds a store
// already (the example expects to write a new one, and never overwrites).
bool prepareDirectory(const std::string& aDirectory) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(aDirectory, error)) fs::create_directories(aDirectory, error);
    if (error || !fs::is_directory(aDirectory, error)) {
        std::fprintf(stderr, "kov-example: cannot use %s as a directory%s%s\n",
                     aDirectory.c_str(), error ? ": " : "", error ? error.message().c_str() : "");
        return false;
    }
    if (fs::exists(fs::path(aDirectory) / "database.kov", error)) {
        std::fprintf(stderr,
                     "kov-example: %s already holds a store; name a directory without one\n",
                     aDirectory.c_str());
        return false;
    }
    return true;
}

// The password of the new store: the one the environment gives, or a
// random one that lives only as long as this run.
std::string choosePassword(bool& aRandom) {
    const char* given = std::getenv(kPasswordVariable);
    aRandom = given == nullptr || *given == '\0';
    if (!aRandom) return given;
    std::random_device device;
    std::string password;
    for (int i = 0; i < 24; ++i) password += "0123456789abcdef"[device() % 16];
    return password;
}

void runChapters(LendingLibrary& aLibrary, const StoreLogin& aLogin, Account& anAccount) {
    openStore(aLibrary, aLogin, anAccount);
    catalogue(aLibrary, anAccount);
    enrolMembers(aLibrary, anAccount);
    refuseRemoval(aLibrary, anAccount);
    search(aLibrary, anAccount);
    workTheDesk(aLibrary, anAccount);
    undoAndRedo(aLibrary, anAccount);
    reopenAndCompare(aLibrary, aLogin, anAccount);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 ||
                                   std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: kov-example [directory]\n"
                             "Creates a lending library's store in the directory (a fresh one\n"
                             "under $TMPDIR or /tmp by default) and tells what it does with it.\n"
                             "The store's password is $%s, or a random one.\n",
                     kPasswordVariable);
        return 2;
    }
    StoreLogin login;
    login.directory = argc == 2 ? argv[1] : freshDirectory();
    if (login.directory.empty()) {
        std::perror("kov-example: cannot make a directory for the store");
        return 2;
    }
    if (!prepareDirectory(login.directory)) return 2;
    login.driver = "kovflsm13";
    login.user = "librarian";
    bool randomPassword = false;
    login.password = choosePassword(randomPassword);

    std::printf("A lending library on the flat-file store\n");
    std::printf("   store:    %s\n", login.directory.c_str());
    std::printf("   user:     %s\n", login.user.c_str());
    std::printf("   password: %s\n", randomPassword ? "a random one, made for this run"
                                                    : "the one in $KOV_EXAMPLE_PASSWORD");

    Account account;
    LendingLibrary library;
    try {
        runChapters(library, login, account);
    } catch (const Exception& anError) {
        account.check(false, "stopped by an error: %s", anError.asString());
    }
    if (library.isOpen()) library.close();

    std::printf("\n%d checks, %s.  The store stays in %s\n", account.checks(),
                account.failures() == 0
                    ? "all as expected"
                    : (std::to_string(account.failures()) + " of them not as expected").c_str(),
                login.directory.c_str());
    return account.failures() == 0 ? 0 : 1;
}
