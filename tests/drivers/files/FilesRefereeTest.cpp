// Tests of the store refereeing what two programs do to one store: program
// A reads, program B commits, then A's transaction reaches the store as the
// engine hands it over (each link after the removal of the former one it
// believes in, the versions the engine steps stepped).  A's commit either
// stores both programs' work, or is refused with a text naming the object
// and the link, storing nothing of A's; either way every link the store
// then holds agrees at both its ends and names stored objects.
//
// A program here is a driver of its own on the store's directory, with its
// own objects, read from the store when the test says it reads them: what
// its tables hold is what it read then.
#include "FilesDriverFixture.h"
#include "LinkFaults.h"
#include "tests/conformance/OfficeModel.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

using kovtest::getField;
using kovtest::setField;

constexpr const char* kChanged = "FILES DRIVER: another program changed the store meanwhile: ";

// A driver's own file system that lets another program commit just before
// the driver takes the store's exclusive lock (once, when armed): as a
// commit of another process lands while this one's commit waits for it.
class CommitBeforeTheLock : public Kov::FileSystem {
public:
    void arm(std::function<void()> aCommit) { myCommit = std::move(aCommit); }

    Presence probe(const std::string& aPath) override { return real().probe(aPath); }
    bool stamp(const std::string& aPath, Kov::FileStamp& aStamp) override {
        return real().stamp(aPath, aStamp);
    }
    ReadResult read(const std::string& aPath, std::string& aBytes,
                    std::string& anError) override {
        return real().read(aPath, aBytes, anError);
    }
    bool create(const std::string& aPath, int& aFile, std::string& anError) override {
        return real().create(aPath, aFile, anError);
    }
    bool openAppend(const std::string& aPath, int& aFile, std::string& anError) override {
        return real().openAppend(aPath, aFile, anError);
    }
    bool truncate(int aFile, uint64_t aSize, std::string& anError) override {
        return real().truncate(aFile, aSize, anError);
    }
    bool write(int aFile, std::string_view aBytes, std::string& anError) override {
        return real().write(aFile, aBytes, anError);
    }
    bool sync(int aFile, std::string& anError) override { return real().sync(aFile, anError); }
    bool close(int aFile, std::string& anError) override { return real().close(aFile, anError); }
    bool rename(const std::string& aFrom, const std::string& aTo,
                std::string& anError) override {
        return real().rename(aFrom, aTo, anError);
    }
    bool remove(const std::string& aPath, std::string& anError) override {
        return real().remove(aPath, anError);
    }
    bool syncDirectory(const std::string& aDirectory, std::string& anError) override {
        return real().syncDirectory(aDirectory, anError);
    }
    bool list(const std::string& aDirectory, std::vector<std::string>& aNames,
              std::string& anError) override {
        return real().list(aDirectory, aNames, anError);
    }
    bool hold(const std::string& aPath, int& aHandle, Kov::FileStamp& aStamp,
              std::string& anError) override {
        return real().hold(aPath, aHandle, aStamp, anError);
    }
    void release(int aHandle) override { real().release(aHandle); }
    bool stampHeld(int aHandle, Kov::FileStamp& aStamp) override {
        return real().stampHeld(aHandle, aStamp);
    }
    bool readFrom(int aHandle, uint64_t anOffset, std::string& aBytes,
                  std::string& anError) override {
        return real().readFrom(aHandle, anOffset, aBytes, anError);
    }
    bool lock(const std::string& aDirectory, LockKind aKind, int& aLock,
              std::string& anError) override {
        before(aKind);
        return real().lock(aDirectory, aKind, aLock, anError);
    }
    void unlock(int aLock) override { real().unlock(aLock); }
    void letGo(int aLock) override { real().letGo(aLock); }
    bool relock(int aLock, LockKind aKind, std::string& anError) override {
        before(aKind);
        return real().relock(aLock, aKind, anError);
    }
    bool stampIn(int aLock, const std::string& aName, Kov::FileStamp& aStamp) override {
        return real().stampIn(aLock, aName, aStamp);
    }

private:
    static Kov::FileSystem& real() { return Kov::posixFileSystem(); }
    void before(LockKind aKind) {
        if (aKind != LockKind::Exclusive || !myCommit) return;
        std::function<void()> commit = std::move(myCommit);
        myCommit = nullptr;
        commit();
    }

