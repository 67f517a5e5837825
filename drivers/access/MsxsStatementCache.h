// MsxsStatementCache.h: prepared statements of one kind, by class name.
//
// The Access driver prepares each statement that carries values once per
// class and runs it again and again (its texts depend only on the class's
// attributes and associations).  A statement whose use raised an error is
// taken out (forget), so that the next use prepares it afresh instead of
// running one whose queued values and cursor are in an unknown state.
//
// Thread-safety: used by its driver, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_STATEMENT_CACHE_H
#define KOV_DRIVERS_ACCESS_MSXS_STATEMENT_CACHE_H

#include <drivers/sqlsupport/SQLStatement.h>

#include <db/Hashtables.h>
#include <db/String.h>

namespace Kov {

class MsxsStatementCache {
public:
    MsxsStatementCache();

    // The statement of aClass into aStatement; false when none is cached.
    bool find(const String& aClass, SQLStatement& aStatement) const;
    void keep(const String& aClass, const SQLStatement& aStatement);
    // Takes the statement of aClass out (its handle is freed with its last
    // holder).
    void forget(const String& aClass);
    // Takes every statement out.
    void clear();
    int size() const;

private:
    ValValHashtable<String, SQLStatement> myStatements;
};

}  // namespace Kov

#endif
