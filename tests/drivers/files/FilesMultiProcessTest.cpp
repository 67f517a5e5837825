// Tests of several processes writing one flat-file store at once through
// the engine (kov_files_store_writer): every commit a writer saw succeed is
// in the store with its own values, no object id is held twice, colliding
// commits fail exactly once, and a writer killed at any moment loses no
// commit it saw succeed.
#include "LibraryModel.h"
#include "TempDirectory.h"
#include "WriterProcess.h"

#include <db/Selection.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using kovtest::WriterProcess;

// One acknowledged commit of a writer.
struct Commit {
    unsigned long id;
    std::string name;
};

class FilesMultiProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KOV_FILES_PASSWORD_ITERATIONS", "1000", 1);
        // A small journal, so that the writers fold it now and then, and a
        // writer is killed in the middle of a fold too.
        ::setenv("KOV_FILES_JOURNAL_LIMIT", "8192", 1);
        myDatabase = myDirectory.file("database.kov");
        // A store with the Member every writer's new members are mentored by.
        Library library;
        library.open("kovflsm13", "u1", "pw", myDatabase.c_str(), "");
        library.startTransaction();
        Member* mentor = static_cast<Member*>(library.getMemberClass()->newInstance());
        mentor->setName("Mentor");
        myMentor = mentor->getObjectID();
        library.commit();
        library.close();
    }

    // Reads a burst's answers up to "done" or the writer's end; a line that
    // is not an acknowledged commit fails the test.
    static std::vector<Commit> collect(WriterProcess& aWriter) {
        std::vector<Commit> commits;
        for (std::string line = aWriter.readLine(); !line.empty() && line != "done";
             line = aWriter.readLine()) {
            std::istringstream words(line);
            std::string word;
            Commit commit;
            if (!(words >> word >> commit.id >> commit.name) || word != "committed") {
                ADD_FAILURE() << "a writer answered: " << line;
                continue;
            }
            commits.push_back(commit);
        }
        return commits;
    }

    // Every acknowledged commit is in the store with its name and mentor,
    // and no id is held twice.
    void expectStored(const std::vector<Commit>& aCommits) {
        std::map<unsigned long, std::string> acknowledged;
        for (const Commit& commit : aCommits) {
            EXPECT_TRUE(acknowledged.emplace(commit.id, commit.name).second)
                << "id " << commit.id << " acknowledged twice";
        }
        Library library;
        library.open("kovflsm13", "u1", "pw", myDatabase.c_str(), "");
        std::map<unsigned long, std::string> stored;
        std::map<unsigned long, unsigned long> mentors;
        Selection members(library.getMemberClass());
        while (members.next()) {
            Member* member = static_cast<Member*>(members.value());
            EXPECT_TRUE(stored.emplace(member->getObjectID(), static_cast<const char*>(member->getName())).second);
            Member* mentor = member->getmentor();
            mentors[member->getObjectID()] = mentor == nullptr ? 0 : mentor->getObjectID();
        }
        for (const auto& [id, name] : acknowledged) {
            auto found = stored.find(id);
            ASSERT_NE(found, stored.end()) << "the acknowledged commit of " << name << " is lost";
            EXPECT_EQ(found->second, name);
            EXPECT_EQ(mentors[id], myMentor);
        }
        library.close();
    }

    kovtest::TempDirectory myDirectory;
    std::string myDatabase;
    unsigned long myMentor = 0;
};

TEST_F(FilesMultiProcessTest, TwoWritersAtOnceKeepEveryCommitAndHandOutEachIDOnce) {
    WriterProcess first(myDatabase);
    WriterProcess second(myDatabase);
    first.send("burst first 1200 " + std::to_string(myMentor));
    second.send("burst second 1200 " + std::to_string(myMentor));
    std::vector<Commit> fromSecond;
    std::thread reader([&] { fromSecond = collect(second); });
    std::vector<Commit> commits = collect(first);
    reader.join();
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    ASSERT_FALSE(commits.empty());
    ASSERT_FALSE(fromSecond.empty());
    commits.insert(commits.end(), fromSecond.begin(), fromSecond.end());
    expectStored(commits);
}

TEST_F(FilesMultiProcessTest, TwoWritersChangingOneObjectGetExactlyOneComfail) {
    WriterProcess first(myDatabase);
    WriterProcess second(myDatabase);
    const std::string mentor = std::to_string(myMentor);
    // Both read and change the object before either commits.
    ASSERT_EQ(first.ask("rename " + mentor + " Firstname"), "ok");
    ASSERT_EQ(second.ask("rename " + mentor + " Secondname"), "ok");
    EXPECT_EQ(first.ask("commit"), "committed");
    EXPECT_EQ(second.ask("commit"),
              "COMFAIL FILES DRIVER: another program changed the store meanwhile: Member " +
                  mentor + " had its values changed by both");
    // The failed commit was rolled back: the second program sees the store.
    EXPECT_EQ(second.ask("name " + mentor), "name Firstname");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
}

TEST_F(FilesMultiProcessTest, AWriterKilledAtAnyMomentLosesNoAcknowledgedCommit) {
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 40);

    // One writer goes on throughout; the other is killed and started again.
    WriterProcess steady(myDatabase);
    steady.send("burst steady 1500 " + std::to_string(myMentor));
    std::vector<Commit> fromSteady;
    std::thread reader([&] { fromSteady = collect(steady); });
    std::vector<Commit> commits;
    for (int round = 1; round <= 4; ++round) {
        WriterProcess killed(myDatabase);
        killed.send("burst killed" + std::to_string(round) + " 10000 " + std::to_string(myMentor));
        // Killed some moment after its first commit, maybe in the middle of
        // one; what it acknowledged before is still in the pipe.
        const std::string first = killed.readLine();
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        killed.kill();
        std::istringstream words(first);
        std::string word;
        Commit commit;
        ASSERT_TRUE(words >> word >> commit.id >> commit.name && word == "committed") << first;
        commits.push_back(commit);
        for (const Commit& later : collect(killed)) commits.push_back(later);
    }
    reader.join();
    EXPECT_EQ(steady.finish(), 0);
    ASSERT_FALSE(fromSteady.empty());
    commits.insert(commits.end(), fromSteady.begin(), fromSteady.end());
    expectStored(commits);

    // The next program hands out no id an acknowledged commit holds.
    Library library;
    library.open("kovflsm13", "u1", "pw", myDatabase.c_str(), "");
    library.startTransaction();
    std::set<unsigned long> fresh;
    for (int i = 0; i < 50; ++i) fresh.insert(library.getMemberClass()->newInstance()->getObjectID());
    library.commit();
    library.close();
    for (const Commit& commit : commits) {
        EXPECT_EQ(fresh.count(commit.id), 0u) << commit.id << " handed out again";
    }
}

}  // namespace
