// Index.cpp: an index a class declares for its store, as a plain value.
#include <db/Index.h>

namespace Kov {

Index::Index() : myFields(), myUnique(true) {}

Index::Index(const String& aFields, bool aUnique) : myFields(aFields), myUnique(aUnique) {}

const String& Index::getFields() const { return myFields; }

bool Index::isUnique() const { return myUnique; }

bool Index::operator==(const Index& anOther) const {
    return myFields == anOther.myFields && myUnique == anOther.myUnique;
}

bool Index::operator!=(const Index& anOther) const {
    return !(*this == anOther);
}

}  // namespace Kov
