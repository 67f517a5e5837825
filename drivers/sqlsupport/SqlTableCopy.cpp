// SqlTableCopy.cpp: column types and the copy statement of a layout change.
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <cstdint>
#include <limits>
#include <strings.h>

namespace Kov {

namespace {

bool isNumber(SqlValueKind aKind) {
    return aKind == SqlValueKind::Whole || aKind == SqlValueKind::Flag ||
           aKind == SqlValueKind::Single || aKind == SqlValueKind::Real;
}

}  // namespace

SqlValueType sqlWholeType(bool aSigned) {
    SqlValueType type;
    type.kind = SqlValueKind::Whole;
    type.lowest = aSigned ? std::numeric_limits<int32_t>::min() : 0;
    type.highest = aSigned ? std::numeric_limits<int32_t>::max()
                           : static_cast<long long>(std::numeric_limits<uint32_t>::max());
    return type;
}

SqlValueType sqlTextType(int aMaxLength) {
    SqlValueType type;
    type.kind = SqlValueKind::Text;
    type.maxLength = aMaxLength < 0 ? 0 : aMaxLength;
    return type;
}

bool sqlSameFamily(const SqlValueType& aFrom, const SqlValueType& aTo) {
    if (aFrom.kind == SqlValueKind::Other || aTo.kind == SqlValueKind::Other) return true;
    if (isNumber(aFrom.kind) && isNumber(aTo.kind)) return true;
    return aFrom.kind == aTo.kind;
}

const SqlStoredColumn* sqlStoredColumn(const std::vector<SqlStoredColumn>& someStored,
                                       const String& aName) {
    for (const SqlStoredColumn& stored : someStored) {
        if (strcasecmp(stored.name, aName) == 0) return &stored;
    }
    return nullptr;
}

bool sqlRowsCopyable(const std::vector<SqlNewColumn>& aNewColumns,
                     const std::vector<SqlStoredColumn>& someStored) {
    for (const SqlNewColumn& column : aNewColumns) {
        if (column.emptyValue.size() == 0 && sqlStoredColumn(someStored, column.name) == nullptr) {
            return false;
        }
    }
    return true;
}

String sqlCopyStatement(const String& aSource, const String& aTarget,
                        const std::vector<SqlNewColumn>& aNewColumns,
                        const std::vector<SqlStoredColumn>& someStored) {
    String columns;
    String values;
    for (const SqlNewColumn& column : aNewColumns) {
        const char* separator = columns.size() > 0 ? ", " : "";
        columns += separator + column.name;
        values += separator;
        const SqlStoredColumn* stored = sqlStoredColumn(someStored, column.name);
        const bool carried = stored != nullptr && sqlSameFamily(stored->type, column.type);
        values += carried ? column.name : column.emptyValue;
    }
    return "INSERT INTO " + aTarget + "(" + columns + ") SELECT " + values + " FROM " + aSource;
}

}  // namespace Kov