    std::function<void()> myCommit;
};

// Two programs on one store of a model, each with its own objects.
template <class TheModel>
class TwoPrograms : public kovtest::FilesDriverFixture {
public:
    using FilesDriverFixture::errorOf;
    using FilesDriverFixture::object;
    using FilesDriverFixture::readInto;

    struct Program {
        std::unique_ptr<Kov::FilesDriver> driver;
        std::map<unsigned long, Kov::Instance*> objects;
    };

    void SetUp() override {
        FilesDriverFixture::SetUp();
        myOther.defineModel();
    }

    void newStore() {
        std::filesystem::remove_all(myDirectory.path());
        std::filesystem::create_directory(myDirectory.path());
    }
    std::string directory() const { return myDirectory.path(); }

    Kov::Class* classOf(const char* aName) { return myOther.getClass(aName); }

    void open(Program& aProgram, Kov::FileSystem& aFiles = Kov::posixFileSystem()) {
        aProgram.driver = openDriver(aFiles);
        ASSERT_TRUE(aProgram.driver);
    }

    // aProgram's object of the class aClass and anID, read from the store as it
    // is now (its class's table read again when another program committed
    // it since).
    Kov::Instance* read(Program& aProgram, const char* aClass, unsigned long anID) {
        Kov::Instance*& made = aProgram.objects[anID];
        if (made == nullptr) made = object(classOf(aClass), anID);
        EXPECT_TRUE(readInto(*aProgram.driver, made)) << errorOf(*aProgram.driver);
        return made;
    }
    // aProgram's object of a new id, not yet stored.
    Kov::Instance* make(Program& aProgram, const char* aClass) {
        const unsigned long id = aProgram.driver->newObjectID();
        Kov::Instance* made = object(classOf(aClass), id);
        aProgram.objects[id] = made;
        return made;
    }
    Kov::Instance* held(Program& aProgram, unsigned long anID) {
        Kov::Instance* found = aProgram.objects[anID];
        if (found == nullptr) ADD_FAILURE() << "program holds no object " << anID;
        return found;
    }

    // A link made or taken back (anAdd), as the engine's commit hands it
    // over: the versions stepped first (db/DBDriver.h), then the call.
    bool link(Program& aProgram, bool anAdd, unsigned long a, const char* aRole, unsigned long b,
              const char* bRole, const char* anAssociation, bool aWritten = false) {
        Kov::Association* association = myOther.getAssociation(anAssociation);
        Kov::Instance* one = held(aProgram, a);
        Kov::Instance* other = held(aProgram, b);
        const bool inOne = association->getPluralityFor(aRole) == Kov::Association::One;
        if (inOne && !aWritten) one->nextVersion();
        if (inOne && association->getPluralityFor(bRole) == Kov::Association::One &&
            !other->isRemoved()) {
            other->nextVersion();
        }
        return anAdd ? aProgram.driver->add(one, aRole, other, bRole, association, aWritten)
                     : aProgram.driver->remove(one, aRole, other, bRole, association, aWritten);
    }
    // A change or a removal, as the engine's commit hands it over.
    bool update(Program& aProgram, unsigned long anID) {
        held(aProgram, anID)->nextVersion();
        return aProgram.driver->update(held(aProgram, anID));
    }
    bool remove(Program& aProgram, unsigned long anID) {
        held(aProgram, anID)->nextVersion();
        held(aProgram, anID)->setRemoved(true);
        return aProgram.driver->remove(held(aProgram, anID));
    }
    void commit(Program& aProgram) {
        ASSERT_TRUE(aProgram.driver->commit()) << errorOf(*aProgram.driver);
    }

