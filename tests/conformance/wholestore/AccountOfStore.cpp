// AccountOfStore.cpp: what a Workplace store holds, read past the engine.
//
//   flat-file store  its driver's own tables (FilesDriver::getTable), read
//                    by a driver of this process opened on the store: each
//                    record's values and the id list of each of its ends,
//                    duplicates and ids of missing objects as they are;
//   in-memory store  the committed content of the database: its objects and
//                    its links, each link entered at both its ends;
//   Access store     the SQLite file under the tests' Access ODBC driver:
//                    the class tables with their one-end columns
//                    ("<role>_<association>"), a one-to-many's many-end
//                    taken from the holders' column, and the link table of
//                    the many-to-many association ("<role>_<holder class>").
#include "StoreAccount.h"
#include "WorkplaceEnds.h"

#include "tests/plugins/memory/MemoryDriverControl.h"

#include <drivers/files/FilesDriver.h>

#include <db/Exception.h>

#include <memory>
#include <stdexcept>
#include <variant>

#ifdef KOV_WHOLESTORE_SQLITE
#include <sqlite3.h>
#endif

namespace wholestore {

namespace {

void readFlatFiles(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                   StoreAccount& anAccount) {
    // The classes come from a model on the store; the records from a
    // driver of this process's own, which reads them as the store holds
    // them.
    Workplace model;
    model.open(aBackend.driver, aBackend.user, aBackend.password, aDatabase.c_str(), "");
    std::unique_ptr<Kov::FilesDriver> driver(Kov::FilesDriver::create());
    if (!driver->open(aBackend.user, aBackend.password, aDatabase.c_str(), "")) {
        throw std::runtime_error(static_cast<const char*>(driver->getErrorMessage()));
    }
    for (const std::string& className : workplaceClasses()) {
        Kov::FTable* table = driver->getTable(classNamed(model, className));
        if (table == nullptr) {
            throw std::runtime_error(static_cast<const char*>(driver->getErrorMessage()));
        }
        const Kov::FLayout& layout = table->layout();
        const int note = layout.fieldIndex("Note");
        const int score = layout.fieldIndex("Score");
        for (const Kov::FObject* record : table->records()) {
            StoredObject& stored = anAccount.objects[record->getID()];
            stored.className = className;
            stored.note = std::string(std::get<Kov::FText>(record->value(note)).view());
            stored.score = std::get<int32_t>(record->value(score));
            for (const End* end : endsOf(className)) {
                const int index = layout.endIndex(end->association, end->role);
                if (index < 0) throw std::runtime_error("no end " + end->key() + " in " + className);
                const Kov::FAssociation& links = record->ends()[index];
                std::vector<unsigned long>& ids = stored.ends[end->key()];
                if (links.isOneEnd()) {
                    if (links.partner() != 0) ids.push_back(links.partner());
                } else {
                    ids.assign(links.partners().begin(), links.partners().end());
                }
            }
        }
    }
    driver->close();
    model.close();
}

void readMemory(const std::string& aDatabase, StoreAccount& anAccount) {
    const kovtest::MemoryStore& store = kovtest::memoryDriver().databases[aDatabase].committed;
    for (const auto& [id, object] : store.objects) {
        StoredObject& stored = anAccount.objects[id];
        stored.className = object.className;
        if (const kovtest::MemoryValue* note = object.find("Note")) {
            stored.note = static_cast<const char*>(std::get<Kov::String>(*note));
        }
        if (const kovtest::MemoryValue* score = object.find("Score")) {
            stored.score = std::get<long>(*score);
        }
        for (const End* end : endsOf(object.className)) stored.ends[end->key()];
    }
    for (const kovtest::MemoryLink& link : store.links) {
        anAccount.objects[link.a].ends[link.association + "." + link.aRole].push_back(link.b);
        anAccount.objects[link.b].ends[link.association + "." + link.bRole].push_back(link.a);
    }
}

#ifdef KOV_WHOLESTORE_SQLITE
class SqliteFile {
public:
    explicit SqliteFile(const std::string& aPath) {
        if (sqlite3_open_v2(aPath.c_str(), &myDatabase, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            const std::string error = sqlite3_errmsg(myDatabase);
            sqlite3_close(myDatabase);
            throw std::runtime_error("cannot open " + aPath + ": " + error);
        }
        sqlite3_busy_timeout(myDatabase, 10000);
    }
    ~SqliteFile() { sqlite3_close(myDatabase); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs aQuery, calling aRow with each row's statement.
    template <class Row>
    void each(const std::string& aQuery, Row aRow) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(myDatabase, aQuery.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(aQuery + ": " + sqlite3_errmsg(myDatabase));
        }
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) aRow(statement);
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) throw std::runtime_error(aQuery + ": " + sqlite3_errmsg(myDatabase));
    }

private:
    sqlite3* myDatabase = nullptr;
};

unsigned long idAt(sqlite3_stmt* aRow, int aColumn) {
    return static_cast<unsigned long>(sqlite3_column_int64(aRow, aColumn));
}

void readAccess(const std::string& aDatabase, StoreAccount& anAccount) {
    SqliteFile file(aDatabase);
    for (const std::string& className : workplaceClasses()) {
        std::vector<const End*> ones;
        std::string columns = "KovObjectID, Note, Score";
        for (const End* end : endsOf(className)) {
            if (!end->one) continue;
            ones.push_back(end);
            columns += ", " + end->role + "_" + end->association;
        }
        file.each("SELECT " + columns + " FROM " + className, [&](sqlite3_stmt* aRow) {
            const unsigned long id = idAt(aRow, 0);
            StoredObject& stored = anAccount.objects[id];
            stored.className = className;
            const unsigned char* note = sqlite3_column_text(aRow, 1);
            stored.note = note != nullptr ? reinterpret_cast<const char*>(note) : "";
            stored.score = static_cast<long>(sqlite3_column_int64(aRow, 2));
            for (const End* end : endsOf(className)) stored.ends[end->key()];
            for (size_t i = 0; i < ones.size(); ++i) {
                const unsigned long partner = idAt(aRow, static_cast<int>(3 + i));
                if (partner == 0) continue;
                stored.ends[ones[i]->key()].push_back(partner);
                // A one-to-many's many-end is the holders' column read from
                // the other side.
                const End& other = partnerOf(*ones[i]);
                if (!other.one) anAccount.objects[partner].ends[other.key()].push_back(id);
            }
        });
    }
    for (const End& end : workplaceEnds()) {
        const End& other = partnerOf(end);
        // Each many-to-many association once, from its first end.
        if (end.one || other.one || &end > &other) continue;
        file.each("SELECT " + end.role + "_" + end.className + ", " + other.role + "_" +
                      other.className + " FROM " + end.association,
                  [&](sqlite3_stmt* aRow) {
                      const unsigned long holder = idAt(aRow, 0);
                      const unsigned long partner = idAt(aRow, 1);
                      anAccount.objects[holder].ends[end.key()].push_back(partner);
                      anAccount.objects[partner].ends[other.key()].push_back(holder);
                  });
    }
}
#endif

}  // namespace

bool readStored(const conformance::StoreBackend& aBackend, const std::string& aDatabase,
                StoreAccount& anAccount) {
    anAccount = StoreAccount();
    const std::string driver = aBackend.driver;
    try {
        if (driver == "kovflsm13") {
            readFlatFiles(aBackend, aDatabase, anAccount);
        } else if (driver == kovtest::memoryDriverName) {
            readMemory(aDatabase, anAccount);
#ifdef KOV_WHOLESTORE_SQLITE
        } else if (driver == "kovmxsm13") {
            readAccess(aDatabase, anAccount);
#endif
        } else {
            return false;
        }
    } catch (const Kov::Exception& e) {
        anAccount.problems.push_back(std::string("the store could not be read: ") + e.getCode() +
                                     " " + e.getMessage());
    } catch (const std::exception& e) {
        anAccount.problems.push_back(std::string("the store could not be read: ") + e.what());
    }
    return true;
}

}  // namespace wholestore
