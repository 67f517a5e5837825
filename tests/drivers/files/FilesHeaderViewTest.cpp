// Tests of the view of a store's header and journal that another program
// keeps while a writer commits: every kind of change to the journal
// (appends, an append cut short and cut off, a fold, a
// journal cut back, damage) or to the header's links makes the view out of
// date, and the view brought up to date by reading what
// was appended must be exactly the view read afresh, messages included;
// and a refresh that fails at any file operation leaves a view that the
// next refresh brings right.  A view that is current says so after one look
// at the journal it holds, and no commit, of any kind, goes unseen.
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

// Whether a view says it is current, and how many looks at files it took
// to tell.
struct Answer {
    bool current;
    int looks;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& aStream, const Answer& anAnswer) {
    return aStream << (anAnswer.current ? "current" : "not current") << " after "
                   << anAnswer.looks << " looks";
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

    Answer ask() {
        const int before = myFiles.looks();
        const bool current = myView->isCurrent();
        return {current, myFiles.looks() - before};
    }

    // The writer closed (folding the journal) and opened again.
    void reopenWriter() {
        ASSERT_TRUE(myWriter->close());
        myWriter = openDriver();
        ASSERT_TRUE(myWriter);
    }

    // One committed change of the tag's name.
    void rename(const std::string& aName) {
        setField<String>(myTag, "Name", aName.c_str());
        ASSERT_TRUE(updateAsEngine(*myWriter, myTag));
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
        // On top of the header file, whose checksum the header as the
        // journal leaves it does not keep.
        EXPECT_TRUE(Kov::decodeHeader(kovtest::readFile(database()), header, reason)) << reason;
        entry.base = header.fileChecksum;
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
    // How the view read on takes the change: as a fresh read does, or
    // refusing it as damage, also when a fresh read cannot tell (it does not
    // know what the journal held).
    enum Outcome { Read, Damaged, CutUnderTheView };
    const struct {
        const char* what;
        std::function<void()> change;
        Outcome outcome;
    } steps[] = {
        {"nothing changed", [] {}, Read},
        {"a first commit of records starts the journal",
         [this] { rename("one"); }, Read},
        {"two commits append two entries",
         [this] {
             rename("two");
             rename("three");
         },
         Read},
        {"a writer killed inside its append left half an entry",
         [this] {
             const std::string entry = nextEntry();
             append(entry.substr(0, entry.size() / 2));
         },
         Read},
        {"the next commit cuts it off and appends its own",
         [this] { rename("four"); }, Read},
        {"reserving object ids appends an entry",
         [this] {
             for (int i = 0; i < 40; ++i) myWriter->newObjectID();
         },
         Read},
        {"a whole entry appended by hand", [this] { append(nextEntry()); },
         Read},
        // No commit: the journal is as it was, and the view is still
        // current; its refresh reads the header afresh all the same.
        {"the header file gets a second name, as a backup by links would give it",
         [this] { std::filesystem::create_hard_link(database(), database() + ".bak"); }, Read},
        {"the close folds the journal",
         [this] { reopenWriter(); },
         Read},
        {"a commit after the fold starts the journal anew",
         [this] {
             rename("five");
             rename("six");
         },
         Read},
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
         CutUnderTheView},
        {"a commit of another program after that",
         [this] {
             // Not this writer, whose table holds the commit cut off.
             myWriter = openDriver();
             ASSERT_TRUE(myWriter);
             rename("seven");
         },
         Read},
        {"a whole entry that fails its checksum, with an entry after it",
         [this] {
             std::string bad = nextEntry();
             bad[bad.size() - 5] ^= 0x20;
             append(bad + bad);
         },
         Damaged},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (HasFatalFailure()) return;
        const std::string what = step.what;
        EXPECT_EQ(myView->isCurrent(),
                  what == "nothing changed" || what.find("a second name") != std::string::npos);
        const Seen refreshed = seen(*myView, true);
        const Seen fresh = afresh();
        EXPECT_EQ(refreshed.ok, step.outcome == Read) << refreshed.error;
        EXPECT_EQ(fresh.ok, step.outcome != Damaged) << fresh.error;
        if (step.outcome != CutUnderTheView) {
            EXPECT_EQ(refreshed, fresh);
        }
        if (step.outcome != Read) {
            EXPECT_NE(refreshed.error.find("the commit journal " + journal() + " is damaged"),
                      std::string::npos)
                << refreshed.error;
            // The refusal lasts, whatever is read or committed after it;
            // the steps after it are seen by a program that opens anew.
            EXPECT_EQ(seen(*myView, true).error, refreshed.error);
            EXPECT_EQ(seen(*myView, false).error, refreshed.error);
            EXPECT_TRUE(myView->refused());
            myView = std::make_unique<Kov::FilesHeaderView>(*myStore);
            seen(*myView, false);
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

// --- the look -----------------------------------------------------------------

// Every way the store changes is seen by the next look, which is one look
// at the journal the view holds while nothing changed; a program that only
// reads changes nothing.
TEST_F(FilesHeaderViewTest, EveryKindOfCommitIsSeenByTheNextLookAtTheJournal) {
    const Answer current{true, 1};
    EXPECT_EQ(ask(), current);
    const struct {
        const char* what;
        std::function<void()> change;
        bool changes;
    } steps[] = {
        {"a program that only reads closes",
         [this] {
             auto reader = openDriver();
             ASSERT_TRUE(reader);
             ASSERT_NE(reader->getTable(myModel.getTagClass()), nullptr);
             ASSERT_TRUE(reader->close());
         },
         false},
        {"a commit of records", [this] { rename("one"); }, true},
        {"a block of object ids reserved", [this] {
             for (int i = 0; i < 40; ++i) myWriter->newObjectID();
         }, true},
        {"a commit of whole files (a class's first)",
         [this] {
             Kov::Instance* author = object(myModel.getAuthorClass(), myWriter->newObjectID());
             ASSERT_TRUE(myWriter->add(author));
             ASSERT_TRUE(myWriter->commit()) << errorOf(*myWriter);
         },
         true},
        {"the fold at close",
         [this] { reopenWriter(); },
         true},
        {"a writer killed with the lock held, after appending a whole entry",
         [this] {
             const std::string entry = nextEntry();
             const pid_t child = ::fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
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
         },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(seen(*myView, true).ok);
        ASSERT_EQ(ask(), current);
        step.change();
        if (HasFatalFailure()) return;
        EXPECT_EQ(ask().current, !step.changes);
        EXPECT_EQ(seen(*myView, true), afresh());
        EXPECT_EQ(ask(), current);
    }
}

// A driver call that wants its tables fresh looks at the journal once, and
// reads the store when that look finds a commit: a table it confirmed
// before (whose look skips the lookup by name) costs no more looks than one
// it only loaded.
TEST_F(FilesHeaderViewTest, ADriverCallLooksAtTheJournalOnceBeforeItReadsACommit) {
    FaultyFileSystem confirmingFiles;
    FaultyFileSystem loadingFiles;
    auto confirming = openDriver(confirmingFiles);
    auto loading = openDriver(loadingFiles);
    ASSERT_TRUE(confirming && loading);
    Kov::Class* tags = myModel.getTagClass();
    ASSERT_NE(confirming->getTable(tags), nullptr);
    ASSERT_NE(confirming->getFreshTable(tags), nullptr);
    ASSERT_NE(loading->getTable(tags), nullptr);
    rename("seen");
    const int confirmingBefore = confirmingFiles.looks();
    const int loadingBefore = loadingFiles.looks();
    ASSERT_NE(confirming->getFreshTable(tags), nullptr) << errorOf(*confirming);
    ASSERT_NE(loading->getFreshTable(tags), nullptr) << errorOf(*loading);
    EXPECT_EQ(confirmingFiles.looks() - confirmingBefore, loadingFiles.looks() - loadingBefore);
    ASSERT_TRUE(confirming->close());
    ASSERT_TRUE(loading->close());
}

// The header and the journal of a store that a view holds open, cut to
// nothing, then to half, in place under it: the next look and read neither
// crash nor take the cut files for the store; they fail, naming what is
// damaged.  (A journal cut back is a store a fresh read cannot tell from
// one whose last append was cut short; the view knows what it held, and
// refuses the journal for good, also once its bytes are back.  A header
// changed in place is no commit: the look at the journal does not see it,
// the next read under the lock does, and reads it again once it is whole.)
TEST_F(FilesHeaderViewTest, FilesCutUnderAnOpenViewAreRefusedNotFaultedOn) {
    rename("one");
    ASSERT_TRUE(seen(*myView, true).ok);
    const struct {
        std::string path;
        const char* message;
        bool freshReadTells;
        bool lookTells;
        bool lasts;
    } files[] = {
        {journal(), " is damaged: it was cut to ", false, true, true},
        {database(), " is damaged (", true, false, false},
    };
    for (const auto& file : files) {
        const std::string bytes = kovtest::readFile(file.path);
        for (size_t kept : {size_t(0), bytes.size() / 2}) {
            SCOPED_TRACE(file.path + " cut to " + std::to_string(kept));
            std::filesystem::resize_file(file.path, kept);
            EXPECT_EQ(myView->isCurrent(), !file.lookTells);
            const Seen found = seen(*myView, true);
            EXPECT_FALSE(found.ok);
            EXPECT_NE(found.error.find(file.path + file.message), std::string::npos) << found.error;
            EXPECT_EQ(afresh().ok, !file.freshReadTells);
            kovtest::writeFile(file.path, bytes);
            const Seen again = seen(*myView, true);
            EXPECT_EQ(again.ok, !file.lasts) << again.error;
            if (file.lasts) {
                EXPECT_EQ(again.error, found.error);
                myView = std::make_unique<Kov::FilesHeaderView>(*myStore);
            }
            ASSERT_TRUE(seen(*myView, true).ok);
        }
    }
}

}  // namespace
