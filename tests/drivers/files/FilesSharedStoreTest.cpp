// Tests of two drivers writing one flat-file store, as two programs would:
// object ids are never handed out twice, a commit never undoes what the
// other committed, and changes that collide fail the later commit without
// changing a file.
#include "FilesDriverFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

using kovtest::getField;
using kovtest::setField;

std::map<std::string, std::string> snapshot(const std::string& aDirectory) {
    return kovtest::storeFiles(aDirectory);
}

class FilesSharedStoreTest : public kovtest::FilesDriverFixture {
public:
    bool link(Kov::FilesDriver& aDriver, Kov::Instance* a, const char* aRole, Kov::Instance* b,
              const char* bRole, const char* anAssociation) {
        return aDriver.add(a, aRole, b, bRole, myModel.getAssociation(anAssociation), false);
    }

protected:
    // Opens aDriver on the store of the header aDatabase, made when missing.
    static bool openOn(Kov::FilesDriver& aDriver, const std::string& aDatabase) {
        aDriver.setPasswordIterations(kovtest::kTestIterations);
        return aDriver.open("u1", "pw", aDatabase.c_str(), "");
    }

    Kov::Instance* tag(Kov::FilesDriver& aDriver, const char* aName) {
        Kov::Instance* made = object(myModel.getTagClass(), aDriver.newObjectID());
        setField<String>(made, "Name", aName);
        return made;
    }

    // The names of the tags a fresh driver reads, by id.
    std::map<unsigned long, std::string> storedTags() {
        std::map<unsigned long, std::string> names;
        auto reader = openDriver();
        if (!reader) return names;
        const Kov::FTable* table = reader->getTable(myModel.getTagClass());
        if (table == nullptr) return names;
        for (const Kov::FObject* record : table->records()) {
            names[record->getID()] = std::string(std::get<Kov::FText>(record->values()[2]).view());
        }
        return names;
    }
};

TEST_F(FilesSharedStoreTest, TwoDriversNeverHandOutOneObjectIDTwice) {
    std::set<unsigned long> handedOut;
    auto expectNew = [&handedOut](unsigned long anID) {
        EXPECT_NE(anID, 0u);
        EXPECT_TRUE(handedOut.insert(anID).second) << anID << " handed out twice";
    };
    {
        auto first = openDriver();
        auto second = openDriver();
        ASSERT_TRUE(first && second);
        for (int i = 0; i < 300; ++i) {
            expectNew(first->newObjectID());
            expectNew(second->newObjectID());
        }
        // The first ends as after a crash (no close); the second closes and
        // gives back what it did not use only while nobody reserved after it.
        ASSERT_TRUE(second->close());
    }
    auto third = openDriver();
    ASSERT_TRUE(third);
    for (int i = 0; i < 300; ++i) expectNew(third->newObjectID());
    EXPECT_EQ(handedOut.size(), 900u);
}

