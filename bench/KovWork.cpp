// KovWork.cpp: the benchmark's work through the engine on kovflsm13.
//
// The application side is written as an application would write it: the
// generated classes, Class::newInstance and setters inside a transaction,
// Selection with where() and orderBy(), the generated accessor that fetches
// an association lazily, and registered pointers for what it keeps.  The
// values are prepared in the engine's own types before the clock starts.
#include "KovWork.h"

#include "Stores.h"
#include "model/BenchModel.h"
#include "model/ChainModel.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// Every store is opened with this driver, user and password; OpenDefault compares its own user and
// password with these to know whether the open must be refused.
constexpr const char* kDriver = "kovflsm13";
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench";

// A cache comfortably larger than any store the benchmark makes, for
// building the prepared stores.
constexpr int kBuildCacheSize = 2 * kCommitStoreSize + kFolders * (kDocumentsPerFolder + 1);

void openStore(BenchModel& aModel, const std::string& aDirectory) {
    // A store is a directory; the model opens its database.kov header, with an empty last
    // argument.
    const std::string header = aDirectory + "/database.kov";
    aModel.open(kDriver, kUser, kPassword, header.c_str(), "");
}

// Closes the model of a store made for one run, and removes the store.
template <class M>
void closeAndRemove(std::unique_ptr<M>& aModel, const std::string& aDirectory) {
    // The model is closed and destroyed before the directory goes, so nothing of the store is
    // still in use when its files are removed.
    aModel->close();
    aModel.reset();
    removeDirectory(aDirectory);
}

// One record's values in the engine's types, built from the generic RecordValues so that no
// conversion remains inside run().
struct KovRecordValues {
    String name;
    int category;
    double amount;
    Timestamp created;
    bool active;
};

KovRecordValues inEngineTypes(const RecordValues& aValues) {
    // The timestamp is built from the day and second counts of the generic values; the name
    // becomes a String from its C string.
    Timestamp created;
    created.setAllDays(aValues.days);
    created.setAllSeconds(aValues.seconds);
    return {aValues.name.c_str(), aValues.category, aValues.amount, created, aValues.active};
}

const std::vector<KovRecordValues>& recordsOf(int aRecords) {
    // BulkInsert::setUp calls this and drops the result, so that the values exist before run()
    // asks for them again.
    return recordsAs(aRecords, inEngineTypes);
}

void insertRecords(BenchModel& aModel, const std::vector<KovRecordValues>& aValues) {
    // All records go into one transaction and are written by the single commit at its end; the
    // class is looked up once, not per record.
    Class* records = aModel.getRecordClass();
    aModel.startTransaction();
    for (const KovRecordValues& values : aValues) {
        Record* record = (Record*)records->newInstance();
        record->setName(values.name);
        record->setCategory(values.category);
        record->setAmount(values.amount);
        record->setCreated(values.created);
        record->setActive(values.active);
    }
    aModel.commit();
}

const std::string& recordStore(int aRecords) {
    // Keyed by the record count, so each size gets a store of its own, built with the large build
    // cache.
    return preparedStore("kov-records-" + std::to_string(aRecords), [aRecords](const std::string& aDirectory) {
        BenchModel model(kBuildCacheSize);
        openStore(model, aDirectory);
        insertRecords(model, recordsOf(aRecords));
        model.close();
    });
}

// Restores the benchmark's setting of the password-hash iterations that
// it takes away, so that stores made meanwhile get the default.
class DefaultPasswordIterations {
public:
    // Saves the setting, if any, and removes it from the environment for as long as this object
    // lives.
    DefaultPasswordIterations() {
        const char* setting = std::getenv(kPasswordIterationsVariable);
        if (setting != nullptr) mySaved = setting;
        ::unsetenv(kPasswordIterationsVariable);
    }
    ~DefaultPasswordIterations() {
        // Restores only a setting that existed; one that was unset stays unset.
        if (mySaved) ::setenv(kPasswordIterationsVariable, mySaved->c_str(), 1);
    }
    // Not copyable, so the saved setting is restored once.
    DefaultPasswordIterations(const DefaultPasswordIterations&) = delete;
    DefaultPasswordIterations& operator=(const DefaultPasswordIterations&) = delete;

private:
    std::optional<std::string> mySaved;
};

const std::string& defaultSettingsStore() {
    return preparedStore("kov-default-settings", [](const std::string& aDirectory) {
        // Lives until the end of the builder, so the store is opened and made while the setting is
        // absent; its password hash then takes the default iterations.
        DefaultPasswordIterations defaults;
        BenchModel model(kBuildCacheSize);
        openStore(model, aDirectory);
        insertRecords(model, recordsOf(kOpenedRecords));
        model.close();
    });
}

