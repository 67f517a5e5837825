// One upgrade at a time on Access, whose upgrade lock is the operating
// system's lock on a file beside the database (MsxsUpgradeLock.h), which
// the system frees when the program ends.  Two programs of the library's
// second declaration upgrade one database file, the first in a process of
// its own: it is held before each statement of its open in turn while the
// second opens in the test's process, then let go.  The second waits for
// the first's upgrade and finds the store upgraded, or, where it took the
// lock first, upgrades while the first waits.  A first program killed
// before any statement (kill -9) leaves its lock to the system and its
// upgrade, undone with its transaction, to the next program.  Either way
// the store ends as one uninterrupted upgrade leaves it: every object and
// link read back.  Each sweep is cut into parts, a ctest case each.
#include "AccessModels.h"
#include "AccessTestSupport.h"

#include "tests/drivers/files/LibraryModel.h"

#include <drivers/access/MsxsUpgradeLock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using accesstest::AccessTest;

constexpr int theParts = 10;

// A trace that runs aHeld when the statement anAt has been traced, before
// it runs, and keeps the statements.  DBDriver::trace writes a text and an
// empty line, flushing after each: every second flush ends one.
class HoldingTrace : public std::streambuf {
public:
    HoldingTrace(long anAt, std::function<void()> aHeld) : myAt(anAt), myHeld(std::move(aHeld)) {}
    const std::vector<std::string>& statements() const { return myStatements; }

protected:
    int overflow(int aCharacter) override {
        if (aCharacter != EOF) myText.push_back(static_cast<char>(aCharacter));
        return aCharacter == EOF ? 0 : aCharacter;
    }
    std::streamsize xsputn(const char* someCharacters, std::streamsize aCount) override {
        myText.append(someCharacters, static_cast<std::size_t>(aCount));
        return aCount;
    }
    int sync() override {
        if (++myFlushes % 2 != 0) return 0;
        const std::vector<std::string> texts = accesstest::tracedTexts(myText);
        myStatements.push_back(texts.empty() ? std::string() : texts.front());
        myText.clear();
        if (static_cast<long>(myStatements.size()) - 1 == myAt && myHeld) myHeld();
        return 0;
    }

private:
    long myAt;
    std::function<void()> myHeld;
    long myFlushes = 0;
    std::string myText;
    std::vector<std::string> myStatements;
};