    // Steps the cases are made of.  A reads anObjects (class, id):
    using Objects = std::vector<std::pair<const char*, unsigned long>>;
    static auto aReads(Objects anObjects) {
        return [anObjects](TwoPrograms& t) {
            for (const auto& [name, id] : anObjects) t.read(t.myA, name, id);
        };
    }
    // B reads anObjects, makes (anAdd) or takes back the link of a and b,
    // and commits:
    static auto bLinks(Objects anObjects, bool anAdd, unsigned long a, const char* aRole,
                       unsigned long b, const char* bRole, const char* anAssociation) {
        return [=](TwoPrograms& t) {
            for (const auto& [name, id] : anObjects) t.read(t.myB, name, id);
            ASSERT_TRUE(t.link(t.myB, anAdd, a, aRole, b, bRole, anAssociation));
            t.commit(t.myB);
        };
    }
    // A's transaction: the link made or taken back.
    static auto aLinks(bool anAdd, unsigned long a, const char* aRole, unsigned long b,
                       const char* bRole, const char* anAssociation) {
        return [=](TwoPrograms& t) {
            return t.link(t.myA, anAdd, a, aRole, b, bRole, anAssociation);
        };
    }

    // Every link of the store agrees at its ends and names stored objects.
    void expectLinksAgree() {
        auto reader = openDriver();
        ASSERT_TRUE(reader);
        EXPECT_EQ(kovtest::linkFaults(*reader, myOther), std::vector<std::string>{});
    }

    // A record of the store, read by a driver of its own.
    std::optional<Kov::FObject> stored(const char* aClass, unsigned long anID) {
        auto reader = openDriver();
        if (!reader) return std::nullopt;
        const Kov::FTable* table = reader->getTable(classOf(aClass));
        const Kov::FObject* record =
            table == nullptr ? nullptr : table->find(static_cast<uint32_t>(anID));
        if (record == nullptr) return std::nullopt;
        return *record;
    }

    TheModel myOther;
    Program myA;
    Program myB;
};

// What a case does: what A reads before B commits, B's commit, and A's
// transaction (false when one of its operations was refused at once).
template <class Fixture>
struct Case {
    const char* what;
    std::function<void(Fixture&)> aReads;
    std::function<void(Fixture&)> bCommits;
    std::function<bool(Fixture&)> aTransaction;
    // Null: A's commit stores; otherwise the refusal, after kChanged.
    const char* refusal;
    // What the store then holds, or what else follows.
    std::function<void(Fixture&)> then;
};

// Runs each case on a store made anew by aStore: A's refusal changes no
// file and leaves B's work as it was; the links agree afterwards.
template <class Fixture>
void run(Fixture& aTest, const std::vector<Case<Fixture>>& aCases,
         const std::function<void(Fixture&)>& aStore) {
    for (const Case<Fixture>& c : aCases) {
        SCOPED_TRACE(c.what);
        aTest.newStore();
        aStore(aTest);
        aTest.open(aTest.myA);
        aTest.open(aTest.myB);
        c.aReads(aTest);
        c.bCommits(aTest);
        const auto before = kovtest::storeFiles(aTest.directory());
        const bool accepted = c.aTransaction(aTest) && aTest.myA.driver->commit();
        const std::string error = static_cast<const char*>(aTest.myA.driver->getErrorMessage());
        EXPECT_EQ(accepted, c.refusal == nullptr) << error;
        if (!accepted) {
            if (c.refusal != nullptr) {
                EXPECT_EQ(error, kChanged + std::string(c.refusal));
            }
            EXPECT_EQ(kovtest::storeFiles(aTest.directory()), before);
            EXPECT_TRUE(aTest.myA.driver->rollback());
        }
        if (c.then) c.then(aTest);
        aTest.expectLinksAgree();
        aTest.myA = {};
        aTest.myB = {};
    }
}

// The library: shelves s1 (1) and s2 (2); books b (3, on s1) and c (4, on
// no shelf), an author w (5) who wrote c.
class FilesRefereeTest : public TwoPrograms<Library> {
public:
    static constexpr unsigned long s1 = 1, s2 = 2, b = 3, c = 4, w = 5;

