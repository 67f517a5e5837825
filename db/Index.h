// Index.h: an index that a class declares for its store.
//
// `fields` is the list of attribute names as the store's index statement
// takes it; the SQL stores put it verbatim between the parentheses of their
// index statements.  A plain value.
//
// Thread-safety: a value; no shared state.
#ifndef KOV_DB_INDEX_H
#define KOV_DB_INDEX_H

#include <db/Export.h>
#include <db/String.h>

namespace Kov {

class KOV_API Index {
public:
    // Empty fields, unique.
    Index();
    Index(const String& aFields, bool aUnique);

    const String& getFields() const;
    bool isUnique() const;

    bool operator==(const Index& anOther) const;
    bool operator!=(const Index& anOther) const;

private:
    String myFields;
    bool myUnique;
};

}  // namespace Kov

#endif
