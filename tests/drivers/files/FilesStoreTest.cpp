// Tests of the store's file layer: atomic replacement of several files,
// the commit marker, recovery at open, and what a commit leaves behind when
// any one of its file operations fails or the process dies there.
#include <drivers/files/FilesCommitMarker.h>
#include <drivers/files/FilesStore.h>

#include "FaultyFileSystem.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kovtest::FaultyFileSystem;
using kovtest::TempDirectory;
using Files = std::vector<Kov::FilesNewFile>;

// What the store's files hold, by name; "" for a file that is missing.
std::map<std::string, std::string> contents(const TempDirectory& aDirectory,
                                            const std::vector<std::string>& aNames) {
    std::map<std::string, std::string> result;
    for (const std::string& name : aNames) {
        const std::string path = aDirectory.file(name);
        result[name] = kovtest::fileExists(path) ? kovtest::readFile(path) : "";
    }
    return result;
}

// A marker of a file system without generations: names alone.
std::string markerNaming(const std::vector<std::string>& aNames) {
    Kov::FilesCommitRecord record;
    for (const std::string& name : aNames) record.files.push_back({name, 0, 0});
    return Kov::encodeCommitMarker(record);
}

class FilesStoreTest : public ::testing::Test {
protected:
    std::string header() const { return myDirectory.file("database.kov"); }

    TempDirectory myDirectory;
};

TEST_F(FilesStoreTest, CommitReplacesEveryFileAndLeavesNothingElse) {
    Kov::FilesStore store(Kov::posixFileSystem(), header());
    std::string error;
    ASSERT_TRUE(store.commit({{"database.kov", "h1"}, {"A.cls", "a1"}}, error)) << error;
    ASSERT_TRUE(store.commit({{"database.kov", "h2"}, {"B.cls", "b2"}}, error)) << error;

    EXPECT_EQ(myDirectory.names(), (std::vector<std::string>{"A.cls", "B.cls", "database.kov"}));
    EXPECT_EQ(kovtest::readFile(header()), "h2");
    EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "a1");
    EXPECT_EQ(kovtest::readFile(myDirectory.file("B.cls")), "b2");
    EXPECT_FALSE(store.hasPendingCommit());
}

TEST_F(FilesStoreTest, AFileIsReadWholeWhateverItsSize) {
    // Around a page and around 2 MiB, empty and over 10 MiB: every byte
    // comes back, in its place.
    constexpr size_t kHuge = size_t{2} << 20;
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, kHuge - 1, kHuge,
                        kHuge + 4097, 5 * kHuge + 3}) {
        std::string written(size, '\0');
        for (size_t i = 0; i < size; ++i) written[i] = static_cast<char>(i * 131 + i / 4093);
        const std::string path = myDirectory.file("A.cls");
        kovtest::writeFile(path, written);
        std::string read;
        std::string error;
        ASSERT_EQ(Kov::posixFileSystem().read(path, read, error), Kov::FileSystem::ReadResult::Ok)
            << size << ": " << error;
        EXPECT_TRUE(read == written) << "a file of " << size << " bytes came back as " << read.size();
    }
}

