// Tests of the view of a store's header and journal that another program
// keeps while a writer commits: every kind of change to the journal
// (appends, an append cut short and cut off, a fold, a
// journal cut back, damage) or to the header's links makes the view out of
// date, and the view brought up to date by reading what
// was appended must be exactly the view read afresh, messages included;
// and a refresh that fails at any file operation leaves a view that the
// next refresh brings right.  The store's change count lets a view that is
// current say so without looking at a file; a count that cannot be trusted
// (missing, short, unmarked, odd, or of a removed file) sends it to the
// files, and no commit goes unseen.
#include "AnotherProgram.h"
#include "FaultyFileSystem.h"
#include "FilesDriverFixture.h"

#include <drivers/files/FilesHeaderView.h>
#include <drivers/files/FilesJournalFormat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kovtest::FaultyFileSystem;
using kovtest::setField;

// What a view stands for, with the outcome of bringing it up to date.
struct Seen {
    bool ok = false;
    std::string error;
    std::string header;
    Kov::FilesJournal journal;
    uint64_t journalSize = 0;
};

bool operator==(const Seen& a, const Seen& b) {
    return a.ok == b.ok && a.error == b.error && a.header == b.header &&
           a.journal.entries == b.journal.entries &&
           a.journal.completeLength == b.journal.completeLength &&
           a.journalSize == b.journalSize;
}

std::ostream& operator<<(std::ostream& aStream, const Seen& aSeen) {
    return aStream << (aSeen.ok ? "read" : "failed: " + aSeen.error) << ", "
                   << aSeen.journal.entries.size() << " entries in "
                   << aSeen.journal.completeLength << " of " << aSeen.journalSize << " bytes";
}

// Whether a view says it is current, and whether it looked at a file to
// tell.
struct Answer {
    bool current;
    bool looked;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& aStream, const Answer& anAnswer) {
    return aStream << (anAnswer.current ? "current" : "not current")
                   << (anAnswer.looked ? ", by the files" : ", by the count");
}

class FilesHeaderViewTest : public kovtest::FilesDriverFixture {
protected:
    void SetUp() override {
        FilesDriverFixture::SetUp();
        myWriter = openDriver();
        ASSERT_TRUE(myWriter);
        // The tag class gets its files: its later changes go to the journal.
        myTag = object(myModel.getTagClass(), myWriter->newObjectID());
        setField<String>(myTag, "Name", "tag");
        ASSERT_TRUE(myWriter->add(myTag));
        ASSERT_TRUE(myWriter->commit()) << errorOf(*myWriter);
        myStore = std::make_unique<Kov::FilesStore>(myFiles, database());
        myView = std::make_unique<Kov::FilesHeaderView>(*myStore);
        ASSERT_TRUE(seen(*myView, false).ok);
    }

    std::string journal() const { return database() + ".journal"; }
    std::string countFile() const { return database() + ".changes"; }

    // The count in the count file (its bytes after the 8-byte mark).
    uint64_t countOnDisk() const {
        const std::string bytes = kovtest::readFile(countFile());
        uint64_t count = 0;
        if (bytes.size() >= 16) std::memcpy(&count, bytes.data() + 8, sizeof count);
        return count;
    }

    Answer ask() {
        const int before = myFiles.looks();
        const bool current = myView->isCurrent();
        return {current, myFiles.looks() != before};
    }

    // A reader's store and view made anew (mapping the count file as it is
    // now), brought up to date.
    void newReader() {
        myView.reset();
        myStore = std::make_unique<Kov::FilesStore>(myFiles, database());
        myView = std::make_unique<Kov::FilesHeaderView>(*myStore);
        ASSERT_TRUE(seen(*myView, false).ok);
    }

    // One committed change of the tag's name.
    void rename(const std::string& aName) {
        setField<String>(myTag, "Name", aName.c_str());
        ASSERT_TRUE(myWriter->update(myTag));
        ASSERT_TRUE(myWriter->commit()) << errorOf(*myWriter);
    }

    // The next entry of the journal on disk, made whole and ready to append.
    std::string nextEntry() {
        Kov::FilesJournal entries;
        std::string error;
        EXPECT_TRUE(Kov::decodeJournal(kovtest::readFile(journal()), entries, error)) << error;
        Kov::FilesJournalEntry entry;
        entry.sequence = static_cast<uint32_t>(entries.entries.size()) + 1;
        Kov::FilesHeader header;
        std::string reason;
        EXPECT_TRUE(Kov::decodeHeader(afresh().header, header, reason)) << reason;
        ++header.nextObjectID;
        EXPECT_TRUE(Kov::encodeHeaderChange(header, header, entry.header));
        std::string bytes;
        EXPECT_TRUE(Kov::encodeJournalEntry(entry, bytes, error)) << error;
        return bytes;
    }

    // Appends to the journal as another program's commit does.
    void append(const std::string& aBytes) {
        kovtest::asAnotherProgram(database(), [&] {
            kovtest::writeFile(journal(), kovtest::readFile(journal()) + aBytes);
        });
    }

