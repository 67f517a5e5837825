// SortOrder.cpp: one sort key of a selection, an attribute and a direction.
//
// A plain value: selections own theirs, and every snapshot keeps copies.
#include <db/Selection.h>

namespace Kov {

SortOrder::SortOrder(const Attribute& anAttribute, bool anAscending)
    : myAttribute(anAttribute), myAscending(anAscending) {}

SortOrder::SortOrder(const SortOrder&) = default;

SortOrder& SortOrder::operator=(const SortOrder&) = default;

const Attribute& SortOrder::getAttribute() const { return myAttribute; }

bool SortOrder::isAscending() const { return myAscending; }

}  // namespace Kov