    // The store, with every id it did not use given back: B's first new
    // object is 6.
    void storeLibrary() {
        Program setup;
        open(setup);
        for (const char* made : {"Shelf", "Shelf", "Book", "Book", "Author"}) {
            ASSERT_TRUE(setup.driver->add(make(setup, made))) << errorOf(*setup.driver);
        }
        ASSERT_TRUE(link(setup, true, b, "shelf", s1, "items", "Holds", true));
        ASSERT_TRUE(link(setup, true, c, "authors", w, "works", "Writes", true));
        commit(setup);
        ASSERT_TRUE(setup.driver->close());
    }

    // B makes a new book on aShelf and commits it; its id is myNew.
    void newBookOn(unsigned long aShelf) {
        read(myB, "Shelf", aShelf);
        Kov::Instance* book = make(myB, "Book");
        myNew = book->getObjectID();
        ASSERT_TRUE(myB.driver->add(book));
        ASSERT_TRUE(link(myB, true, myNew, "shelf", aShelf, "items", "Holds", true));
        commit(myB);
    }

    // The partners of a stored record's end of association and role.
    std::vector<uint32_t> partnersOf(const char* aClass, unsigned long anID,
                                     const char* anAssociation, const char* aRole) {
        const std::optional<Kov::FObject> record = stored(aClass, anID);
        if (!record) return {0xFFFFFFFF};
        auto reader = openDriver();
        const int end =
            reader->getTable(classOf(aClass))->layout().endIndex(anAssociation, aRole);
        const Kov::FAssociation& links = record->ends()[static_cast<size_t>(end)];
        return links.isOneEnd() ? std::vector<uint32_t>{links.partner()} : links.partners();
    }
    uint32_t versionOf(const char* aClass, unsigned long anID) {
        const std::optional<Kov::FObject> record = stored(aClass, anID);
        return record ? std::get<uint32_t>(record->values()[1]) : 0xFFFFFFFF;
    }

    unsigned long myNew = 0;
};

