// SqlAttributeTypes.h: what an attribute of each C++ type holds, for the
// type check of an upgrade, and its type as messages name it.
//
// The stores keep integers in 32 bits: the four integer types hold a
// signed or an unsigned 32-bit range whatever their C++ width.
//
// Thread-safety: pure functions.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_ATTRIBUTE_TYPES_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_ATTRIBUTE_TYPES_H

#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Blob.h>
#include <db/String.h>
#include <db/Timestamp.h>

#include <type_traits>

namespace Kov {

// A column of an attribute of type T (not String).
template <class T>
SqlNewColumn sqlAttributeColumn(const String& aName, const String& anEmptyValue) {
    SqlNewColumn column{aName, anEmptyValue, SqlValueType(), String()};
    if constexpr (std::is_same_v<T, bool>) {
        column.type.kind = SqlValueKind::Flag;
        column.type.highest = 1;
        column.typeName = "bool";
    } else if constexpr (std::is_same_v<T, float>) {
        column.type.kind = SqlValueKind::Single;
        column.typeName = "float";
    } else if constexpr (std::is_same_v<T, double>) {
        column.type.kind = SqlValueKind::Real;
        column.typeName = "double";
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        column.type.kind = SqlValueKind::Time;
        column.typeName = "Timestamp";
    } else if constexpr (std::is_same_v<T, Blob>) {
        column.type.kind = SqlValueKind::Binary;
        column.typeName = "Blob";
    } else {
        static_assert(std::is_integral_v<T>, "an attribute type of the model");
        column.type = sqlWholeType(std::is_signed_v<T>);
        column.typeName = std::is_same_v<T, unsigned long> ? "unsigned long"
                          : std::is_same_v<T, long>        ? "long"
                          : std::is_same_v<T, unsigned int> ? "unsigned int"
                                                            : "int";
    }
    return column;
}

// A column of a String attribute of at most aMaxLength characters (0: any).
inline SqlNewColumn sqlTextColumn(const String& aName, const String& anEmptyValue,
                                  int aMaxLength) {
    return SqlNewColumn{aName, anEmptyValue, sqlTextType(aMaxLength),
                        aMaxLength > 0 ? "String(" + String(aMaxLength) + ")" : String("String")};
}

// A column the driver fills itself (KovObjectID, KovVersion, a link):
// object ids and versions, never checked.
inline SqlNewColumn sqlIdColumn(const String& aName, const String& anEmptyValue) {
    return SqlNewColumn{aName, anEmptyValue, sqlWholeType(false), String()};
}

}  // namespace Kov

#endif
