// FilesMatcher.cpp: binding a condition to a class's record layout, and
// evaluating it on stored records.
//
// Integers are compared in 64 bits: the stored ones (32 bits wide) exactly,
// a compared value beyond that range by its side alone.  Any comparison
// that involves floating point is made in long double, which holds every
// stored number and every compared integer exactly.
#include <drivers/files/FilesMatcher.h>

#include <db/Class.h>
#include <drivers/files/FilesDriver.h>
#include <drivers/files/FilesLike.h>
#include <drivers/files/FilesText.h>

#include <algorithm>
#include <limits>

namespace Kov {

namespace {

// Compared integers beyond these bounds lie beyond every stored one too, so
// clamping them keeps every comparison's outcome.
constexpr int64_t kIntegerBound = int64_t{1} << 40;

// Builds "Class.attribute" for use in error messages.
std::string fieldName(Class* aClass, const std::string& anAttribute) {
    return text(aClass->getName()) + "." + anAttribute;
}

// Bool counts as an integer kind, so a flag is compared as 1 or 0.
bool isIntegerKind(FKind aKind) {
    return aKind == FKind::ULong || aKind == FKind::Long || aKind == FKind::Int ||
           aKind == FKind::UInt || aKind == FKind::Bool;
}

bool isNumberKind(FKind aKind) {
    return isIntegerKind(aKind) || aKind == FKind::Float || aKind == FKind::Double;
}

// The value must hold the type the kind is kept as (see FStoredAs). Unsigned values are widened
// from uint32_t to int64_t, so 4000000000 stays positive and compares as greater than 1. Any other
// kind gives 0.
int64_t storedInteger(const FValue& aValue, FKind aKind) {
    switch (aKind) {
    case FKind::ULong:
    case FKind::UInt: return *std::get_if<uint32_t>(&aValue);
    case FKind::Long:
    case FKind::Int: return *std::get_if<int32_t>(&aValue);
    case FKind::Bool: return *std::get_if<bool>(&aValue) ? 1 : 0;
    default: return 0;
    }
}

long double storedNumber(const FValue& aValue, FKind aKind) {
    switch (aKind) {
    case FKind::Float: return *std::get_if<float>(&aValue);
    case FKind::Double: return *std::get_if<double>(&aValue);
    default: return static_cast<long double>(storedInteger(aValue, aKind));
    }
}

// Applies the operator with the stored value on the left. AttrLike and unknown operators give
// false, since like is evaluated separately.
template <class T>
bool compares(Condition::AttributeOperator anOperator, const T& aStored, const T& aValue) {
    switch (anOperator) {
    case Condition::AttrEqual: return aStored == aValue;
    case Condition::AttrNotEqual: return aStored != aValue;
    case Condition::AttrGreater: return aStored > aValue;
    case Condition::AttrLess: return aStored < aValue;
    case Condition::AttrGreaterOrEqual: return aStored >= aValue;
    case Condition::AttrLessOrEqual: return aStored <= aValue;
    default: return false;
    }
}

// The same for a three-way order (-1, 0, 1).
bool ordered(Condition::AttributeOperator anOperator, int anOrder) {
    // Compares only the sign of the order against 0. With AttrLess, an order of -1 gives -1 < 0,
    // which is true.
    return compares(anOperator, anOrder, 0);
}

// Orders by days first and falls back to seconds only when the days are equal.
int timeOrder(const FTimestamp& aStored, const FQueryTime& aValue) {
    if (aStored.days != aValue.days) return aStored.days < aValue.days ? -1 : 1;
    if (aStored.seconds != aValue.seconds) return aStored.seconds < aValue.seconds ? -1 : 1;
    return 0;
}

}  // namespace

// Clears the tests first, so one matcher can be bound again. A null query leaves no tests at all.
bool FMatcher::bind(FilesDriver& aDriver, Class* aClass, const FQuery* aQuery,
                    std::string& anError) {
    myTests.clear();
    if (aQuery == nullptr) return true;
    FTable* table = aDriver.getTable(aClass);
    if (table == nullptr) {
        anError = text(aDriver.getErrorMessage());
        return false;
    }
    // The driver only adds tables while a cursor binds, so the layout stays.
    return add(aDriver, aClass, table->layout(), *aQuery, anError) >= 0;
}

// Returns the node's index, or -1 with anError set. For example, "a And b" gives node 0 the And,
// node 1 for a and node 2 for b, so left is 1 and right is 2.
int FMatcher::add(FilesDriver& aDriver, Class* aClass, const FLayout& aLayout,
                  const FQuery& aQuery, std::string& anError) {
    // Operands are appended after their combination, so the root is node 0;
    // nodes are filled through their index, as appending moves them.
    const uint32_t index = static_cast<uint32_t>(myTests.size());
    myTests.emplace_back();
    switch (aQuery.kind) {
    case FQuery::Kind::And:
    case FQuery::Kind::Or: {
        // The whole left subtree is appended before the right one begins, so indices grow depth
        // first.
        const int left = add(aDriver, aClass, aLayout, *aQuery.left, anError);
        if (left < 0) return -1;
        const int right = add(aDriver, aClass, aLayout, *aQuery.right, anError);
        if (right < 0) return -1;
        Node& node = myTests[index];
        node.test = aQuery.kind == FQuery::Kind::And ? Test::And : Test::Or;
        node.left = static_cast<uint32_t>(left);
        node.right = static_cast<uint32_t>(right);
        return static_cast<int>(index);
    }
    case FQuery::Kind::Attribute:
        return bindAttribute(aClass, aLayout, aQuery, myTests[index], anError)
                   ? static_cast<int>(index)
                   : -1;
    case FQuery::Kind::Partner:
        return bindEnd(aClass, aLayout, aQuery, myTests[index], anError)
                   ? static_cast<int>(index)
                   : -1;
    case FQuery::Kind::Inner: {
        std::vector<uint32_t> partners;
        // The ids of the inner class's matching records are found first, sorted and without
        // duplicates. They are moved into the node only after bindEnd has marked it Inner.
        if (!selectedIDs(aDriver, aQuery.innerClass, aQuery.inner.get(), partners, anError) ||
            !bindEnd(aClass, aLayout, aQuery, myTests[index], anError)) {
            return -1;
        }
        myTests[index].partners = std::move(partners);
        return static_cast<int>(index);
    }
    }
    // Reached only for a query kind that none of the cases above handles.
    anError = "FILES DRIVER: the selection holds a condition this store does not know";
    return -1;
}

bool FMatcher::bindAttribute(Class* aClass, const FLayout& aLayout, const FQuery& aQuery,
                             Node& aNode, std::string& anError) {
    const int position = aLayout.fieldIndex(aQuery.attribute);
    if (position < 0) {
        anError = "FILES DRIVER: the class " + text(aClass->getName()) + " has no attribute " +
                  aQuery.attribute;
        return false;
    }
    const FKind kind = aLayout.fields()[position].kind;
    aNode.kind = kind;
    aNode.position = static_cast<uint32_t>(position);
    aNode.comparison = aQuery.attributeOperator;
    // Operators outside the range AttrEqual to AttrLike are refused before any value is examined.
    if (aQuery.attributeOperator < Condition::AttrEqual ||
        aQuery.attributeOperator > Condition::AttrLike) {
        anError = "FILES DRIVER: the condition on " + fieldName(aClass, aQuery.attribute) +
                  " has the unknown operator " +
                  std::to_string(static_cast<int>(aQuery.attributeOperator));
        return false;
    }
    const FQueryValue& value = aQuery.value;
    const std::string mismatch = "FILES DRIVER: " + fieldName(aClass, aQuery.attribute) +
                                 " is of type " + kindName(kind) +
                                 " and can not be compared with a value of type " +
                                 aQuery.valueType;
    if (aQuery.attributeOperator == Condition::AttrLike) {
        if (kind != FKind::String || !std::holds_alternative<std::string>(value)) {
            anError = "FILES DRIVER: like needs a String attribute and a String pattern; " +
                      fieldName(aClass, aQuery.attribute) + " is of type " + kindName(kind) +
                      " and the pattern of type " + aQuery.valueType;
            return false;
        }
        aNode.test = Test::Like;
        aNode.text = std::get<std::string>(value);
        return true;
    }
    // Whether the value's type suits the attribute; the error says why not.
    const auto suits = [&](bool aSuits) {
        if (!aSuits) anError = mismatch;
        return aSuits;
    };
    // A text value can be compared only with a String attribute. The comparison is by bytes,
    // through the stored text's compare.
    if (const auto* words = std::get_if<std::string>(&value)) {
        if (!suits(kind == FKind::String)) return false;
        aNode.test = Test::Text;
        aNode.text = *words;
        return true;
    }
    if (const auto* time = std::get_if<FQueryTime>(&value)) {
        if (!suits(kind == FKind::Timestamp)) return false;
        aNode.test = Test::Time;
        aNode.time = *time;
        return true;
    }
    // Beyond this point the value is a number or a flag, and any number kind of attribute accepts
    // it.
    if (!suits(isNumberKind(kind))) return false;
    // A floating value is compared in long double even when the attribute holds integers.
    if (const auto* number = std::get_if<double>(&value)) {
        aNode.test = Test::Floating;
        aNode.floating = *number;
        return true;
    }
    long double number = 0;
    int64_t integer = 0;
    if (const auto* signedValue = std::get_if<int64_t>(&value)) {
        number = static_cast<long double>(*signedValue);
        // Stored integers fit in 32 bits, so clamping changes no outcome. A value of 2^50 becomes
        // 2^40, and stored < 2^40 is true exactly when stored < 2^50 is.
        integer = std::clamp(*signedValue, -kIntegerBound, kIntegerBound);
    } else if (const auto* unsignedValue = std::get_if<uint64_t>(&value)) {
        number = static_cast<long double>(*unsignedValue);
        integer = *unsignedValue > static_cast<uint64_t>(kIntegerBound)
                      ? kIntegerBound
                      : static_cast<int64_t>(*unsignedValue);
    } else {
        integer = std::get<bool>(value) ? 1 : 0;
        number = static_cast<long double>(integer);
    }
    // Integer attributes compare exactly in int64_t; Float and Double attributes compare against
    // the value as a long double.
    if (isIntegerKind(kind)) {
        aNode.test = Test::Integer;
        aNode.integer = integer;
    } else {
        aNode.test = Test::Floating;
        aNode.floating = number;
    }
    return true;
}

bool FMatcher::bindEnd(Class* aClass, const FLayout& aLayout, const FQuery& aQuery, Node& aNode,
                       std::string& anError) {
    const int position = aLayout.endIndex(aQuery.association, aQuery.role);
    if (position < 0) {
        anError = "FILES DRIVER: the class " + text(aClass->getName()) +
                  " has no association end " + endName(aQuery.association, aQuery.role);
        return false;
    }
    aNode.position = static_cast<uint32_t>(position);
    aNode.equal = aQuery.equal;
    if (aQuery.kind == FQuery::Kind::Inner) {
        aNode.test = Test::Inner;
        return true;
    }
    aNode.test = Test::Partner;
    // A partner id of 0 counts as no partner, so the test checks whether the end is empty.
    aNode.hasPartner = aQuery.hasPartner && aQuery.partnerID != 0;
    // No stored id can exceed uint32_t. Equality with such an id therefore finds nothing, and
    // inequality with it matches every record.
    aNode.storable = aQuery.partnerID <= std::numeric_limits<uint32_t>::max();
    aNode.partner = aNode.storable ? static_cast<uint32_t>(aQuery.partnerID) : 0;
    return true;
}

// And and Or short-circuit through the child indices. Positions come from the bound layout, so the
// record is read as written in that layout.
bool FMatcher::evaluate(uint32_t anIndex, const FObject& aRecord) const {
    const Node& node = myTests[anIndex];
    switch (node.test) {
    case Test::And: return evaluate(node.left, aRecord) && evaluate(node.right, aRecord);
    case Test::Or: return evaluate(node.left, aRecord) || evaluate(node.right, aRecord);
    case Test::Partner:
    case Test::Inner: return holdsLinks(node, aRecord.ends()[node.position]);
    default: return holdsAttribute(node, aRecord.values()[node.position]);
    }
}

bool FMatcher::holdsAttribute(const Node& aNode, const FValue& aValue) const {
    switch (aNode.test) {
    case Test::Integer:
        return compares(aNode.comparison, storedInteger(aValue, aNode.kind), aNode.integer);
    case Test::Floating:
        return compares(aNode.comparison, storedNumber(aValue, aNode.kind), aNode.floating);
    case Test::Text:
        return ordered(aNode.comparison,
                       std::get_if<FText>(&aValue)->view().compare(aNode.text));
    case Test::Like: return likeMatches(std::get_if<FText>(&aValue)->view(), aNode.text);
    case Test::Time:
        return ordered(aNode.comparison, timeOrder(*std::get_if<FTimestamp>(&aValue), aNode.time));
    default: return false;
    }
}

// The test is true when whether a link was found agrees with aNode.equal, so "not equal" inverts
// the search.
bool FMatcher::holdsLinks(const Node& aNode, const FAssociation& aLinks) {
    bool found;
    if (aNode.test == Test::Inner) {
        auto isSelected = [&aNode](uint32_t anID) {
            // binary_search requires sorted partners, which selectedIDs provides.
            return std::binary_search(aNode.partners.begin(), aNode.partners.end(), anID);
        };
        found = aLinks.isOneEnd() ? isSelected(aLinks.partner())
                                  : std::any_of(aLinks.partners().begin(),
                                                aLinks.partners().end(), isSelected);
    } else if (!aNode.hasPartner) {
        // A one-end with partner 0 is unlinked; a many-end is unlinked when it has no partners.
        found = aLinks.isOneEnd() ? aLinks.partner() == 0 : aLinks.partners().empty();
    } else if (!aNode.storable) {
        found = false;
    } else {
        found = aLinks.isOneEnd() ? aLinks.partner() == aNode.partner
                                  : std::find(aLinks.partners().begin(), aLinks.partners().end(),
                                              aNode.partner) != aLinks.partners().end();
    }
    return found == aNode.equal;
}

// Binds a separate matcher for each concrete class, since each class has its own table and layout.
// It collects the ids of the matching records from every one of them.
bool selectedIDs(FilesDriver& aDriver, Class* aClass, const FQuery* aQuery,
                 std::vector<uint32_t>& anIDs, std::string& anError) {
    anIDs.clear();
    const PtrList<Class> concrete = aClass->getConcreteClasses();
    PtrListIterator<Class> classes(concrete);
    while (classes.next()) {
        FMatcher matcher;
        if (!matcher.bind(aDriver, classes.value(), aQuery, anError)) return false;
        const FTable* table = aDriver.getTable(classes.value());
        if (table == nullptr) {
            anError = text(aDriver.getErrorMessage());
            return false;
        }
        table->forEach([&](const FObject& aRecord) {
            if (matcher.matches(aRecord)) anIDs.push_back(aRecord.getID());
        });
    }
    // Sorting and removing duplicates lets holdsLinks use binary_search and makes an id counted
    // once.
    std::sort(anIDs.begin(), anIDs.end());
    anIDs.erase(std::unique(anIDs.begin(), anIDs.end()), anIDs.end());
    return true;
}

}  // namespace Kov