    // A view brought up to date under the store's shared lock, refreshed or
    // read afresh.
    Seen seen(Kov::FilesHeaderView& aView, bool aRefresh) {
        Seen result;
        Kov::FilesStore::Lock lock;
        if (!myStore->lockShared(lock, result.error)) return result;
        result.ok = aRefresh ? aView.refresh(result.error) : aView.reload(result.error);
        if (result.ok) {
            result.header = Kov::encodeHeader(aView.header());
            result.journal = aView.journal();
            result.journalSize = aView.journalSize();
        }
        return result;
    }
    Seen afresh() {
        Kov::FilesHeaderView fresh(*myStore);
        return seen(fresh, false);
    }

    // Declared first, gone last: the stores below use it.
    FaultyFileSystem myFiles;
    std::unique_ptr<Kov::FilesDriver> myWriter;
    Kov::Instance* myTag = nullptr;
    std::unique_ptr<Kov::FilesStore> myStore;
    std::unique_ptr<Kov::FilesHeaderView> myView;
};

TEST_F(FilesHeaderViewTest, AViewReadingOnlyWhatWasAppendedSeesWhatAFreshReadSees) {
    const struct {
        const char* what;
        std::function<void()> change;
        bool damaged;
    } steps[] = {
        {"nothing changed", [] {}, false},
        {"a first commit of records starts the journal",
         [this] { rename("one"); }, false},
        {"two commits append two entries",
         [this] {
             rename("two");
             rename("three");
         },
         false},
        {"a writer killed inside its append left half an entry",
         [this] {
             const std::string entry = nextEntry();
             append(entry.substr(0, entry.size() / 2));
         },
         false},
        {"the next commit cuts it off and appends its own",
         [this] { rename("four"); }, false},
        // The block is kept in the count file: the view stays current.
        {"reserving object ids writes no file",
         [this] {
             for (int i = 0; i < 40; ++i) myWriter->newObjectID();
         },
         false},
        {"a whole entry appended by hand", [this] { append(nextEntry()); },
         false},
        // No commit: the change count does not move, and the view is still
        // current; its refresh reads the header afresh all the same.
        {"the header file gets a second name, as a backup by links would give it",
         [this] { std::filesystem::create_hard_link(database(), database() + ".bak"); }, false},
        {"the close folds the journal",
         [this] {
             ASSERT_TRUE(myWriter->close());
             myWriter = openDriver();
             ASSERT_TRUE(myWriter);
         },
         false},
        {"a commit after the fold starts the journal anew",
         [this] {
             rename("five");
             rename("six");
         },
         false},
        {"the journal cut back below the entries read",
         [this] {
             Kov::FilesJournal entries;
             std::string error;
             ASSERT_TRUE(Kov::decodeJournal(kovtest::readFile(journal()), entries, error));
             ASSERT_EQ(entries.entries.size(), 2u);
             // In place (the same file), to the end of its first entry.
             std::string first;
             ASSERT_TRUE(Kov::encodeJournalEntry(entries.entries[0], first, error));
             kovtest::asAnotherProgram(database(), [&] {
                 std::filesystem::resize_file(journal(), first.size());
             });
         },
         false},
        {"a commit of another program after that",
         [this] {
             // Not this writer, whose table holds the commit cut off.
             myWriter = openDriver();
             ASSERT_TRUE(myWriter);
             rename("seven");
         },
         false},
        {"a whole entry that fails its checksum, with an entry after it",
         [this] {
             std::string bad = nextEntry();
             bad[bad.size() - 5] ^= 0x20;
             append(bad + bad);
         },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (HasFatalFailure()) return;
        const std::string what = step.what;
        EXPECT_EQ(myView->isCurrent(),
                  what == "nothing changed" || what.find("a second name") != std::string::npos ||
                      what.find("reserving") != std::string::npos);
        const Seen refreshed = seen(*myView, true);
        const Seen fresh = afresh();
        EXPECT_EQ(refreshed, fresh);
        EXPECT_EQ(refreshed.ok, !step.damaged) << refreshed.error;
        if (step.damaged) {
            EXPECT_NE(refreshed.error.find("the commit journal " + journal() + " is damaged"),
                      std::string::npos)
                << refreshed.error;
        } else {
            // Up to date, unless an append cut short is still there.
            EXPECT_EQ(myView->isCurrent(),
                      refreshed.journal.completeLength == refreshed.journalSize);
        }
    }
}

TEST_F(FilesHeaderViewTest, ARefreshThatFailsAtAnyFileOperationIsRightTheNextTime) {
    for (auto mode : {FaultyFileSystem::Mode::FailOne, FaultyFileSystem::Mode::CrashFrom}) {
        for (int failing = 1;; ++failing) {
            SCOPED_TRACE("failing from operation " + std::to_string(failing));
            rename("name " + std::to_string(failing));
            myFiles.arm(mode, failing);
            std::string error;
            bool refreshed;
            {
                Kov::FilesStore::Lock lock;
                refreshed = myStore->lockShared(lock, error) && myView->refresh(error);
            }
            const int operations = myFiles.count();
            myFiles.arm(FaultyFileSystem::Mode::Off, 0);
            if (!refreshed) {
                EXPECT_FALSE(error.empty());
            }
            EXPECT_EQ(seen(*myView, true), afresh());
            if (failing > operations) break;  // nothing failed this time
        }
    }
}

// --- the change count ------------------------------------------------------

TEST_F(FilesHeaderViewTest, ACommitOfAnotherStoreIsSeenByTheNextLookAndNothingElseIsLookedAt) {
    const Answer byCount{true, false};
    EXPECT_EQ(ask(), byCount);
    EXPECT_EQ(ask(), byCount);
    const uint64_t before = countOnDisk();
    rename("one");
    EXPECT_EQ(countOnDisk() % 2, 0u);
    EXPECT_GT(countOnDisk(), before);
    EXPECT_EQ(ask(), (Answer{false, true}));
    ASSERT_TRUE(seen(*myView, true).ok);
    EXPECT_EQ(ask(), byCount);
    // A lock that changed nothing moves the count too: the view looks at
    // the files once, finds them as they were, and remembers the new count.
    kovtest::asAnotherProgram(database(), [] {});
    EXPECT_EQ(ask(), (Answer{true, true}));
    EXPECT_EQ(ask(), byCount);
}

TEST_F(FilesHeaderViewTest, ACountFileThatCannotBeTrustedSendsReadersToTheFilesUntilAWriterMendsIt) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> spoil;
    } cases[] = {
        {"missing", [](const std::string& aPath) { std::filesystem::remove(aPath); }},
        {"short", [](const std::string& aPath) { std::filesystem::resize_file(aPath, 12); }},
        {"unmarked",
         [](const std::string& aPath) {
             std::string bytes = kovtest::readFile(aPath);
             bytes[0] = 'X';
             kovtest::writeFile(aPath, bytes);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Nobody maps the file while it is spoiled: a mapped file cut short
        // would fault.
        myView.reset();
        myStore.reset();
        myWriter.reset();
        each.spoil(countFile());
        newReader();
        if (HasFatalFailure()) return;
        EXPECT_EQ(ask(), (Answer{true, true}));
        EXPECT_EQ(ask(), (Answer{true, true}));
        // The writer's first lock mends the file; its commit is seen.
        myWriter = openDriver();
        ASSERT_TRUE(myWriter);
        rename(std::string("after ") + each.what);
        EXPECT_EQ(kovtest::readFile(countFile()).substr(0, 8), "KOVCOUNT");
        EXPECT_EQ(ask(), (Answer{false, true}));
        // The reader takes the mended file at its next lock.
        const Seen refreshed = seen(*myView, true);
        EXPECT_EQ(refreshed, afresh());
        EXPECT_EQ(ask(), (Answer{true, false}));
    }
}

TEST_F(FilesHeaderViewTest, AWriterKilledInTheMiddleOfACommitLeavesReadersLookingAtTheFiles) {
    rename("one");  // the journal's first entry
    ASSERT_TRUE(seen(*myView, true).ok);
    const std::string entry = nextEntry();
    const uint64_t before = countOnDisk();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed with the lock held, after appending a whole entry.
        Kov::FilesStore store(Kov::posixFileSystem(), database());
        Kov::FilesStore::Lock lock;
        std::string error;
        if (!store.lockExclusive(lock, error)) ::_exit(1);
        kovtest::writeFile(journal(), kovtest::readFile(journal()) + entry);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(countOnDisk() % 2, 1u);
    EXPECT_GT(countOnDisk(), before);
    EXPECT_EQ(ask(), (Answer{false, true}));
    const Seen refreshed = seen(*myView, true);
    EXPECT_EQ(refreshed, afresh());
    EXPECT_EQ(refreshed.journal.entries.size(), 2u);
    // Odd stays odd: every look goes to the files, and finds them current.
    EXPECT_EQ(ask(), (Answer{true, true}));
    EXPECT_EQ(ask(), (Answer{true, true}));
    // The next writer's commit ends even, above the odd count.
    const uint64_t odd = countOnDisk();
    rename("after the kill");
    EXPECT_EQ(countOnDisk() % 2, 0u);
    EXPECT_GT(countOnDisk(), odd);
    EXPECT_EQ(ask(), (Answer{false, true}));
    ASSERT_TRUE(seen(*myView, true).ok);
    EXPECT_EQ(ask(), (Answer{true, false}));
}

TEST_F(FilesHeaderViewTest, ACountFileRemovedWhileMappedIsLeftOddAndReadersMoveToTheNewOne) {
    EXPECT_EQ(ask(), (Answer{true, false}));
    std::filesystem::remove(countFile());
    // The writer still maps the removed file: it leaves it odd for good and
    // counts in a new one.
    rename("one");
    ASSERT_TRUE(kovtest::fileExists(countFile()));
    EXPECT_EQ(ask(), (Answer{false, true}));
    ASSERT_TRUE(seen(*myView, true).ok);
    EXPECT_EQ(ask(), (Answer{true, false}));
    rename("two");
    EXPECT_EQ(ask(), (Answer{false, true}));
}

}  // namespace