TEST_F(FilesRefereeTest, EveryLinkIsWrittenOnlyWhereTheStoreHoldsWhatTheTransactionRead) {
    using T = FilesRefereeTest;
    const uint32_t none = 0;
    const std::vector<Case<T>> cases = {
        {"A takes a book off a shelf it had read before B put the book there",
         [](T& t) { t.read(t.myA, "Shelf", s1); },
         [](T& t) { t.newBookOn(s1); },
         [](T& t) {
             t.read(t.myA, "Book", t.myNew);
             return t.link(t.myA, false, t.myNew, "shelf", s1, "items", "Holds");
         },
         nullptr,
         [none](T& t) {
             EXPECT_EQ(t.partnersOf("Shelf", s1, "Holds", "items"), std::vector<uint32_t>{b});
             EXPECT_EQ(t.partnersOf("Book", t.myNew, "Holds", "shelf"), std::vector<uint32_t>{none});
         }},
        {"A moves a book to the shelf B moved it to",
         aReads({{"Shelf", s1}, {"Shelf", s2}, {"Book", b}}),
         [](T& t) {
             for (unsigned long shelf : {s1, s2}) t.read(t.myB, "Shelf", shelf);
             t.read(t.myB, "Book", b);
             ASSERT_TRUE(t.link(t.myB, false, b, "shelf", s1, "items", "Holds"));
             ASSERT_TRUE(t.link(t.myB, true, b, "shelf", s2, "items", "Holds"));
             t.commit(t.myB);
         },
         [](T& t) {
             return t.link(t.myA, false, b, "shelf", s1, "items", "Holds") &&
                    t.link(t.myA, true, b, "shelf", s2, "items", "Holds");
         },
         "the link Holds between Book 3 (shelf) and Shelf 1 (items) can not be taken back: "
         "Book 3 is linked to Shelf 2 at Holds_shelf",
         // B then takes the book off again: no shelf keeps it.
         [none](T& t) {
             ASSERT_TRUE(t.link(t.myB, false, b, "shelf", s2, "items", "Holds"));
             t.commit(t.myB);
             EXPECT_EQ(t.partnersOf("Shelf", s2, "Holds", "items"), std::vector<uint32_t>{});
             EXPECT_EQ(t.partnersOf("Book", b, "Holds", "shelf"), std::vector<uint32_t>{none});
         }},
        {"A puts a book on a shelf it read again after B removed it",
         aReads({{"Book", c}, {"Shelf", s2}}),
         [](T& t) {
             t.read(t.myB, "Shelf", s2);
             ASSERT_TRUE(t.remove(t.myB, s2));
             t.commit(t.myB);
         },
         [](T& t) {
             Kov::Instance* shelf = t.held(t.myA, s2);
             EXPECT_FALSE(t.myA.driver->refresh(shelf));
             EXPECT_EQ(t.myA.driver->getStatus(), Kov::DBDriver::StatusGone);
             EXPECT_TRUE(shelf->isRemoved());
             return t.link(t.myA, true, c, "shelf", s2, "items", "Holds");
         },
         "the link Holds between Book 4 (shelf) and Shelf 2 (items) can not be made: Shelf 2 "
         "is not stored (it may have been removed)",
         nullptr},
        {"A puts a book on a shelf B removed, not reading it again",
         aReads({{"Book", c}, {"Shelf", s2}}),
         [](T& t) {
             t.read(t.myB, "Shelf", s2);
             ASSERT_TRUE(t.remove(t.myB, s2));
             t.commit(t.myB);
         },
         aLinks(true, c, "shelf", s2, "items", "Holds"),
         "the link Holds between Book 4 (shelf) and Shelf 2 (items) can not be made: Shelf 2 "
         "is not stored (it may have been removed)",
         nullptr},
        {"A takes a book off a shelf an object of a refused transaction stood for",
         [](T& t) {
             t.read(t.myA, "Book", b);
             t.myA.objects[0] = t.object(t.classOf("Shelf"), 0);
         },
         [](T&) {},
         [](T& t) { return t.link(t.myA, false, b, "shelf", 0, "items", "Holds"); },
         "the link Holds between Book 3 (shelf) and Shelf 0 (items) can not be taken back: "
         "Shelf 0 is not stored (it may have been removed)",
         nullptr},
        {"A removes a shelf whose book it never read",
         aReads({{"Shelf", s1}}),
         [](T&) {},
         [](T& t) { return t.remove(t.myA, s1); },
         "Shelf 1 is linked to Item 3 at Holds_items, which this program did not read; it can "
         "not be removed",
         nullptr},
        {"A removes a shelf B put a book on since A read it",
         aReads({{"Shelf", s2}}),
         [](T& t) { t.newBookOn(s2); },
         [](T& t) { return t.remove(t.myA, s2); },
         "Shelf 2 is linked to Item 6 at Holds_items, which this program did not read; it can "
         "not be removed",
         nullptr},
        {"A puts a book on a shelf B put another on",
         aReads({{"Shelf", s2}, {"Book", c}}),
         [](T& t) { t.newBookOn(s2); },
         aLinks(true, c, "shelf", s2, "items", "Holds"),
         nullptr,
         [](T& t) {
             EXPECT_EQ(t.partnersOf("Shelf", s2, "Holds", "items"),
                       (std::vector<uint32_t>{static_cast<uint32_t>(t.myNew), c}));
         }},
        {"A makes a link of two partners B made since",
         aReads({{"Book", b}, {"Author", w}}),
         bLinks({{"Book", b}, {"Author", w}}, true, b, "authors", w, "works", "Writes"),
         aLinks(true, b, "authors", w, "works", "Writes"),
         "the link Writes between Book 3 (authors) and Author 5 (works) can not be made: Book 3 "
         "holds Author 5 at Writes_authors already",
         [](T& t) {
             EXPECT_EQ(t.partnersOf("Author", w, "Writes", "works"), (std::vector<uint32_t>{c, b}));
         }},
        {"A takes back a link of two partners B took back since",
         aReads({{"Book", c}, {"Author", w}}),
         bLinks({{"Book", c}, {"Author", w}}, false, c, "authors", w, "works", "Writes"),
         aLinks(false, c, "authors", w, "works", "Writes"),
         "the link Writes between Book 4 (authors) and Author 5 (works) can not be taken back: "
         "Book 4 does not hold Author 5 at Writes_authors",
         nullptr},
        {"A changes a book B removed",
         aReads({{"Book", c}}),
         [](T& t) {
             t.read(t.myB, "Book", c);
             t.read(t.myB, "Author", w);
             ASSERT_TRUE(t.link(t.myB, false, c, "authors", w, "works", "Writes", true));
             ASSERT_TRUE(t.remove(t.myB, c));
             t.commit(t.myB);
         },
         [](T& t) {
             setField<String>(t.held(t.myA, c), "Title", "Changed");
             return t.update(t.myA, c);
         },
         "Book 4 is not stored (it may have been removed); it can not be changed",
         [](T& t) { EXPECT_FALSE(t.stored("Book", c)); }},
    };
    run<T>(*this, cases, [](T& t) { t.storeLibrary(); });
}