TEST_F(FilesStoreTest, FilesAreReadableAndWritableByTheirOwnerOnly) {
    // A file that was there before with wider permissions is replaced by one
    // with the owner's permissions only.
    kovtest::writeFile(myDirectory.file("A.cls"), "old");
    ::chmod(myDirectory.file("A.cls").c_str(), 0666);
    Kov::FilesStore store(Kov::posixFileSystem(), header());
    std::string error;
    ASSERT_TRUE(store.commit({{"database.kov", "h"}, {"A.cls", "a"}}, error)) << error;
    for (const char* name : {"database.kov", "A.cls"}) {
        struct stat info;
        ASSERT_EQ(::stat(myDirectory.file(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(FilesStoreTest, TheDirectoryIsTheTextBeforeTheLastSlash) {
    struct Case {
        const char* header;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"database.kov", ".", "database.kov"},
        {"/data/lib/database.kov", "/data/lib", "database.kov"},
        {"/data/mydatabase.kov", "/data", "mydatabase.kov"},
        {"/database.kov", "/", "database.kov"},
        {"rel/dir/database.kov", "rel/dir", "database.kov"},
    };
    for (const Case& c : cases) {
        Kov::FilesStore store(Kov::posixFileSystem(), c.header);
        EXPECT_EQ(store.directory(), c.directory) << c.header;
        EXPECT_EQ(store.headerName(), c.name) << c.header;
    }
    EXPECT_EQ(Kov::FilesStore(Kov::posixFileSystem(), "/database.kov").pathOf("A.cls"),
              "/A.cls");
    EXPECT_EQ(Kov::FilesStore(Kov::posixFileSystem(), "database.kov").pathOf("A.cls"),
              "./A.cls");
}

TEST_F(FilesStoreTest, RecoverFinishesADecidedCommitAndDropsUndecidedFiles) {
    // A crash after the marker: database.kov was already renamed, A.cls
    // still waits.  Undecided leftovers of an older attempt lie around too.
    kovtest::writeFile(header(), "new-h");
    kovtest::writeFile(myDirectory.file("A.cls"), "old-a");
    kovtest::writeFile(myDirectory.file("A.cls.kovtmp"), "new-a");
    kovtest::writeFile(myDirectory.file("database.kov.commit"),
                       markerNaming({"database.kov", "A.cls"}));
    kovtest::writeFile(myDirectory.file("database.kov.commit.kovtmp"), "half a marker");
    kovtest::writeFile(myDirectory.file("Other.txt"), "not ours");

    Kov::FilesStore store(Kov::posixFileSystem(), header());
    std::string error;
    ASSERT_TRUE(store.recover(error)) << error;
    EXPECT_EQ(myDirectory.names(),
              (std::vector<std::string>{"A.cls", "Other.txt", "database.kov"}));
    EXPECT_EQ(kovtest::readFile(header()), "new-h");
    EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "new-a");
}

TEST_F(FilesStoreTest, ADamagedMarkerStopsRecoveryAndTouchesNothing) {
    std::string flipped = markerNaming({"A.cls"});
    flipped[flipped.find("A.cls")] = 'B';  // names B.cls, whose new file is not there
    const std::string damaged[] = {
        "",
        "KOVCOMMIT",
        markerNaming({"A.cls"}).substr(0, 20),
        markerNaming({"../escape"}),
        markerNaming({"dir/A.cls"}),
        markerNaming({"A.cls"}) + "x",
        flipped,
    };
    for (const std::string& marker : damaged) {
        kovtest::writeFile(myDirectory.file("A.cls"), "old-a");
        kovtest::writeFile(myDirectory.file("A.cls.kovtmp"), "new-a");
        kovtest::writeFile(myDirectory.file("database.kov.commit"), marker);
        Kov::FilesStore store(Kov::posixFileSystem(), header());
        std::string error;
        EXPECT_FALSE(store.recover(error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "old-a");
        EXPECT_TRUE(kovtest::fileExists(myDirectory.file("A.cls.kovtmp")));
        // A commit will not go over it either.
        EXPECT_FALSE(store.commit({{"A.cls", "newer"}}, error));
        EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "old-a");
    }
}

// A commit of more files than the store keeps open at once (16): each of
// 17 class files is replaced or made, then the header.
struct ManyFiles {
    std::vector<std::string> names;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    Files commit;
};

ManyFiles manyFiles() {
    ManyFiles many;
    for (int i = 0; i < 17; ++i) {
        const std::string name = "C" + std::to_string(i) + ".cls";
        many.names.push_back(name);
        many.before[name] = i % 2 == 0 ? "old-" + name : "";
        many.after[name] = "new-" + name;
        many.commit.emplace_back(name, "new-" + name);
    }
    many.names.push_back("database.kov");
    many.before["database.kov"] = "old-h";
    many.after["database.kov"] = "new-h";
    many.commit.emplace_back("database.kov", "new-h");
    return many;
}

// The heart of crash safety: make each file operation of a commit fail in
// turn, once as a failure the process survives and once as the point where
// the process dies, and check what a later open of the store finds.
TEST_F(FilesStoreTest, ACommitInterruptedAtAnyOperationLeavesTheOldOrTheNewFiles) {
    const ManyFiles many = manyFiles();
    struct Case {
        const char* name;
        std::vector<std::string> names;
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> after;
        Files commit;
        // Every how many operations one is made to fail: each costs a
        // whole commit, and the large one repeats its steps per file (an
        // odd stride falls on each kind of step in turn).
        int stride;
    };
    const Case cases[] = {
        {"three files",
         {"database.kov", "A.cls", "B.cls", "C.cls"},
         {{"database.kov", "old-h"}, {"A.cls", "old-a"}, {"B.cls", "old-b"}, {"C.cls", ""}},
         {{"database.kov", "new-h"}, {"A.cls", "new-a"}, {"B.cls", "old-b"}, {"C.cls", "new-c"}},
         {{"database.kov", "new-h"}, {"A.cls", "new-a"}, {"C.cls", "new-c"}},
         1},
        {"more files than are open at once", many.names, many.before, many.after, many.commit,
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string>& names = c.names;
        const std::map<std::string, std::string>& before = c.before;
        const std::map<std::string, std::string>& after = c.after;
        const Files& commit = c.commit;

        // Count the operations of an undisturbed commit.
        FaultyFileSystem counting;
        int operations;
        {
            TempDirectory directory;
            for (const auto& [name, bytes] : before) {
                if (!bytes.empty()) kovtest::writeFile(directory.file(name), bytes);
            }
            Kov::FilesStore store(counting, directory.file("database.kov"));
            counting.arm(FaultyFileSystem::Mode::Off, 0);
            std::string error;
            ASSERT_TRUE(store.commit(commit, error)) << error;
            operations = counting.count();
            ASSERT_EQ(contents(directory, names), after);
        }
        ASSERT_GT(operations, 10);

        for (auto mode : {FaultyFileSystem::Mode::FailOne, FaultyFileSystem::Mode::CrashFrom}) {
            for (int failing = 1; failing <= operations; failing += c.stride) {
                SCOPED_TRACE(
                    std::string(mode == FaultyFileSystem::Mode::FailOne ? "fail" : "crash") +
                    " at operation " + std::to_string(failing));
                TempDirectory directory;
                for (const auto& [name, bytes] : before) {
                    if (!bytes.empty()) kovtest::writeFile(directory.file(name), bytes);
                }
                FaultyFileSystem faulty;
                bool committed;
                {
                    Kov::FilesStore store(faulty, directory.file("database.kov"));
                    faulty.arm(mode, failing);
                    std::string error;
                    committed = store.commit(commit, error);
                    if (!committed) {
                        EXPECT_FALSE(error.empty());
                    }
                    if (mode == FaultyFileSystem::Mode::FailOne) {
                        // The process lives on: what this store reads next,
                        // under its lock, is already the state it reported.
                        Kov::FilesStore::Lock lock;
                        ASSERT_TRUE(store.lockShared(lock, error)) << error;
                        EXPECT_EQ(contents(directory, names), committed ? after : before);
                    }
                }
                // A later open of the store.
                Kov::FilesStore reopened(Kov::posixFileSystem(), directory.file("database.kov"));
                std::string error;
                ASSERT_TRUE(reopened.recover(error)) << error;
                const auto found = contents(directory, names);
                EXPECT_TRUE(found == before || found == after);
                if (committed) {
                    EXPECT_EQ(found, after);
                } else if (mode == FaultyFileSystem::Mode::FailOne) {
                    EXPECT_EQ(found, before);
                }
                // Nothing of the commit's machinery is left behind.
                for (const std::string& name : directory.names()) {
                    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
                }
            }
        }
    }
}

TEST_F(FilesStoreTest, AFailureAfterTheDecisionIsFinishedBeforeTheNextCommit) {
    FaultyFileSystem faulty;
    Kov::FilesStore store(faulty, header());
    std::string error;
    ASSERT_TRUE(store.commit({{"database.kov", "h1"}, {"A.cls", "a1"}}, error)) << error;

    // Operation 16 of this commit is the first rename after the marker:
    // lock 1 (probes are not counted), the two files and the marker
    // created and written 2-7, each synced and closed 8-13, the marker's
    // rename 14, the directory's sync 15.
    faulty.arm(FaultyFileSystem::Mode::FailOne, 16);
    ASSERT_TRUE(store.commit({{"database.kov", "h2"}, {"A.cls", "a2"}}, error)) << error;
    EXPECT_TRUE(store.hasPendingCommit());
    EXPECT_TRUE(kovtest::fileExists(myDirectory.file("database.kov.commit")));

    faulty.arm(FaultyFileSystem::Mode::Off, 0);
    ASSERT_TRUE(store.commit({{"B.cls", "b3"}}, error)) << error;
    EXPECT_FALSE(store.hasPendingCommit());
    EXPECT_EQ(myDirectory.names(),
              (std::vector<std::string>{"A.cls", "B.cls", "database.kov"}));
    EXPECT_EQ(kovtest::readFile(header()), "h2");
    EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "a2");
}

// A commit does not wait for its marker's removal to reach the disk, so a
// crash can bring the marker back after a later commit wrote its new files
// but never got its own marker in place.  The marker then finishes nothing
// of that later commit: it renames only the new files it identifies.
TEST_F(FilesStoreTest, AMarkerACrashBringsBackRenamesOnlyItsOwnFiles) {
    FaultyFileSystem faulty;
    Kov::FilesStore store(faulty, header());
    std::string error;
    ASSERT_TRUE(store.commit({{"database.kov", "h0"}, {"A.cls", "a0"}}, error)) << error;

    // Operation 19 of this commit is the marker's removal: lock 1, the two
    // files and the marker created and written 2-7, each synced and closed
    // 8-13, the marker's rename 14, the directory's sync 15, the renames
    // 16-17, the directory's sync 18.  Failing it keeps the marker's bytes.
    faulty.arm(FaultyFileSystem::Mode::FailOne, 19);
    ASSERT_TRUE(store.commit({{"database.kov", "h1"}, {"A.cls", "a1"}}, error)) << error;
    const std::string markerPath = myDirectory.file("database.kov.commit");
    ASSERT_TRUE(kovtest::fileExists(markerPath));
    const std::string marker = kovtest::readFile(markerPath);
    Kov::FilesCommitRecord marked;
    ASSERT_TRUE(Kov::decodeCommitMarker(marker, marked, error)) << error;
    ASSERT_EQ(marked.files.size(), 2u);
    if (!marked.identified) {
        // Its removal was flushed: nothing can bring it back.
        GTEST_SKIP() << "the file system keeps no generations of files";
    }

    // The next commit finishes that marker first, then writes its own new
    // files and dies before its marker is renamed into place (operation 14
    // counted from its lock, whose finishing of the marker adds a removal
    // and a sync: 16).
    faulty.arm(FaultyFileSystem::Mode::CrashFrom, 16);
    EXPECT_FALSE(store.commit({{"database.kov", "h2"}, {"A.cls", "a2"}}, error));
    ASSERT_TRUE(kovtest::fileExists(myDirectory.file("A.cls.kovtmp")));
    ASSERT_TRUE(kovtest::fileExists(myDirectory.file("database.kov.kovtmp")));
    ASSERT_FALSE(kovtest::fileExists(markerPath));

    // The crash brought the first marker back.
    kovtest::writeFile(markerPath, marker);
    faulty.arm(FaultyFileSystem::Mode::Off, 0);
    Kov::FilesStore reopened(Kov::posixFileSystem(), header());
    ASSERT_TRUE(reopened.recover(error)) << error;
    EXPECT_EQ(myDirectory.names(), (std::vector<std::string>{"A.cls", "database.kov"}));
    EXPECT_EQ(kovtest::readFile(header()), "h1");
    EXPECT_EQ(kovtest::readFile(myDirectory.file("A.cls")), "a1");
}

// Identities hold only where the commit was made: a store copied with a
// marker still waiting (its new files are other inodes there) is finished
// by the marker's names.
TEST_F(FilesStoreTest, AStoreCopiedWithAWaitingMarkerIsFinishedByName) {
    FaultyFileSystem faulty;
    Kov::FilesStore store(faulty, header());
    std::string error;
    ASSERT_TRUE(store.commit({{"database.kov", "h0"}, {"A.cls", "a0"}}, error)) << error;
    // Operation 16 is the first rename after the marker (see above).
    faulty.arm(FaultyFileSystem::Mode::CrashFrom, 16);
    ASSERT_TRUE(store.commit({{"database.kov", "h1"}, {"A.cls", "a1"}}, error)) << error;
    ASSERT_TRUE(kovtest::fileExists(myDirectory.file("database.kov.commit")));

    TempDirectory copy;
    for (const std::string& name : myDirectory.names()) {
        kovtest::writeFile(copy.file(name), kovtest::readFile(myDirectory.file(name)));
    }
    Kov::FilesStore copied(Kov::posixFileSystem(), copy.file("database.kov"));
    ASSERT_TRUE(copied.recover(error)) << error;
    EXPECT_EQ(copy.names(), (std::vector<std::string>{"A.cls", "database.kov"}));
    EXPECT_EQ(kovtest::readFile(copy.file("database.kov")), "h1");
    EXPECT_EQ(kovtest::readFile(copy.file("A.cls")), "a1");
}

// The store keeps the open file its locks are taken on.  A child made by
// fork that takes the lock through the store it inherited must take it on
// a file of its own: on the parent's, the lock would outlive the child and
// shut every other process out while the parent lives.
TEST_F(FilesStoreTest, AForkedChildLocksOnAFileOfItsOwn) {
    Kov::FilesStore store(Kov::posixFileSystem(), header());
    std::string error;
    {
        Kov::FilesStore::Lock lock;
        ASSERT_TRUE(store.lockExclusive(lock, error)) << error;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies holding the lock, as a crash would.
        Kov::FilesStore::Lock lock;
        std::string reason;
        ::_exit(store.lockExclusive(lock, reason) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const int other = ::open(myDirectory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock outlived the child";
    ::close(other);
    Kov::FilesStore::Lock again;
    EXPECT_TRUE(store.lockExclusive(again, error)) << error;
}

}  // namespace
