// SqlReservedWords.cpp: looking names up in a database's reserved words.
#include <drivers/sqlsupport/SqlReservedWords.h>

#include <db/Exception.h>
#include <db/String.h>

namespace Kov {

namespace {

std::string upper(const char* aText) {
    return static_cast<const char*>(String(aText).toUpper());
}

}  // namespace

SqlReservedWords::SqlReservedWords(const char* aStore, std::initializer_list<const char*> someWords)
    : myStore(aStore) {
    for (const char* word : someWords) myWords.insert(upper(word));
}

bool SqlReservedWords::isReserved(const char* aName) const {
    return myWords.count(upper(aName)) > 0;
}

std::string SqlReservedWords::refusal(const char* aName) const {
    if (!isReserved(aName)) return std::string();
    return std::string("The name '") + aName + "' is a reserved word of " + myStore +
           ": the store cannot name a table, column or index so; rename it in the model";
}

void requireUnreservedName(const SqlReservedWords& someWords, const char* aName,
                           const char* aCode, const char* aContext) {
    const std::string refusal = someWords.refusal(aName);
    if (refusal.empty()) return;
    Exception report(Exception::Error, aCode, aContext, refusal.c_str());
    report.handle();
    throw report;
}

}  // namespace Kov