TEST_F(FilesSharedStoreTest, BlocksOfIDsGrowWithWhatATransactionTakes) {
    // Each block reserved writes the header: a bulk insert reserves few.
    // Where the blocks end shows in the first id another program gets.
    struct Case {
        const char* name;
        std::vector<int> transactions;  // ids taken by each, committed
        unsigned long othersFirst;
    };
    const Case cases[] = {
        // 16, then a thousand times the 16 taken: two blocks.
        {"one transaction of 10,000", {10000}, 1 + 16 + 16384},
        // 16, then eight times that.
        {"seventeen transactions of one", std::vector<int>(17, 1), 1 + 16 + 128},
        // The second transaction has taken 6 when the first block runs out.
        {"two transactions of ten", {10, 10}, 1 + 16 + 6144},
        // 16, 16384, then the largest block, 65536, again and again.
        {"one transaction of 100,000", {100000}, 1 + 16 + 16384 + 2 * 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kovtest::TempDirectory directory;
        const std::string database = directory.file("database.kov");
        Kov::FilesDriver first;
        ASSERT_TRUE(openOn(first, database));
        unsigned long expected = 1;
        for (int taken : c.transactions) {
            for (int i = 0; i < taken; ++i) ASSERT_EQ(first.newObjectID(), expected++);
            ASSERT_TRUE(first.commit());
        }
        Kov::FilesDriver other;
        ASSERT_TRUE(openOn(other, database));
        EXPECT_EQ(other.newObjectID(), c.othersFirst);
    }
}

// A block of ids reserved is in the header (an entry of its journal), and
// a program that ends without closing leaves the rest of its block unused.
// What must survive is every id a committed record holds, also when another
// program reserved a block in between: the next program never hands one
// out again.
TEST_F(FilesSharedStoreTest, ACrashThatLosesTheReservedBlocksHandsOutNoCommittedIDAgain) {
    // Steps of two programs: "a+" makes three tags in a's transaction, "a!"
    // commits it; the same for b.
    const struct {
        const char* name;
        std::vector<std::string> steps;
    } cases[] = {
        {"a commit of whole files", {"a+", "a!"}},
        {"a journaled commit after it", {"a+", "a!", "a+", "a!"}},
        {"another program reserved and committed in between", {"a+", "b+", "b!", "a!"}},
        {"another program's block still uncommitted", {"a+", "b+", "a!"}},
        {"a second block of one transaction", {"a+", "a+", "a+", "a+", "a+", "a+", "a!"}},
        {"a journaled commit from a second block", {"a+", "a!", "a+", "a+", "a+", "a+", "a+", "a!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kovtest::TempDirectory directory;
        const std::string database = directory.file("database.kov");
        std::set<unsigned long> committed;
        {
            std::map<char, Kov::FilesDriver> programs;
            std::map<char, std::vector<unsigned long>> pending;
            for (const std::string& step : c.steps) {
                Kov::FilesDriver& program = programs[step[0]];
                if (!program.isOpen()) {
                    ASSERT_TRUE(openOn(program, database));
                }
                if (step[1] == '+') {
                    for (int i = 0; i < 3; ++i) {
                        Kov::Instance* made = tag(program, step.c_str());
                        ASSERT_TRUE(program.add(made)) << errorOf(program);
                        pending[step[0]].push_back(made->getObjectID());
                    }
                } else {
                    ASSERT_TRUE(program.commit()) << errorOf(program);
                    committed.insert(pending[step[0]].begin(), pending[step[0]].end());
                    pending[step[0]].clear();
                }
            }
            // The programs end without closing, as in a crash.
        }
        Kov::FilesDriver next;
        ASSERT_TRUE(openOn(next, database));
        const Kov::FTable* tags = next.getTable(myModel.getTagClass());
        ASSERT_NE(tags, nullptr);
        EXPECT_EQ(tags->size(), committed.size());
        for (unsigned long id : committed) EXPECT_NE(tags->find(static_cast<uint32_t>(id)), nullptr) << id;
        for (int i = 0; i < 40; ++i) {
            const unsigned long id = next.newObjectID();
            ASSERT_NE(id, 0u) << errorOf(next);
            EXPECT_EQ(committed.count(id), 0u) << id << " is held by a committed record";
        }
    }
}

// Program A holds a reserved block (its reservation is an entry of the
// journal) and an uncommitted object under one of its ids when the journal
// is damaged, cut, deleted, or written back with the header from copies
// taken before A reserved.  Program B then opens, takes an id and commits;
// A commits.  Either program may be refused, naming the damage, but no id
// is ever stored twice and no acknowledged object is replaced: where B was
// handed A's id, A's commit fails naming it.
TEST_F(FilesSharedStoreTest, IDsReservedByAProgramAreNeverStoredTwiceWhateverBecomesOfTheJournal) {
    using Files = std::map<std::string, std::string>;
    const std::string journal = database() + ".journal";
    auto cutTo = [&journal](size_t aSize) {
        return [&journal, aSize](const Files&) { std::filesystem::resize_file(journal, aSize); };
    };
    const struct {
        const char* what;
        std::function<void(const Files& before)> damage;
        const char* bRefused;           // a part of B's error at open; null: B opens
        bool sameID;                    // B is handed the id A holds
        std::optional<bool> aCommits;   // none: either way
        const char* aRefused;           // a part of A's error ({id}: the id A holds)
        const char* readerRefused;      // a part of a later program's error
        std::vector<std::string> tags;  // what a later program reads, by id order
    } cases[] = {
        {"nothing happens to it", [](const Files&) {}, nullptr, false, true, "", nullptr,
         {"setup", "setup", "A", "B"}},
        // Zeros from its start cannot be told from a first append whose size
        // reached the disk and whose bytes did not: read as a journal
        // without entries, as when it is cut to nothing.
        {"zeroed", [&journal](const Files&) {
             kovtest::writeFile(journal, std::string(std::filesystem::file_size(journal), '\0'));
         },
         nullptr, true, false, " is damaged: it was cut to ", nullptr, {"setup", "B"}},
        // Read as a journal without entries, and as the first entry's append
        // cut short: the second setup commit is gone with A's reservation,
        // which no file can tell; A, which read more, refuses the journal.
        {"cut to nothing", cutTo(0), nullptr, true, false, " is damaged: it was cut to ", nullptr,
         {"setup", "B"}},
        {"cut inside the head of its first entry", cutTo(8), nullptr, true, false,
         " is damaged: it was cut to ", nullptr, {"setup", "B"}},
        {"deleted", [&journal](const Files&) { std::filesystem::remove(journal); },
         "is missing, though the header was written with one", false, false,
         "is missing, though the header was written with one",
         "is missing, though the header was written with one", {}},
        {"written back with the header from copies taken before A reserved",
         [this](const Files& aBefore) {
             for (const auto& [name, bytes] : aBefore) {
                 kovtest::writeFile(myDirectory.file(name) + ".copy", bytes);
                 std::filesystem::rename(myDirectory.file(name) + ".copy", myDirectory.file(name));
             }
         },
         nullptr, true, false, "Tag {id} is stored by the other program too", nullptr,
         {"setup", "setup", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(myDirectory.path());
        std::filesystem::create_directory(myDirectory.path());
        {
            // A commit of whole files, then one in the journal.
            auto setup = openDriver();
            ASSERT_TRUE(setup);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(setup->add(tag(*setup, "setup")));
                ASSERT_TRUE(setup->commit()) << errorOf(*setup);
            }
        }
        const Files before = snapshot(myDirectory.path());
        auto a = openDriver();
        ASSERT_TRUE(a);
        Kov::Instance* mine = tag(*a, "A");
        ASSERT_TRUE(a->add(mine));
        c.damage(before);

        Kov::FilesDriver b;
        const bool bOpens = openOn(b, database());
        EXPECT_EQ(bOpens, c.bRefused == nullptr) << errorOf(b);
        if (c.bRefused != nullptr) {
            EXPECT_NE(errorOf(b).find(c.bRefused), std::string::npos) << errorOf(b);
        } else {
            Kov::Instance* theirs = tag(b, "B");
            EXPECT_EQ(theirs->getObjectID() == mine->getObjectID(), c.sameID) << theirs->getObjectID();
            ASSERT_TRUE(b.add(theirs)) << errorOf(b);
            ASSERT_TRUE(b.commit()) << errorOf(b);
        }
        const bool aCommits = a->commit();
        if (c.aCommits) {
            EXPECT_EQ(aCommits, *c.aCommits) << errorOf(*a);
        }
        if (!aCommits) {
            std::string refused = c.aRefused;
            if (const size_t id = refused.find("{id}"); id != std::string::npos) {
                refused.replace(id, 4, std::to_string(mine->getObjectID()));
            }
            EXPECT_NE(errorOf(*a).find(refused), std::string::npos) << errorOf(*a);
        }

        Kov::FilesDriver later;
        const bool laterOpens = openOn(later, database());
        EXPECT_EQ(laterOpens, c.readerRefused == nullptr) << errorOf(later);
        if (!laterOpens) {
            EXPECT_NE(errorOf(later).find(c.readerRefused), std::string::npos) << errorOf(later);
            continue;
        }
        const Kov::FTable* tags = later.getTable(myModel.getTagClass());
        ASSERT_NE(tags, nullptr) << errorOf(later);
        std::vector<std::string> names;
        for (const Kov::FObject* record : tags->records()) {
            names.emplace_back(std::get<Kov::FText>(record->values()[2]).view());
        }
        EXPECT_EQ(names, c.tags);
    }
}

TEST_F(FilesSharedStoreTest, ACloseGivesBackTheIDsItDidNotUse) {
    {
        auto driver = openDriver();
        ASSERT_TRUE(driver);
        EXPECT_EQ(driver->newObjectID(), 1u);
        EXPECT_EQ(driver->newObjectID(), 2u);
        ASSERT_TRUE(driver->close());
    }
    auto again = openDriver();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->newObjectID(), 3u);
}

TEST_F(FilesSharedStoreTest, CommitsOfTwoDriversKeepEachOthersObjectsAndLinks) {
    Kov::Instance* shelf = nullptr;
    {
        auto setup = openDriver();
        ASSERT_TRUE(setup);
        shelf = object(myModel.getShelfClass(), setup->newObjectID());
        ASSERT_TRUE(setup->add(shelf));
        ASSERT_TRUE(setup->commit());
        ASSERT_TRUE(setup->close());
    }
    auto first = openDriver();
    auto second = openDriver();
    ASSERT_TRUE(first && second);
    // Both read the classes before either commits.
    ASSERT_TRUE(first->getTable(myModel.getTagClass()) && second->getTable(myModel.getTagClass()));
    ASSERT_TRUE(first->refresh(shelf) && second->refresh(shelf));

    std::vector<Kov::Instance*> books;
    for (Kov::FilesDriver* driver : {first.get(), second.get()}) {
        const char* name = driver == first.get() ? "first" : "second";
        ASSERT_TRUE(driver->add(tag(*driver, name)));
        Kov::Instance* book = object(myModel.getBookClass(), driver->newObjectID());
        ASSERT_TRUE(driver->add(book));
        ASSERT_TRUE(link(*driver, book, "shelf", shelf, "items", "Holds"));
        books.push_back(book);
    }
    ASSERT_TRUE(first->commit()) << errorOf(*first);
    ASSERT_TRUE(second->commit()) << errorOf(*second);

    std::vector<std::string> names;
    for (const auto& [id, name] : storedTags()) names.push_back(name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    auto reader = openDriver();
    ASSERT_TRUE(reader);
    const Kov::FTable* shelves = reader->getTable(myModel.getShelfClass());
    ASSERT_NE(shelves, nullptr);
    const Kov::FObject* stored = shelves->find(static_cast<uint32_t>(shelf->getObjectID()));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->ends()[0].partners(),
              (std::vector<uint32_t>{static_cast<uint32_t>(books[0]->getObjectID()),
                                     static_cast<uint32_t>(books[1]->getObjectID())}));
    // Each driver goes on from the merged store.
    ASSERT_TRUE(first->add(tag(*first, "third")));
    ASSERT_TRUE(first->commit()) << errorOf(*first);
    EXPECT_EQ(storedTags().size(), 3u);
}

// A cursor looks at the store once for every table it uses: each of them
// that another driver committed since is still read again, and the tables
// it is handed are the driver's current ones (a class named twice too).
TEST_F(FilesSharedStoreTest, OneLookAtTheStoreReadsAgainEveryTableAnotherDriverCommitted) {
    auto reader = openDriver();
    auto writer = openDriver();
    ASSERT_TRUE(reader && writer);
    std::vector<Kov::Class*> classes{myModel.getTagClass(), myModel.getShelfClass(),
                                     myModel.getMemberClass(), myModel.getTagClass()};
    std::vector<Kov::FTable*> tables;
    auto expectCurrentTables = [&] {
        ASSERT_EQ(tables.size(), classes.size());
        for (size_t i = 0; i < classes.size(); ++i) {
            EXPECT_EQ(tables[i], reader->findTable(classes[i])) << "class " << i;
        }
    };
    ASSERT_TRUE(reader->getFreshTables(classes, tables)) << errorOf(*reader);
    expectCurrentTables();
    EXPECT_EQ(tables[0]->size(), 0u);
    // Asked again with nothing committed (the second time from the tables
    // the first found current): the same tables.
    for (int round = 0; round < 2; ++round) {
        std::vector<Kov::FTable*> again;
        ASSERT_TRUE(reader->getFreshTables(classes, again)) << errorOf(*reader);
        EXPECT_EQ(again, tables) << "round " << round;
    }

    ASSERT_TRUE(writer->add(tag(*writer, "new")));
    ASSERT_TRUE(writer->add(object(myModel.getShelfClass(), writer->newObjectID())));
    ASSERT_TRUE(writer->commit()) << errorOf(*writer);

    ASSERT_TRUE(reader->getFreshTables(classes, tables)) << errorOf(*reader);
    expectCurrentTables();
    EXPECT_EQ(tables[0]->size(), 1u);
    EXPECT_EQ(tables[1]->size(), 1u);
    EXPECT_EQ(tables[2]->size(), 0u);
    EXPECT_EQ(tables[3]->size(), 1u);
}

// Each case: the objects both drivers read, what the first commits, and what
// the second then tries; the second commit fails, names the object and
// changes no file, and after the engine's rollback the second driver reads
// what the first committed.
TEST_F(FilesSharedStoreTest, CollidingChangesFailTheLaterCommitAndChangeNoFile) {
    using Step = std::function<bool(FilesSharedStoreTest&, Kov::FilesDriver&, Kov::Instance*,
                                    Kov::Instance*)>;
    auto rename = [](const char* aName) {
        return [aName](FilesSharedStoreTest&, Kov::FilesDriver& aDriver, Kov::Instance* aMember,
                       Kov::Instance*) {
            setField<String>(aMember, "Name", aName);
            return updateAsEngine(aDriver, aMember);
        };
    };
    auto removeMember = [](FilesSharedStoreTest&, Kov::FilesDriver& aDriver,
                           Kov::Instance* aMember, Kov::Instance*) {
        return aDriver.remove(aMember);
    };
    auto mentor = [](FilesSharedStoreTest& aTest, Kov::FilesDriver& aDriver,
                     Kov::Instance* aMember, Kov::Instance* anOther) {
        return aTest.link(aDriver, anOther, "mentor", aMember, "mentees", "Mentoring");
    };
    // As a store whose files were damaged would hand out one id twice.
    auto addUnderOneID = [this](FilesSharedStoreTest&, Kov::FilesDriver& aDriver, Kov::Instance*,
                                Kov::Instance*) {
        return aDriver.add(object(myModel.getMemberClass(), 99));
    };
    struct Case {
        const char* what;
        Step first;
        Step second;
        const char* message;
    };
    const Case cases[] = {
        {"both change one object", rename("first"), rename("second"),
         "Member 1 had its values changed by both"},
        {"one removes what the other changes", removeMember, rename("second"),
         "Member 1 is not stored (it may have been removed); it can not be changed"},
        {"one changes what the other removes", rename("first"), removeMember,
         "Member 1 was changed by the other program and removed by this one"},
        {"both remove one object", removeMember, removeMember,
         "Member 1 is not stored (it may have been removed); it can not be removed"},
        {"one links to what the other removed", removeMember, mentor,
         "the link Mentoring between Member 2 (mentor) and Member 1 (mentees) can not be made: "
         "Member 1 is not stored (it may have been removed)"},
        {"both add an object under one id", addUnderOneID, addUnderOneID,
         "Member 99 is stored by the other program too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(myDirectory.path());
        std::filesystem::create_directory(myDirectory.path());
        Kov::Instance* ann = nullptr;
        Kov::Instance* bob = nullptr;
        {
            auto setup = openDriver();
            ASSERT_TRUE(setup);
            ann = object(myModel.getMemberClass(), setup->newObjectID());
            setField<String>(ann, "Name", "Ann");
            bob = object(myModel.getMemberClass(), setup->newObjectID());
            ASSERT_TRUE(setup->add(ann) && setup->add(bob));
            ASSERT_TRUE(setup->commit());
        }
        auto first = openDriver();
        auto second = openDriver();
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->refresh(ann) && second->refresh(ann));
        ASSERT_TRUE(c.first(*this, *first, ann, bob));
        ASSERT_TRUE(first->commit()) << errorOf(*first);
        const auto committed = snapshot(myDirectory.path());

        ASSERT_TRUE(c.second(*this, *second, ann, bob));
        EXPECT_FALSE(second->commit());
        EXPECT_EQ(errorOf(*second), std::string("FILES DRIVER: another program changed the store "
                                                "meanwhile: ") + c.message);
        EXPECT_EQ(snapshot(myDirectory.path()), committed);
        ASSERT_TRUE(second->rollback());
        Kov::Instance* seen = object(myModel.getMemberClass(), 1);
        Kov::Instance* committedAnn = object(myModel.getMemberClass(), 1);
        const bool stored = first->refresh(committedAnn);
        EXPECT_EQ(second->refresh(seen), stored);
        if (stored) {
            EXPECT_EQ(getField<String>(seen, "Name"), getField<String>(committedAnn, "Name"));
        }
    }
}

TEST_F(FilesSharedStoreTest, AnUpgradeMeetingAnotherProgramsCommitFailsAndRecordsNothing) {
    {
        auto setup = openDriver();
        ASSERT_TRUE(setup);
        ASSERT_TRUE(setup->add(object(myModel.getMemberClass(), setup->newObjectID())));
        ASSERT_TRUE(setup->commit());
    }
    // Versions recorded by another program meanwhile.
    auto upgrading = openDriver();
    auto other = openDriver();
    ASSERT_TRUE(upgrading && other);
    ASSERT_TRUE(upgrading->setVersion("Library", "MODEL", 2));
    ASSERT_TRUE(other->setVersion("Library", "MODEL", 3));
    ASSERT_TRUE(other->commit());
    const auto committed = snapshot(myDirectory.path());
    EXPECT_FALSE(upgrading->commit());
    EXPECT_EQ(errorOf(*upgrading), "FILES DRIVER: another program changed the store meanwhile: it "
                                   "recorded another version under Library_MODEL; the transaction "
                                   "will be aborted");
    EXPECT_EQ(snapshot(myDirectory.path()), committed);
    ASSERT_TRUE(upgrading->rollback());

    // A class rebuilt in its new layout while another program committed it.
    ASSERT_TRUE(upgrading->createClass(myModel.getMemberClass()));
    ASSERT_TRUE(other->add(object(myModel.getMemberClass(), other->newObjectID())));
    ASSERT_TRUE(other->commit());
    const auto again = snapshot(myDirectory.path());
    EXPECT_FALSE(upgrading->commit());
    EXPECT_NE(errorOf(*upgrading).find("it committed the class Member while this program "
                                       "upgraded it"),
              std::string::npos)
        << errorOf(*upgrading);
    EXPECT_EQ(snapshot(myDirectory.path()), again);
    ASSERT_TRUE(upgrading->rollback());
    EXPECT_EQ(upgrading->getVersion("Library", "MODEL"), 3);
}

}  // namespace

