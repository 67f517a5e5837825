// SqlSetHandler.cpp: one queued value per reported field.
#include <drivers/sqlsupport/SqlSetHandler.h>

#include <drivers/sqlsupport/OdbcReport.h>
#include <drivers/sqlsupport/SQLDialect.h>

#include <db/AssociationMembers.h>
#include <db/StoreNames.h>

#include <algorithm>
#include <climits>

namespace Kov {

namespace {

// Raises VALRANGE through odbclib::raiseError, naming the field, the value and the range it
// missed. Being noreturn, it lets no caller reach its set.
[[noreturn]] void refuse(const String& aName, const String& aValue, const String& aRange) {
    odbclib::raiseError("VALRANGE", "SqlSetHandler::set",
                        "The value " + aValue + " of " + aName +
                            " does not fit the 32-bit number this store keeps (" + aRange +
                            "); nothing was written");
}

}  // namespace

SqlSetHandler::SqlSetHandler(SQLStatement& aStatement, Links aLinks)
    : myStatement(aStatement), myLinks(aLinks) {}

SqlSetHandler::~SqlSetHandler() = default;

// The bound is the smaller of UINT_MAX and the dialect's largestUnsigned. With a dialect limit of
// 2147483647, the value 2147483648 is refused although it fits 32 bits.
void SqlSetHandler::setUnsigned(const String& aName, unsigned long aValue) {
    const unsigned long largest =
        std::min<unsigned long>(UINT_MAX, myStatement.dialect().largestUnsigned());
    if (aValue > largest) refuse(aName, String(aValue), "0 to " + String(largest));
    myStatement.set(static_cast<unsigned int>(aValue));
}

// The range check comes before the narrowing cast. Where long has 64 bits, 4294967296 is refused
// instead of being stored as 0.
void SqlSetHandler::onAttribute(const String& aName, long& aValue) {
    if (aValue < INT_MIN || aValue > INT_MAX) {
        refuse(aName, String(aValue), String(INT_MIN) + " to " + String(INT_MAX));
    }
    myStatement.set(static_cast<int>(aValue));
}

void SqlSetHandler::onOneAssociated(const String& anAssociation, const String& aRole,
                                    OneAssociatedInstance* aMember,
                                    Association::ConsistencyRule) {
    // Without links the member queues no value at all. The column name built below serves only to
    // name the field if setUnsigned refuses the id.
    if (myLinks == WithoutLinks) return;
    setUnsigned(StoreNames::oneLinkColumn(aRole, anAssociation), aMember->getObjectID());
}

}  // namespace Kov
