// SqlIdHolder.cpp: the texts of the query for an id's holder and of the
// refusal.
#include <drivers/sqlsupport/SqlIdHolder.h>

#include <drivers/sqlsupport/SqlNames.h>
#include <drivers/sqlsupport/SqlRefereeStore.h>
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/Class.h>
#include <db/Model.h>

#include <core/foundation/EnglishArticle.h>

#include <algorithm>
#include <optional>
#include <string>

namespace Kov {

// Abstract classes are skipped and never passed to aCheck. Each concrete name goes through aCheck
// before it is added to the list.
std::vector<String> sqlObjectTables(Model* aModel,
                                    const std::function<void(const String&)>& aCheck) {
    // The names are copied into std::string so that std::sort gives a byte-wise order that does
    // not depend on the hashtable's iteration order. For example, Desk and Clerk become Clerk,
    // Desk.
    std::vector<std::string> names;
    ValPtrHashtableIterator<String, Class> classes(aModel->getClasses());
    while (classes.next()) {
        Class* each = classes.value();
        if (each->isAbstract()) continue;
        aCheck(each->getName());
        names.push_back(static_cast<const char*>(each->getName()));
    }
    std::sort(names.begin(), names.end());
    std::vector<String> tables;
    for (const std::string& name : names) tables.push_back(name.c_str());
    return tables;
}

String sqlIdHolderQuery(const std::vector<String>& someTables, const SqlReservedWords& aWords,
                        const std::function<String(int)>& aMarker) {
    String text;
    // Each part i gets its own marker aMarker(i). For Clerk and Desk the text is "SELECT 'Clerk'
    // FROM Clerk WHERE KovObjectID = <m0> UNION ALL SELECT 'Desk' FROM Desk WHERE KovObjectID =
    // <m1>". An empty list gives an empty text.
    for (std::size_t i = 0; i < someTables.size(); ++i) {
        if (i > 0) text += " UNION ALL ";
        text += "SELECT " + sqlStringLiteral(someTables[i]) + " FROM " +
                aWords.written(someTables[i]) + " WHERE KovObjectID = " +
                aMarker(static_cast<int>(i));
    }
    return text;
}

namespace {

// The holder among someTables; nothing when one of them is not there.
std::optional<String> holderAmong(const std::vector<String>& someTables, unsigned long anID,
                                  SqlRefereeStore& aStore) {
    // With no tables no query runs. The empty String means no holder, unlike an empty optional,
    // which means a named table was missing.
    if (someTables.empty()) return String();
    const String query = sqlIdHolderQuery(someTables, aStore.words(),
                                          [&](int anIndex) { return aStore.idMarker(anIndex); });
    // The number of parts goes with anID, one marker per part of the union.
    return aStore.firstText(query, static_cast<int>(someTables.size()), anID);
}

}  // namespace

bool sqlIdHolder(Model* aModel, unsigned long anID, SqlRefereeStore& aStore, String& aHolder) {
    const std::vector<String> tables =
        sqlObjectTables(aModel, [&](const String& aName) { aStore.requireName(aName, "class"); });
    // The first ask names every concrete class's table.
    std::optional<String> holder = holderAmong(tables, anID, aStore);
    // If that ask fails, it is asked once more, this time only of the tables the store reports as
    // existing.
    if (!holder) {
        std::vector<String> stored;
        for (const String& table : tables) {
            if (aStore.tableExists(table)) stored.push_back(table);
        }
        holder = holderAmong(stored, anID, aStore);
    }
    // The second ask failed as well, so the tables changed between the two asks. Nothing is
    // written to aHolder.
    if (!holder) return false;
    aHolder = *holder;
    return true;
}

// The counterpart of sqlIdHolder returning false.
String sqlIdUnknownRefusal(unsigned long anID, const String& aNewClass) {
    return "the store's tables changed while the holder of the object id " + String(anID) +
           " of a new " + aNewClass + " was looked for; the transaction will be aborted";
}

String sqlIdTakenRefusal(unsigned long anID, const String& aNewClass, const String& aHolder) {
    // The id is made text once, because it appears twice in the message.
    const String id(anID);
    // The holder's name gets an article before it, as in "a Desk 7".
    return "the object id " + id + " of a new " + aNewClass + " is taken: the store holds " +
           englishArticle(static_cast<const char*>(aHolder)) + " " + aHolder + " " + id +
           " already, which is kept; the transaction will be aborted";
}

}  // namespace Kov