const std::string& folderStore() {
    return preparedStore("kov-folders", [](const std::string& aDirectory) {
        BenchModel model(kBuildCacheSize);
        openStore(model, aDirectory);
        model.startTransaction();
        // kFolders folders, each with kDocumentsPerFolder documents linked by setFolder, all in
        // one transaction; that link is the association the walks follow.
        for (int f = 0; f < kFolders; ++f) {
            Folder* folder = (Folder*)model.getFolderClass()->newInstance();
            folder->setTitle(folderTitle(f).c_str());
            for (int d = 0; d < kDocumentsPerFolder; ++d) {
                Document* document = (Document*)model.getDocumentClass()->newInstance();
                document->setTitle(documentTitle(f, d).c_str());
                document->setPage(documentPage(d));
                document->setFolder(folder);
            }
        }
        model.commit();
        model.close();
    });
}

// Opening the default-settings store as its user, or, refused, as a user
// it does not know or as its user with a wrong password.
class OpenDefault : public Work {
public:
    OpenDefault(int aCacheSize, const char* aUser, const char* aPassword)
        : myCacheSize(aCacheSize), myUser(aUser), myPassword(aPassword) {}

    // The store is prepared here, outside the timed run.
    void setUp() override { myDirectory = defaultSettingsStore(); }
    // A new model for every run, so each open starts from nothing.
    void beforeEach() override { myModel = std::make_unique<BenchModel>(myCacheSize); }
    Outcome run() override {
        const std::string header = myDirectory + "/database.kov";
        // Refused when either the user or the password differs from the store's; kovRefusedOpen
        // changes exactly one of them.
        const bool refused = std::strcmp(myUser, kUser) != 0 || std::strcmp(myPassword, kPassword) != 0;
        try {
            myModel->open(kDriver, myUser, myPassword, header.c_str(), "");
        } catch (const Exception&) {
            // For a refused open the exception is the expected answer and the run succeeds; for
            // the right user and password it is rethrown as a failure.
            if (refused) return Outcome();
            throw;
        }
        // An open that should have been refused and was not is reported as an error.
        if (refused) throw std::runtime_error("the store opened for a wrong user or password");
        return Outcome();
    }
    void afterEach() override {
        // A refused open leaves the model closed, so close is called only on an open one.
        if (myModel->isOpen()) myModel->close();
        myModel.reset();
    }

private:
    int myCacheSize;
    const char* myUser;
    const char* myPassword;
    std::string myDirectory;
    std::unique_ptr<BenchModel> myModel;
};

class BulkInsert : public Work {
public:
    BulkInsert(int aRecords, int aCacheSize) : myRecords(aRecords), myCacheSize(aCacheSize) {}

    void setUp() override { recordsOf(myRecords); }
    void beforeEach() override {
        // A new directory and an opened store for every run: run() times only the inserts and
        // their commit.
        myDirectory = freshDirectory("kov-insert");
        myModel = std::make_unique<BenchModel>(myCacheSize);
        openStore(*myModel, myDirectory);
    }
    Outcome run() override {
        insertRecords(*myModel, recordsOf(myRecords));
        Outcome outcome;
        // The count is the number of records asked for; the insert itself returns nothing to
        // check.
        outcome.count = myRecords;
        return outcome;
    }
    void afterEach() override { closeAndRemove(myModel, myDirectory); }

private:
    int myRecords;
    int myCacheSize;
    std::string myDirectory;
    std::unique_ptr<BenchModel> myModel;
};

class Load : public Work {
public:
    Load(int aRecords, int aCacheSize) : myRecords(aRecords), myCacheSize(aCacheSize) {}

    // Builds the store in a process of its own for the Prepare mode, so that the measured process
    // does not find it warm.
    void prepareStores() override { recordStore(myRecords); }
    void setUp() override { myDirectory = recordStore(myRecords); }
    Outcome run() override {
        // Held in a vector of the right size, as SQLite's rows are: one
        // allocation, counted with the objects.
        myHeld.reserve(static_cast<size_t>(myRecords));
        // Creating the model and opening the store fall inside the run, so the load includes the
        // open.
        myModel = std::make_unique<BenchModel>(myCacheSize);
        openStore(*myModel, myDirectory);
        Selection all(myModel->getRecordClass());
        Outcome outcome;
        while (all.next()) {
            // Each record is held by a Pointer as it arrives, and the categories are summed as a
            // checksum of what was read.
            myHeld.emplace_back((Record*)all.value());
            outcome.checksum += myHeld.back()->getCategory();
        }
        outcome.count = static_cast<long>(myHeld.size());
        return outcome;
    }
    void afterEach() override {
        // Assigning an empty vector drops the capacity as well as the pointers, so the next run's
        // reserve allocates again; the held records go before the model is closed.
        myHeld = std::vector<Pointer<Record>>();
        myModel->close();
        myModel.reset();
    }

private:
    int myRecords;
    int myCacheSize;
    std::string myDirectory;
    std::unique_ptr<BenchModel> myModel;
    std::vector<Pointer<Record>> myHeld;
};

