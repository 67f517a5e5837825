// SqlTableCopy.cpp: column types and the copy statement of a layout change.
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <drivers/sqlsupport/SqlReservedWords.h>

#include <cstdint>
#include <limits>
#include <strings.h>

namespace Kov {

namespace {

// Whole, flag, single and real values form one family, so sqlSameFamily carries a value between
// any two of them.
bool isNumber(SqlValueKind aKind) {
    return aKind == SqlValueKind::Whole || aKind == SqlValueKind::Flag ||
           aKind == SqlValueKind::Single || aKind == SqlValueKind::Real;
}

}  // namespace

// Sets only the kind and the two bounds; every other field keeps SqlValueType's defaults.
SqlValueType sqlWholeRange(long long aLowest, long long aHighest, SqlValueKind aKind) {
    SqlValueType type;
    type.kind = aKind;
    type.lowest = aLowest;
    type.highest = aHighest;
    return type;
}

SqlValueType sqlWholeType(bool aSigned) {
    if (aSigned) {
        return sqlWholeRange(std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
    }
    return sqlWholeRange(0, std::numeric_limits<uint32_t>::max());
}

// A decimal of aDigits digits holds up to aDigits nines on either side, so 5 digits gives -99999
// to 99999. A count above 18 would overflow long long at 10^19, so that case and a count of 0 or
// less take the full long long range.
SqlValueType sqlDecimalWholeType(int aDigits) {
    if (aDigits <= 0 || aDigits > 18) {
        return sqlWholeRange(std::numeric_limits<long long>::min(),
                             std::numeric_limits<long long>::max());
    }
    long long largest = 1;
    for (int i = 0; i < aDigits; ++i) largest *= 10;
    return sqlWholeRange(-(largest - 1), largest - 1);
}

// A negative length is stored as 0.
SqlValueType sqlTextType(int aMaxLength) {
    SqlValueType type;
    type.kind = SqlValueKind::Text;
    type.maxLength = aMaxLength < 0 ? 0 : aMaxLength;
    return type;
}

// Other on either side counts as the same family, so an unknown type never blocks carrying a
// column. A text and a number differ, so the new column takes its empty value.
bool sqlSameFamily(const SqlValueType& aFrom, const SqlValueType& aTo) {
    if (aFrom.kind == SqlValueKind::Other || aTo.kind == SqlValueKind::Other) return true;
    if (isNumber(aFrom.kind) && isNumber(aTo.kind)) return true;
    return aFrom.kind == aTo.kind;
}

// Compares names without regard to letter case, so a stored ORDER matches a new Order. The first
// match is returned; null means no stored column has that name.
const SqlStoredColumn* sqlStoredColumn(const std::vector<SqlStoredColumn>& someStored,
                                       const String& aName) {
    for (const SqlStoredColumn& stored : someStored) {
        if (strcasecmp(stored.name, aName) == 0) return &stored;
    }
    return nullptr;
}

// Rows can be copied only when each new column has an empty value or a stored column of its name;
// a column with neither could not be filled.
bool sqlRowsCopyable(const std::vector<SqlNewColumn>& aNewColumns,
                     const std::vector<SqlStoredColumn>& someStored) {
    for (const SqlNewColumn& column : aNewColumns) {
        if (column.emptyValue.size() == 0 && sqlStoredColumn(someStored, column.name) == nullptr) {
            return false;
        }
    }
    return true;
}

// A new column Name that was stored as a whole number and is now text gives INSERT INTO T(Id,
// Name) SELECT Id, <Name's empty value> FROM S, while Id, same family, is copied by name.
String sqlCopyStatement(const String& aSource, const String& aTarget,
                        const std::vector<SqlNewColumn>& aNewColumns,
                        const std::vector<SqlStoredColumn>& someStored,
                        const SqlReservedWords& aReserved) {
    String columns;
    String values;
    for (const SqlNewColumn& column : aNewColumns) {
        // The separator is fixed before either list grows, so the first entry gets none and
        // columns and values stay aligned.
        const char* separator = columns.size() > 0 ? ", " : "";
        const String name = aReserved.written(column.name);
        columns += separator + name;
        values += separator;
        const SqlStoredColumn* stored = sqlStoredColumn(someStored, column.name);
        const bool carried = stored != nullptr && sqlSameFamily(stored->type, column.type);
        values += carried ? name : column.emptyValue;
    }
    // The source and target table names pass through the reserved words, as the column names do.
    return "INSERT INTO " + aReserved.written(aTarget) + "(" + columns + ") SELECT " + values +
           " FROM " + aReserved.written(aSource);
}

}  // namespace Kov
