// SqliteWork.cpp: the benchmark's work through raw SQLite.
//
// The schema is what an application would write by hand for the same data:
// one table per class with an integer primary key, the documents' folder as
// a column with an index (the lookup a lazily fetched association does), no
// other index.  Every connection runs in WAL mode with synchronous=FULL, so
// that commits are as durable as the flat-file store's.  Rows are
// materialised into plain structs; loaded rows are kept in a vector reserved
// for all of them, as the engine side's pointers are.
#include "SqliteWork.h"

#include "Stores.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// Throws a runtime_error naming the step and SQLite's message for the connection; with no
// connection it says so instead of asking SQLite, and as it never returns, step() needs no return
// after calling it.
[[noreturn]] void fail(sqlite3* aDatabase, const std::string& aWhat) {
    throw std::runtime_error("SQLite: " + aWhat + ": " +
                             (aDatabase != nullptr ? sqlite3_errmsg(aDatabase) : "no connection"));
}

class Connection {
public:
    explicit Connection(const std::string& aDirectory) {
        const std::string path = aDirectory + "/bench.db";
        // SQLite may hand back a connection even when opening fails, so it is closed here before
        // the throw; the destructor does not run for a constructor that throws.
        if (sqlite3_open_v2(path.c_str(), &myDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(myDatabase);
            myDatabase = nullptr;
            fail(nullptr, "cannot open " + path);
        }
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=FULL");
    }
    ~Connection() { sqlite3_close(myDatabase); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void execute(const char* aSql) {
        if (sqlite3_exec(myDatabase, aSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(myDatabase, aSql);
        }
    }
    sqlite3* handle() const { return myDatabase; }

private:
    sqlite3* myDatabase = nullptr;
};

class Statement {
public:
    // A length of -1 reads the SQL up to its terminating NUL; only the first statement in it is
    // prepared, and a failure throws with the SQL text.
    Statement(Connection& aConnection, const char* aSql) : myDatabase(aConnection.handle()) {
        if (sqlite3_prepare_v2(myDatabase, aSql, -1, &myStatement, nullptr) != SQLITE_OK) {
            fail(myDatabase, aSql);
        }
    }
    ~Statement() { sqlite3_finalize(myStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row; false when done.
    bool step() {
        // Any result other than a row or the end, such as a busy database or a broken constraint,
        // throws with the statement's SQL.
        int result = sqlite3_step(myStatement);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        fail(myDatabase, sqlite3_sql(myStatement));
    }
    // Runs a statement that returns no rows, ready to run again.
    void run() {
        // The step's result is ignored, which suits statements that yield no row; sqlite3_reset
        // keeps the bound values, so a caller may rebind only what changes.
        step();
        reset();
    }
    void reset() { sqlite3_reset(myStatement); }

    void bind(int anIndex, int64_t aValue) { sqlite3_bind_int64(myStatement, anIndex, aValue); }
    void bind(int anIndex, double aValue) { sqlite3_bind_double(myStatement, anIndex, aValue); }
    void bind(int anIndex, const std::string& aValue) {
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so the string
        // must stay alive until the statement has run with that binding; every caller here binds
        // just before running.
        sqlite3_bind_text(myStatement, anIndex, aValue.data(), static_cast<int>(aValue.size()),
                          SQLITE_STATIC);
    }

    int64_t integer(int aColumn) const { return sqlite3_column_int64(myStatement, aColumn); }
    double real(int aColumn) const { return sqlite3_column_double(myStatement, aColumn); }
    std::string text(int aColumn) const {
        // The text is fetched before its byte count, so the count is of the text form of the
        // value.
        const unsigned char* text = sqlite3_column_text(myStatement, aColumn);
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(myStatement, aColumn)));
    }

private:
    sqlite3* myDatabase;
    sqlite3_stmt* myStatement = nullptr;
};

// One row of the record table as a plain struct; active is true for any non-zero value in its
// integer column.
struct RecordRow {
    int64_t id;
    std::string name;
    int category;
    double amount;
    int64_t created;
    bool active;
};

// The column order here fixes the indexes readRecord reads: 0 is id, through 5, which is active.
constexpr const char* kRecordColumns = "id, name, category, amount, created, active";

RecordRow readRecord(const Statement& aStatement) {
    return {aStatement.integer(0), aStatement.text(1), static_cast<int>(aStatement.integer(2)),
            aStatement.real(3),    aStatement.integer(4), aStatement.integer(5) != 0};
}

struct FolderRow {
    int64_t id;
    std::string title;
};

struct DocumentRow {
    int64_t id;
    int64_t folder;
    std::string title;
    int page;
};

// Hands the values to recordsAs unchanged, so SQLite stores exactly what they hold.
RecordValues asTheyAre(const RecordValues& aValues) {
    return aValues;
}

const std::vector<RecordValues>& recordsOf(int aRecords) {
    return recordsAs(aRecords, asTheyAre);
}

void createRecordTable(Connection& aConnection) {
    aConnection.execute(
        "CREATE TABLE record (id INTEGER PRIMARY KEY, name TEXT, category INTEGER, "
        "amount REAL, created INTEGER, active INTEGER)");
}

// All rows go in one transaction, so the whole batch costs one commit; id is left out so INTEGER
// PRIMARY KEY gives each row the next rowid. The three statements are prepared before BEGIN runs.
void insertRecords(Connection& aConnection, const std::vector<RecordValues>& aValues) {
    Statement begin(aConnection, "BEGIN");
    Statement insert(aConnection,
                     "INSERT INTO record (name, category, amount, created, active) "
                     "VALUES (?, ?, ?, ?, ?)");
    Statement commit(aConnection, "COMMIT");
    begin.run();
    for (const RecordValues& values : aValues) {
        insert.bind(1, values.name);
        insert.bind(2, int64_t{values.category});
        insert.bind(3, values.amount);
        insert.bind(4, createdAsSeconds(values));
        insert.bind(5, int64_t{values.active});
        insert.run();
    }
    commit.run();
}

const std::string& recordStore(int aRecords) {
    // The record count is part of the store's name, so each size has a store of its own, built
    // once by preparedStore.
    return preparedStore("sqlite-records-" + std::to_string(aRecords), [aRecords](const std::string& aDirectory) {
        Connection connection(aDirectory);
        createRecordTable(connection);
        insertRecords(connection, recordsOf(aRecords));
    });
}

const std::string& folderStore() {
    // The folders and their documents are inserted in one transaction; the index on
    // document.folder serves WalkAssociation's query by folder.
    return preparedStore("sqlite-folders", [](const std::string& aDirectory) {
        Connection connection(aDirectory);
        connection.execute("CREATE TABLE folder (id INTEGER PRIMARY KEY, title TEXT)");
        connection.execute(
            "CREATE TABLE document (id INTEGER PRIMARY KEY, folder INTEGER REFERENCES folder, "
            "title TEXT, page INTEGER)");
        connection.execute("CREATE INDEX document_folder ON document (folder)");
        connection.execute("BEGIN");
        Statement folder(connection, "INSERT INTO folder (title) VALUES (?)");
        Statement document(connection,
                           "INSERT INTO document (folder, title, page) VALUES (?, ?, ?)");
        for (int f = 0; f < kFolders; ++f) {
            const std::string title = folderTitle(f);
            folder.bind(1, title);
            folder.run();
            // The rowid just given to the folder becomes the folder column of each of its
            // documents, so documents point at the folder's real id, not at the loop counter.
            const int64_t id = sqlite3_last_insert_rowid(connection.handle());
            for (int d = 0; d < kDocumentsPerFolder; ++d) {
                const std::string documentText = documentTitle(f, d);
                document.bind(1, id);
                document.bind(2, documentText);
                document.bind(3, int64_t{documentPage(d)});
                document.run();
            }
        }
        connection.execute("COMMIT");
    });
}

class Open : public Work {
public:
    // Only opening is inside run: the store is prepared in setUp, and the connection is closed in
    // afterEach, outside run.
    void setUp() override { myDirectory = recordStore(kOpenedRecords); }
    Outcome run() override {
        myConnection = std::make_unique<Connection>(myDirectory);
        return Outcome();
    }
    void afterEach() override { myConnection.reset(); }

private:
    std::string myDirectory;
    std::unique_ptr<Connection> myConnection;
};

class BulkInsert : public Work {
public:
    explicit BulkInsert(int aRecords) : myRecords(aRecords) {}

    // Asks for the records once in setUp, before any run.
    void setUp() override { recordsOf(myRecords); }
    void beforeEach() override {
        // Each run starts from a new empty directory holding only the created table; the directory
        // is removed again in afterEach.
        myDirectory = freshDirectory("sqlite-insert");
        myConnection = std::make_unique<Connection>(myDirectory);
        createRecordTable(*myConnection);
    }
    Outcome run() override {
        insertRecords(*myConnection, recordsOf(myRecords));
        Outcome outcome;
        outcome.count = myRecords;
        return outcome;
    }
    void afterEach() override {
        myConnection.reset();
        removeDirectory(myDirectory);
    }

private:
    int myRecords;
    std::string myDirectory;
    std::unique_ptr<Connection> myConnection;
};

class Load : public Work {
public:
    explicit Load(int aRecords) : myRecords(aRecords) {}

    // Both hooks ask for the same store; preparedStore builds it at the first call and the second
    // finds it in its map.
    void prepareStores() override { recordStore(myRecords); }
    void setUp() override { myDirectory = recordStore(myRecords); }
    Outcome run() override {
        // Reserves room for every row before reading, as the engine side's vector is, and opens a
        // new connection on each run so opening counts too; the checksum is the sum of the
        // categories read.
        myRows.reserve(static_cast<size_t>(myRecords));
        myConnection = std::make_unique<Connection>(myDirectory);
        Statement all(*myConnection, (std::string("SELECT ") + kRecordColumns + " FROM record").c_str());
        Outcome outcome;
        while (all.step()) {
            myRows.push_back(readRecord(all));
            outcome.checksum += myRows.back().category;
        }
        outcome.count = static_cast<long>(myRows.size());
        return outcome;
    }
    void afterEach() override {
        // Assigning an empty vector gives back its memory, which clear() would keep, so the next
        // run's reserve allocates afresh.
        myRows = std::vector<RecordRow>();
        myConnection.reset();
    }

private:
    int myRecords;
    std::string myDirectory;
    std::unique_ptr<Connection> myConnection;
    std::vector<RecordRow> myRows;
};

// The selections and the walk run on a connection that stays open, with
// their statements prepared once.
class OnOpenStore : public Work {
public:
    void setUp() override {
        // The connection and statements are made once; run is called here once, its outcome
        // dropped, so no later run is the first use of the store and statements.
        myConnection = std::make_unique<Connection>(directory());
        prepare();
        run();
    }
    void tearDown() override {
        // Statements are finalized before the connection is closed, since SQLite will not close a
        // connection that still has unfinalized statements.
        release();
        myConnection.reset();
    }

protected:
    virtual const std::string& directory() = 0;
    virtual void prepare() = 0;
    virtual void release() = 0;

    std::unique_ptr<Connection> myConnection;
};

// The selections: one query over the prepared store of so many records.
class OnRecordStore : public OnOpenStore {
public:
    OnRecordStore(int aRecords, const std::string& aQuery) : myRecords(aRecords), myQuery(aQuery) {}

protected:
    const std::string& directory() override { return recordStore(myRecords); }
    // The statement is prepared from myQuery, which lives as long as this object.
    void prepare() override { myStatement = std::make_unique<Statement>(*myConnection, myQuery.c_str()); }
    void release() override { myStatement.reset(); }

    std::unique_ptr<Statement> myStatement;

private:
    int myRecords;
    std::string myQuery;
};

class SelectByCondition : public OnRecordStore {
public:
    explicit SelectByCondition(int aRecords)
        : OnRecordStore(aRecords, std::string("SELECT ") + kRecordColumns +
                                      " FROM record WHERE category = ?") {}

    // The category has no index, so SQLite scans the whole table; the checksum adds the category
    // of each match, and reset leaves the statement ready for the next run with its binding kept.
    Outcome run() override {
        Outcome outcome;
        myStatement->bind(1, int64_t{kChosenCategory});
        while (myStatement->step()) {
            RecordRow row = readRecord(*myStatement);
            ++outcome.count;
            outcome.checksum += row.category;
        }
        myStatement->reset();
        return outcome;
    }
};

class SelectSorted : public OnRecordStore {
public:
    explicit SelectSorted(int aRecords)
        : OnRecordStore(aRecords,
                        std::string("SELECT ") + kRecordColumns + " FROM record ORDER BY name") {}

    // Checks the order as rows arrive: ordered turns false as soon as any name is greater than the
    // one after it, comparing bytes as SQLite's default collation does; names "b" then "a" fail.
    Outcome run() override {
        Outcome outcome;
        std::string previous;
        while (myStatement->step()) {
            RecordRow row = readRecord(*myStatement);
            if (outcome.count > 0 && previous > row.name) outcome.ordered = false;
            previous = std::move(row.name);
            ++outcome.count;
        }
        myStatement->reset();
        return outcome;
    }
};

class WalkAssociation : public OnOpenStore {
public:
    Outcome run() override {
        Outcome outcome;
        // Each folder's id is bound to the prepared document query, its documents are counted and
        // their pages summed, and the document statement is reset before the next folder's id is
        // bound; the folder statement is reset at the end so the next run starts over.
        while (myFolders->step()) {
            FolderRow folder{myFolders->integer(0), myFolders->text(1)};
            myDocuments->bind(1, folder.id);
            while (myDocuments->step()) {
                DocumentRow document{myDocuments->integer(0), myDocuments->integer(1),
                                     myDocuments->text(2),
                                     static_cast<int>(myDocuments->integer(3))};
                ++outcome.count;
                outcome.checksum += document.page;
            }
            myDocuments->reset();
        }
        myFolders->reset();
        return outcome;
    }

protected:
    const std::string& directory() override { return folderStore(); }
    void prepare() override {
        // Both statements are prepared once here and reused by every run.
        myFolders = std::make_unique<Statement>(*myConnection, "SELECT id, title FROM folder");
        myDocuments = std::make_unique<Statement>(
            *myConnection, "SELECT id, folder, title, page FROM document WHERE folder = ?");
    }
    void release() override {
        myFolders.reset();
        myDocuments.reset();
    }

private:
    std::unique_ptr<Statement> myFolders;
    std::unique_ptr<Statement> myDocuments;
};

class SmallCommits : public Work {
public:
    void setUp() override {
        // The updates go to a copy of the record store, so the prepared store stays as built for
        // the other work.
        myDirectory = copyOfDirectory(recordStore(kCommitStoreSize), "sqlite-commits");
        myConnection = std::make_unique<Connection>(myDirectory);
        // Every hundredth record, read as the engine side holds its objects.
        Statement all(*myConnection, (std::string("SELECT ") + kRecordColumns + " FROM record").c_str());
        // The record count divided by the commit count gives the spacing: 10,000 records and 100
        // commits would give 100, keeping rows 0, 100, up to 9900, so 100 targets.
        const int step = kCommitStoreSize / kCommits;
        for (int i = 0; all.step(); ++i) {
            if (i % step == 0) myTargets.push_back(readRecord(all));
        }
    }
    Outcome run() override {
        // Each target gets a transaction of its own, so there is one commit, and with
        // synchronous=FULL one sync, per update.
        Statement begin(*myConnection, "BEGIN");
        Statement update(*myConnection, "UPDATE record SET amount = ? WHERE id = ?");
        Statement commit(*myConnection, "COMMIT");
        Outcome outcome;
        for (RecordRow& target : myTargets) {
            begin.run();
            // The held row is changed first so it keeps matching what is stored; across runs the
            // amounts keep growing by one.
            target.amount += 1.0;
            update.bind(1, target.amount);
            update.bind(2, target.id);
            update.run();
            // Anything but exactly one changed row means the id was not found as read, and throws.
            if (sqlite3_changes(myConnection->handle()) != 1) fail(myConnection->handle(), "update");
            commit.run();
            ++outcome.count;
        }
        return outcome;
    }
    void tearDown() override {
        // The connection is closed before its files are removed.
        myConnection.reset();
        removeDirectory(myDirectory);
    }

private:
    std::string myDirectory;
    std::unique_ptr<Connection> myConnection;
    std::vector<RecordRow> myTargets;
};

}  // namespace

std::unique_ptr<Work> sqliteOpen() {
    // Each factory returns a new piece of work; nothing is opened or built until its hooks run.
    return std::make_unique<Open>();
}

std::unique_ptr<Work> sqliteBulkInsert(int aRecords) {
    return std::make_unique<BulkInsert>(aRecords);
}

std::unique_ptr<Work> sqliteLoad(int aRecords) {
    return std::make_unique<Load>(aRecords);
}

std::unique_ptr<Work> sqliteSelectByCondition(int aRecords) {
    return std::make_unique<SelectByCondition>(aRecords);
}

std::unique_ptr<Work> sqliteSelectSorted(int aRecords) {
    return std::make_unique<SelectSorted>(aRecords);
}

std::unique_ptr<Work> sqliteWalkAssociation() {
    return std::make_unique<WalkAssociation>();
}

std::unique_ptr<Work> sqliteSmallCommits() {
    return std::make_unique<SmallCommits>();
}

}  // namespace bench