// The stored version counts the steps the engine took: each change of an
// object and each link kept in its record (never a collision of values),
// so that a program's refresh after its own commit reports no change, and
// one of another program reports each change that happened.
TEST_F(FilesRefereeTest, StoredVersionsCountEveryChangeOfBothPrograms) {
    using T = FilesRefereeTest;
    // The version book c is read at, stored, and what each program's
    // refresh of its c then tells.
    auto refreshes = [](T& t, bool aChangedForA, bool aChangedForB) {
        for (Program* program : {&t.myA, &t.myB}) {
            Kov::Instance* book = t.held(*program, c);
            const bool same = program->driver->refresh(book);
            EXPECT_EQ(!same && program->driver->getStatus() == Kov::DBDriver::StatusChanged,
                      program == &t.myA ? aChangedForA : aChangedForB)
                << (program == &t.myA ? "A" : "B");
        }
    };
    const std::vector<Case<T>> cases = {
        {"A puts a book on a shelf: the book's version is stepped",
         [](T& t) {
             t.read(t.myA, "Book", c);
             t.read(t.myA, "Shelf", s2);
             t.read(t.myB, "Book", c);
         },
         [](T&) {}, aLinks(true, c, "shelf", s2, "items", "Holds"),
         nullptr,
         [refreshes](T& t) {
             EXPECT_EQ(t.versionOf("Book", c), 1u);
             EXPECT_EQ(t.versionOf("Shelf", s2), 0u);
             refreshes(t, false, true);
         }},
        {"A puts a book on a shelf B changed the book's title since",
         aReads({{"Book", c}, {"Shelf", s2}}),
         [](T& t) {
             setField<String>(t.read(t.myB, "Book", c), "Title", "Theirs");
             ASSERT_TRUE(t.update(t.myB, c));
             t.commit(t.myB);
         },
         aLinks(true, c, "shelf", s2, "items", "Holds"), nullptr,
         [refreshes](T& t) {
             EXPECT_EQ(t.versionOf("Book", c), 2u);
             EXPECT_EQ(getField<String>(t.held(t.myA, c), "Title"), String(""));
             refreshes(t, true, true);
             EXPECT_EQ(getField<String>(t.held(t.myA, c), "Title"), String("Theirs"));
             EXPECT_EQ(getField<unsigned long>(t.held(t.myA, c), "shelf"), s2);
         }},
        {"A changes the title of a book B put on a shelf since", aReads({{"Book", c}}),
         bLinks({{"Book", c}, {"Shelf", s2}}, true, c, "shelf", s2, "items", "Holds"),
         [](T& t) {
             setField<String>(t.held(t.myA, c), "Title", "Mine");
             return t.update(t.myA, c);
         },
         nullptr,
         [refreshes](T& t) {
             EXPECT_EQ(t.versionOf("Book", c), 2u);
             refreshes(t, true, true);
             for (Program* program : {&t.myA, &t.myB}) {
                 EXPECT_EQ(getField<String>(t.held(*program, c), "Title"), String("Mine"));
                 EXPECT_EQ(getField<unsigned long>(t.held(*program, c), "shelf"), s2);
             }
         }},
        {"A changes a book from a copy older than the books it read since",
         aReads({{"Book", c}}),
         [](T& t) {
             setField<String>(t.read(t.myB, "Book", c), "Title", "Theirs");
             ASSERT_TRUE(t.update(t.myB, c));
             t.commit(t.myB);
         },
         [](T& t) {
             // Reading another book reads the class again; A's copy of c
             // keeps the title it read.
             t.read(t.myA, "Book", b);
             setField<unsigned long>(t.held(t.myA, c), "Code", 7);
             return t.update(t.myA, c);
         },
         "Book 4 was changed by another program since this one read it",
         [](T& t) {
             EXPECT_EQ(t.versionOf("Book", c), 1u);
             EXPECT_TRUE(t.myA.driver->refresh(t.held(t.myA, c)) ||
                         t.myA.driver->getStatus() == Kov::DBDriver::StatusChanged);
             EXPECT_EQ(getField<String>(t.held(t.myA, c), "Title"), String("Theirs"));
         }},
        {"A and B change the title of one book", aReads({{"Book", c}}),
         [](T& t) {
             setField<String>(t.read(t.myB, "Book", c), "Title", "Theirs");
             ASSERT_TRUE(t.update(t.myB, c));
             t.commit(t.myB);
         },
         [](T& t) {
             setField<String>(t.held(t.myA, c), "Title", "Mine");
             return t.update(t.myA, c);
         },
         "Book 4 had its values changed by both",
         [](T& t) { EXPECT_EQ(t.versionOf("Book", c), 1u); }},
    };
    run<T>(*this, cases, [](T& t) { t.storeLibrary(); });
}

