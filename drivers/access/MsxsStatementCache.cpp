// MsxsStatementCache.cpp: a hash table of shared statements.
#include <drivers/access/MsxsStatementCache.h>

namespace Kov {

MsxsStatementCache::MsxsStatementCache() : myStatements(String::hash, 25, 25) {}

// Returns the table's get result; when it is false the caller prepares a statement and hands it to
// keep.
bool MsxsStatementCache::find(const String& aClass, SQLStatement& aStatement) const {
    return myStatements.get(aClass, aStatement);
}

void MsxsStatementCache::keep(const String& aClass, const SQLStatement& aStatement) {
    myStatements.set(aClass, aStatement);
}

// Called after a use raised an error, so that the next find misses and the statement is prepared
// afresh.
void MsxsStatementCache::forget(const String& aClass) {
    myStatements.remove(aClass);
}

void MsxsStatementCache::clear() {
    myStatements.clear();
}

int MsxsStatementCache::size() const {
    return myStatements.size();
}

}  // namespace Kov