// The selections and the walk run on a store that stays open; each run
// starts with an empty cache, so every object is materialised again.
class OnOpenStore : public Work {
public:
    explicit OnOpenStore(int aCacheSize) : myCacheSize(aCacheSize) {}

    void setUp() override {
        myModel = std::make_unique<BenchModel>(myCacheSize);
        // setUp opens the store once for all runs, outside the clock.
        openStore(*myModel, directory());
        // The driver reads a class's file on first use; that belongs to the
        // load, not to these.
        run();
        // Collecting after the warm-up run leaves the cache empty for the first timed run, as
        // afterEach() does for the later ones.
        myModel->garbageCollect();
    }
    void afterEach() override { myModel->garbageCollect(); }
    void tearDown() override {
        myModel->close();
        myModel.reset();
    }

protected:
    // Each kind of work names the prepared store it opens.
    virtual const std::string& directory() = 0;

    std::unique_ptr<BenchModel> myModel;

private:
    int myCacheSize;
};

// The selections read the prepared store of so many records.
class OnRecordStore : public OnOpenStore {
public:
    OnRecordStore(int aRecords, int aCacheSize) : OnOpenStore(aCacheSize), myRecords(aRecords) {}

protected:
    const std::string& directory() override { return recordStore(myRecords); }

private:
    int myRecords;
};

class SelectByCondition : public OnRecordStore {
public:
    using OnRecordStore::OnRecordStore;

    Outcome run() override {
        Selection chosen(myModel->getRecordClass());
        // Only records whose Category equals kChosenCategory come back; each adds that category to
        // the checksum, so it equals count times kChosenCategory when every record read matches.
        chosen.where(chosen["Category"] == kChosenCategory);
        Outcome outcome;
        while (chosen.next()) {
            Record* record = (Record*)chosen.value();
            ++outcome.count;
            outcome.checksum += record->getCategory();
        }
        return outcome;
    }
};

class SelectSorted : public OnRecordStore {
public:
    using OnRecordStore::OnRecordStore;

    Outcome run() override {
        Selection byName(myModel->getRecordClass());
        // The check below flags any name greater than the one after it, so the order asked for
        // here is ascending.
        byName.orderBy(byName["Name"], true);
        Outcome outcome;
        String previous;
        while (byName.next()) {
            Record* record = (Record*)byName.value();
            // The first record is not compared, since previous holds nothing yet.
            if (outcome.count > 0 && previous.compare(record->getName()) > 0) {
                outcome.ordered = false;
            }
            previous = record->getName();
            ++outcome.count;
        }
        return outcome;
    }
};

class WalkAssociation : public OnOpenStore {
public:
    explicit WalkAssociation(int aCacheSize) : OnOpenStore(aCacheSize) {}

    Outcome run() override {
        Selection folders(myModel->getFolderClass());
        Outcome outcome;
        while (folders.next()) {
            // The folder is held while its documents are walked; getDocuments fetches them from
            // the store on first use in this run, because the cache was emptied.
            Pointer<Folder> folder((Folder*)folders.value());
            PtrListIterator<Document> documents(folder->getDocuments());
            while (documents.next()) {
                ++outcome.count;
                outcome.checksum += documents.value()->getPage();
            }
        }
        return outcome;
    }

protected:
    const std::string& directory() override { return folderStore(); }
};

// The folders are held, their documents fetched once in setUp; every run
// walks the documents again.  A selection of every folder before a run
// meets them unchanged: it leaves their members as they are, so the walk
// after it reads nothing from the store.
class RewalkAssociation : public OnOpenStore {
public:
    RewalkAssociation(int aCacheSize, bool aReselectFirst)
        : OnOpenStore(aCacheSize), myReselectFirst(aReselectFirst) {}

    void setUp() override {
        // The base setUp opens the store and empties the cache; the folders are then held and
        // their documents fetched once, so runs meet them already loaded.
        OnOpenStore::setUp();
        Selection folders(myModel->getFolderClass());
        while (folders.next()) {
            myFolders.emplace_back((Folder*)folders.value());
            myFolders.back()->getDocuments();
        }
    }
    void beforeEach() override {
        if (!myReselectFirst) return;
        Selection folders(myModel->getFolderClass());
        // The loop only steps through every folder; the selection runs in beforeEach(), outside
        // the clock, and its effect on the held folders is what the walk after it meets.
        while (folders.next()) {
        }
    }
    Outcome run() override {
        Outcome outcome;
        // Walks the held folders only; no selection is made in the run.
        for (Pointer<Folder>& folder : myFolders) {
            PtrListIterator<Document> documents(folder->getDocuments());
            while (documents.next()) {
                ++outcome.count;
                outcome.checksum += documents.value()->getPage();
            }
        }
        return outcome;
    }
    void tearDown() override {
        // The held folders are dropped before the base class closes the model.
        myFolders.clear();
        OnOpenStore::tearDown();
    }

protected:
    const std::string& directory() override { return folderStore(); }

private:
    bool myReselectFirst;
    std::vector<Pointer<Folder>> myFolders;
};