// A commit of another program that lands while this one's commit waits for
// the store's lock: this program's operations found the store as they read
// it, and are applied again to what the store holds under the lock.
TEST_F(FilesRefereeTest, ACommitLandingWhileThisOneWaitsForTheLockIsRefereedUnderIt) {
    const struct {
        const char* what;
        std::function<void(FilesRefereeTest&)> theirs;
        const char* refusal;  // null: both stored
        uint32_t version;     // of book c
        uint32_t shelf;       // of book c
    } cases[] = {
        {"B changes the book's title", [](FilesRefereeTest& t) {
             setField<String>(t.read(t.myB, "Book", c), "Title", "Theirs");
             ASSERT_TRUE(t.update(t.myB, c));
         },
         nullptr, 2, s2},
        {"B puts the book on the other shelf", [](FilesRefereeTest& t) {
             t.read(t.myB, "Book", c);
             t.read(t.myB, "Shelf", s1);
             ASSERT_TRUE(t.link(t.myB, true, c, "shelf", s1, "items", "Holds"));
         },
         "the link Holds between Book 4 (shelf) and Shelf 2 (items) can not be made: Book 4 is "
         "linked to Shelf 1 at Holds_shelf",
         1, s1},
    };
    for (const auto& landing : cases) {
        SCOPED_TRACE(landing.what);
        newStore();
        storeLibrary();
        CommitBeforeTheLock files;
        open(myA, files);
        open(myB);
        read(myA, "Book", c);
        read(myA, "Shelf", s2);
        ASSERT_TRUE(link(myA, true, c, "shelf", s2, "items", "Holds"));
        files.arm([&] {
            landing.theirs(*this);
            commit(myB);
        });
        EXPECT_EQ(myA.driver->commit(), landing.refusal == nullptr) << errorOf(*myA.driver);
        if (landing.refusal != nullptr) {
            EXPECT_EQ(errorOf(*myA.driver), kChanged + std::string(landing.refusal));
        }
        EXPECT_EQ(versionOf("Book", c), landing.version);
        EXPECT_EQ(partnersOf("Book", c, "Holds", "shelf"), std::vector<uint32_t>{landing.shelf});
        expectLinksAgree();
        myA = {};
        myB = {};
    }
}