// The library's second declaration opening aFile in a process of its own,
// held before its statement anAt: it says so and waits to be let go, or
// (aDying) kills itself there.
class FirstProgram {
public:
    FirstProgram(const std::string& aFile, long anAt, bool aDying) {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        myPid = ::fork();
        if (myPid < 0) throw std::runtime_error("fork");
        if (myPid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            HoldingTrace holding(anAt, [&] {
                const char held = 'H';
                if (::write(fromChild[1], &held, 1) != 1) ::_exit(3);
                if (aDying) ::raise(SIGKILL);
                char go = 0;
                if (::read(toChild[0], &go, 1) != 1) ::_exit(4);
            });
            std::ostream trace(&holding);
            int status = 0;
            try {
                LibraryV2 model;
                model.traceSQLTo(trace);
                model.open("kovmxsm13", "admin", "secret", aFile.c_str(), "");
                model.close();
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        myToChild = toChild[1];
        myFromChild = fromChild[0];
    }
    ~FirstProgram() {
        if (myToChild >= 0) ::close(myToChild);
        if (myFromChild >= 0) ::close(myFromChild);
        if (myPid > 0 && !myEnded) {
            ::kill(myPid, SIGKILL);
            ::waitpid(myPid, nullptr, 0);
        }
    }
    FirstProgram(const FirstProgram&) = delete;
    FirstProgram& operator=(const FirstProgram&) = delete;

    // Whether it reached the statement (false: it ended before).
    bool held() {
        char held = 0;
        return ::read(myFromChild, &held, 1) == 1;
    }
    void letGo() {
        const char go = 'G';
        if (::write(myToChild, &go, 1) != 1) throw std::runtime_error("the first program is gone");
    }
    // How it ended: its exit status, or -signal.
    int end() {
        int status = 0;
        ::waitpid(myPid, &status, 0);
        myEnded = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    pid_t myPid = -1;
    int myToChild = -1;
    int myFromChild = -1;
    bool myEnded = false;
};

// What the second declaration reads of a store: every tag, and each
// author with the titles of his works.
std::string contentOf(LibraryV2& aModel) {
    std::vector<std::string> lines;
    Selection tags(aModel.myTagClass);
    while (tags.next()) {
        const TagV2* tag = static_cast<TagV2*>(tags.value());
        lines.push_back("tag " + std::string(tag->getName()) + (tag->getActive() ? " on" : " off"));
    }
    Selection authors(aModel.getClasses().get("Author"));
    while (authors.next()) {
        Author* author = static_cast<Author*>(authors.value());
        std::vector<std::string> works;
        for (int i = 0; i < author->getworks().size(); ++i) {
            works.push_back(static_cast<const char*>(author->getworks().at(i)->getTitle()));
        }
        std::sort(works.begin(), works.end());
        std::string line = "author " + std::string(author->getName()) + ":";
        for (const std::string& work : works) line += " " + work;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string content;
    for (const std::string& line : lines) content += line + "\n";
    return content;
}

const std::string theModelRead =
    "SELECT version FROM kovmodel WHERE name = 'Library' AND object = 'MODEL'";

class AccessUpgradeLockTest : public AccessTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        myTemplate = myDirectory.file("first.mdb");
        {
            Library first;
            first.open("kovmxsm13", "admin", "secret", myTemplate.c_str(), "");
            first.startTransaction();
            std::vector<Book*> books;
            for (const char* title : {"Dune", "Emma", "Ulysses"}) {
                Book* book = static_cast<Book*>(first.getBookClass()->newInstance());
                book->setTitle(title);
                books.push_back(book);
            }
            for (const char* name : {"kept", "also kept", "third"}) {
                Tag* tag = static_cast<Tag*>(first.getTagClass()->newInstance());
                tag->setName(name);
                tag->setActive(name[0] == 'k');
            }
            Author* frank = static_cast<Author*>(first.getAuthorClass()->newInstance());
            frank->setName("Frank");
            frank->addworks(books[0]);
            frank->addworks(books[1]);
            Author* james = static_cast<Author*>(first.getAuthorClass()->newInstance());
            james->setName("James");
            james->addworks(books[2]);
            first.commit();
            first.close();
        }
        // The uninterrupted upgrade, its statements counted.
        const std::string alone = copyOfTemplate("alone");
        HoldingTrace counting(-1, nullptr);
        std::ostream trace(&counting);
        LibraryV2 upgraded;
        upgraded.traceSQLTo(trace);
        upgraded.open("kovmxsm13", "admin", "secret", alone.c_str(), "");
        upgraded.disableSQLTrace();
        const std::vector<std::string>& statements = counting.statements();
        mySteps = static_cast<long>(statements.size());
        // The versions are read again once the lock is taken.
        const auto first = std::find(statements.begin(), statements.end(), theModelRead);
        if (first != statements.end()) {
            myLocked = std::find(first + 1, statements.end(), theModelRead) - statements.begin();
        }
        myUpgraded = contentOf(upgraded);
        upgraded.close();
    }

    std::string copyOfTemplate(const std::string& aName) {
        const std::string file = myDirectory.file(aName + ".mdb");
        std::filesystem::copy_file(myTemplate, file);
        return file;
    }

    // The statements of this part of a sweep over the first program's.
    std::vector<long> part() const {
        std::vector<long> points;
        for (long at = GetParam(); at < mySteps; at += theParts) points.push_back(at);
        return points;
    }

    std::string myTemplate;
    long mySteps = 0;
    // The statement before which the uninterrupted upgrade holds the lock.
    long myLocked = -1;
    std::string myUpgraded;
};

TEST_P(AccessUpgradeLockTest, ASecondProgramWaitsForTheFirstsUpgradeOrUpgradesFirst) {
    ASSERT_GT(mySteps, 40);
    ASSERT_GT(myLocked, 0);
    ASSERT_LT(myLocked, mySteps - 20);
    ASSERT_NE(myUpgraded.find("tag kept on"), std::string::npos) << myUpgraded;
    ASSERT_NE(myUpgraded.find("author Frank: Dune Emma"), std::string::npos) << myUpgraded;
    for (long at : part()) {
        SCOPED_TRACE("the first program held before its statement " + std::to_string(at));
        const std::string file = copyOfTemplate("held" + std::to_string(at));
        FirstProgram first(file, at, false);
        ASSERT_TRUE(first.held());
        std::optional<Kov::Exception> failure;
        std::string content;
        std::ostringstream texts;
        std::thread second([&] {
            LibraryV2 model;
            model.traceSQLTo(texts);
            try {
                model.open("kovmxsm13", "admin", "secret", file.c_str(), "");
                model.disableSQLTrace();
                content = contentOf(model);
                model.close();
            } catch (const Kov::Exception& raised) {
                failure.emplace(raised);
            }
        });
        // The second meets the held upgrade (or takes the lock first).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.letGo();
        second.join();
        EXPECT_EQ(first.end(), 0);
        EXPECT_FALSE(failure) << failure->asString();
        EXPECT_EQ(content, myUpgraded);
        // A first program that holds the lock keeps the second waiting until
        // it has finished (for the lock, or, once the first has written, for
        // the database's own lock on its file): the second finds the store
        // upgraded and changes nothing.  (One held before it takes the lock
        // is mostly overtaken by the second, unless the second was slow to
        // start.)
        if (at >= myLocked) {
            for (const std::string& text : accesstest::tracedTexts(texts.str())) {
                EXPECT_FALSE(text.rfind("CREATE", 0) == 0 || text.rfind("DROP", 0) == 0 ||
                             text.rfind("INSERT", 0) == 0 || text.rfind("UPDATE", 0) == 0 ||
                             text.rfind("DELETE", 0) == 0)
                    << text;
            }
        }
    }
}

TEST_P(AccessUpgradeLockTest, AProgramKilledAtAnyStatementLeavesItsLockAndItsUpgradeToTheNext) {
    for (long at : part()) {
        SCOPED_TRACE("the first program killed before its statement " + std::to_string(at));
        const std::string file = copyOfTemplate("killed" + std::to_string(at));
        {
            FirstProgram first(file, at, true);
            ASSERT_TRUE(first.held());
            ASSERT_EQ(first.end(), -SIGKILL);
        }
        Kov::MsxsUpgradeLock lock;
        Kov::String failure;
        EXPECT_TRUE(lock.take(file.c_str(), 0, failure)) << failure << " the lock stayed";
        lock.giveBack();
        LibraryV2 next;
        next.open("kovmxsm13", "admin", "secret", file.c_str(), "");
        EXPECT_EQ(contentOf(next), myUpgraded);
        next.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Part, AccessUpgradeLockTest, ::testing::Range(0, theParts));

// The lock itself, between two drivers of one process as between two
// programs: a second driver waits at most as long as it is told and is
// refused with a text that says what to do; the lock given back (or its
// driver closed), the next takes it.  It lives in a file beside the
// database.
TEST_F(AccessTest, TheUpgradeLockKeepsASecondDriverOutUntilItIsGivenBack) {
    Kov::MsxsDriver& first = openDriver();
    Kov::MsxsDriver second;
    ASSERT_TRUE(second.open("admin", "secret", myFile.c_str(), "")) << second.getErrorMessage();
    ASSERT_TRUE(first.beginUpgrade("Library", 0)) << first.getErrorMessage();
    EXPECT_TRUE(std::filesystem::exists(myFile + ".kovupgrade"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.beginUpgrade("Library", 1));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(std::string(second.getErrorMessage()),
              "MSACCESS DRIVER: another program is upgrading the store of the model Library and "
              "did not finish within 1 seconds; nothing was changed: open the store again once "
              "that program has finished (should it stop half-way, the next program to open the "
              "store finishes the upgrade)");
    EXPECT_TRUE(first.endUpgrade("Library"));
    EXPECT_TRUE(second.beginUpgrade("Library", 0)) << second.getErrorMessage();
    EXPECT_FALSE(first.beginUpgrade("Library", 0));
    EXPECT_TRUE(second.close());
    EXPECT_TRUE(first.beginUpgrade("Library", 0)) << first.getErrorMessage();
    EXPECT_TRUE(first.endUpgrade("Library"));
}

// A lock file that cannot be made (a folder without the right to write in
// it) refuses the upgrade naming the file and the system's reason.
TEST_F(AccessTest, AnUpgradeLockThatCannotBeMadeIsNamedWithTheReason) {
    Kov::MsxsUpgradeLock lock;
    Kov::String failure;
    const std::string missing = myDirectory.file("no-such-folder/test.mdb");
    EXPECT_FALSE(lock.take(missing.c_str(), 0, failure));
    EXPECT_EQ(std::string(failure), "the lock file " + missing +
                                         ".kovupgrade could not be opened: No such file or "
                                         "directory");
}

}  // namespace