class SmallCommits : public Work {
public:
    explicit SmallCommits(int aCacheSize) : myCacheSize(aCacheSize) {}

    void setUp() override {
        // The commits change the store, so they go into a copy of the prepared one, removed in
        // tearDown().
        myDirectory = copyOfDirectory(recordStore(kCommitStoreSize), "kov-commits");
        myModel = std::make_unique<BenchModel>(myCacheSize);
        openStore(*myModel, myDirectory);
        // Every hundredth record, held as an application holds what it
        // works on.
        Selection all(myModel->getRecordClass());
        // With step 100 the records at 0, 100, 200 and so on are held: about kCommits targets in
        // all.
        const int step = kCommitStoreSize / kCommits;
        for (int i = 0; all.next(); ++i) {
            if (i % step == 0) myTargets.emplace_back((Record*)all.value());
        }
    }
    Outcome run() override {
        Outcome outcome;
        for (Pointer<Record>& target : myTargets) {
            // A transaction and commit per target, so each run makes as many small commits as
            // there are targets.
            myModel->startTransaction();
            target->setAmount(target->getAmount() + 1.0);
            myModel->commit();
            ++outcome.count;
        }
        return outcome;
    }
    void tearDown() override {
        myTargets.clear();
        myModel->close();
        myModel.reset();
        removeDirectory(myDirectory);
    }

private:
    int myCacheSize;
    std::string myDirectory;
    std::unique_ptr<BenchModel> myModel;
    std::vector<Pointer<Record>> myTargets;
};

class OpenClasses : public Work {
public:
    explicit OpenClasses(int aClasses) : myClasses(aClasses) {}

    void beforeEach() override {
        // A new directory and a new model of myClasses classes for every run; the open in run()
        // therefore makes the store afresh.
        myDirectory = freshDirectory("kov-classes");
        myModel = std::make_unique<ChainModel>(myClasses);
    }
    Outcome run() override {
        const std::string header = myDirectory + "/database.kov";
        myModel->open(kDriver, kUser, kPassword, header.c_str(), "");
        Outcome outcome;
        // The count is the number of classes the opened model reports.
        outcome.count = myModel->getClasses().size();
        return outcome;
    }
    void afterEach() override { closeAndRemove(myModel, myDirectory); }

private:
    int myClasses;
    std::string myDirectory;
    std::unique_ptr<ChainModel> myModel;
};

}  // namespace

std::unique_ptr<Work> kovOpenDefault(int aCacheSize) {
    return std::make_unique<OpenDefault>(aCacheSize, kUser, kPassword);
}

std::unique_ptr<Work> kovRefusedOpen(bool aWrongUser) {
    // A refused open returns before any cache use, so a fixed cache size serves both cases.
    constexpr int kDefaultCacheSize = 10000;
    // The wrong user keeps the right password, and the wrong password goes with the right user, so
    // each case varies exactly one of the two.
    return std::make_unique<OpenDefault>(kDefaultCacheSize, aWrongUser ? "intruder" : kUser,
                                         aWrongUser ? kPassword : "wrong");
}

std::unique_ptr<Work> kovBulkInsert(int aRecords, int aCacheSize) {
    return std::make_unique<BulkInsert>(aRecords, aCacheSize);
}

std::unique_ptr<Work> kovLoad(int aRecords, int aCacheSize) {
    return std::make_unique<Load>(aRecords, aCacheSize);
}

std::unique_ptr<Work> kovSelectByCondition(int aRecords, int aCacheSize) {
    return std::make_unique<SelectByCondition>(aRecords, aCacheSize);
}

std::unique_ptr<Work> kovSelectSorted(int aRecords, int aCacheSize) {
    return std::make_unique<SelectSorted>(aRecords, aCacheSize);
}

std::unique_ptr<Work> kovWalkAssociation(int aCacheSize) {
    return std::make_unique<WalkAssociation>(aCacheSize);
}

std::unique_ptr<Work> kovRewalkAssociation(int aCacheSize, bool aReselectFirst) {
    return std::make_unique<RewalkAssociation>(aCacheSize, aReselectFirst);
}

std::unique_ptr<Work> kovSmallCommits(int aCacheSize) {
    return std::make_unique<SmallCommits>(aCacheSize);
}

std::unique_ptr<Work> kovOpenClasses(int aClasses) {
    return std::make_unique<OpenClasses>(aClasses);
}

}  // namespace bench