// The office: clerks p1 (1) and p2 (2), desks d1 (3) and d2 (4), one desk
// to a clerk.
class FilesRefereeOneToOneTest : public TwoPrograms<Office> {
public:
    static constexpr unsigned long p1 = 1, p2 = 2, d1 = 3, d2 = 4;

    void storeOffice() {
        Program setup;
        open(setup);
        for (const char* made : {"Clerk", "Clerk", "Desk", "Desk"}) {
            ASSERT_TRUE(setup.driver->add(make(setup, made))) << errorOf(*setup.driver);
        }
        commit(setup);
    }
};

TEST_F(FilesRefereeOneToOneTest, ADeskIsNeverGivenToTwoClerks) {
    using T = FilesRefereeOneToOneTest;
    // A read the desk free; B gives it to p1 and commits.
    const auto aReadsTheDeskFree = aReads({{"Clerk", p2}, {"Desk", d1}});
    const auto bGivesItToP1 =
        bLinks({{"Clerk", p1}, {"Desk", d1}}, true, p1, "desk", d1, "occupant", "Seating");
    const auto aGivesItToP2 = aLinks(true, p2, "desk", d1, "occupant", "Seating");
    const char* taken =
        "the link Seating between Clerk 2 (desk) and Desk 3 (occupant) can not be made: Desk 3 "
        "is linked to Clerk 1 at Seating_occupant";
    const std::vector<Case<T>> cases = {
        {"A gives the desk to p2 after a lookup read the desks again", aReadsTheDeskFree,
         bGivesItToP1,
         [](T& t) {
             // A lookup of a desk the store lacks reads the class again;
             // A's d1 still has no occupant.
             EXPECT_NE(t.myA.driver->getFreshTable(t.classOf("Desk")), nullptr);
             return t.link(t.myA, true, p2, "desk", d1, "occupant", "Seating");
         },
         taken, nullptr},
        {"A gives the desk to p2, not reading the desks again", aReadsTheDeskFree, bGivesItToP1,
         aGivesItToP2, taken, nullptr},
        {"A gives p2 a desk B gave p2 another of since", aReadsTheDeskFree,
         bLinks({{"Clerk", p2}, {"Desk", d2}}, true, p2, "desk", d2, "occupant", "Seating"),
         aLinks(true, d1, "occupant", p2, "desk", "Seating"),
         "the link Seating between Desk 3 (occupant) and Clerk 2 (desk) can not be made: Clerk 2 "
         "is linked to Desk 4 at Seating_desk",
         nullptr},
    };
    run<T>(*this, cases, [](T& t) { t.storeOffice(); });
}

// Both ends of a one-to-one link keep it in their records: a link-only
// commit steps both stored versions, as the engine stepped both objects.
TEST_F(FilesRefereeOneToOneTest, ALinkOnlyCommitStepsBothVersionsItsProgramStepped) {
    storeOffice();
    open(myA);
    open(myB);
    for (Program* program : {&myA, &myB}) {
        read(*program, "Clerk", p1);
        read(*program, "Desk", d1);
    }
    ASSERT_TRUE(link(myA, true, p1, "desk", d1, "occupant", "Seating"));
    commit(myA);
    for (unsigned long id : {p1, d1}) {
        EXPECT_TRUE(myA.driver->refresh(held(myA, id))) << errorOf(*myA.driver);
        EXPECT_EQ(held(myA, id)->getVersion(), 1u);
        EXPECT_FALSE(myB.driver->refresh(held(myB, id)));
        EXPECT_EQ(myB.driver->getStatus(), Kov::DBDriver::StatusChanged);
        EXPECT_EQ(held(myB, id)->getVersion(), 1u);
    }
    EXPECT_EQ(getField<unsigned long>(held(myB, p1), "desk"), d1);
    EXPECT_EQ(getField<unsigned long>(held(myB, d1), "occupant"), p1);
}

}  // namespace
