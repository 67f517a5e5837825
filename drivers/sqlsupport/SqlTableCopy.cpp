// SqlTableCopy.cpp: the copy statement of a layout change.
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <strings.h>

namespace Kov {

bool sqlHasColumn(const std::vector<String>& anOldColumns, const String& aName) {
    for (const String& old : anOldColumns) {
        if (strcasecmp(old, aName) == 0) return true;
    }
    return false;
}

bool sqlRowsCopyable(const std::vector<SqlNewColumn>& aNewColumns,
                     const std::vector<String>& anOldColumns) {
    for (const SqlNewColumn& column : aNewColumns) {
        if (column.emptyValue.size() == 0 && !sqlHasColumn(anOldColumns, column.name)) {
            return false;
        }
    }
    return true;
}

String sqlCopyStatement(const String& aSource, const String& aTarget,
                        const std::vector<SqlNewColumn>& aNewColumns,
                        const std::vector<String>& anOldColumns) {
    String columns;
    String values;
    for (const SqlNewColumn& column : aNewColumns) {
        const char* separator = columns.size() > 0 ? ", " : "";
        columns += separator + column.name;
        values += separator;
        values += sqlHasColumn(anOldColumns, column.name) ? column.name : column.emptyValue;
    }
    return "INSERT INTO " + aTarget + "(" + columns + ") SELECT " + values + " FROM " + aSource;
}

}  // namespace Kov
