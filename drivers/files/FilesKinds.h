// FilesKinds.h: which field kind the store keeps each attribute type as,
// and in which value type: every integer in 32 bits (a wider value is
// refused when stored, see FilesSetHandler), the other numbers and flags as
// themselves.  The handlers that walk an object look both up by the type
// handle() reports instead of spelling them out once per type.
//
// kindOf takes its argument by reference: only its type counts, and a new
// object's value may not have been set yet.
//
// Thread-safety: constant lookups.
#ifndef KOV_DRIVERS_FILES_FILES_KINDS_H
#define KOV_DRIVERS_FILES_FILES_KINDS_H

#include <drivers/files/FilesRecord.h>

#include <cstdint>

namespace Kov {

class Blob;
class String;
class Timestamp;

inline FKind kindOf(const unsigned long&) { return FKind::ULong; }
inline FKind kindOf(const long&) { return FKind::Long; }
inline FKind kindOf(const String&) { return FKind::String; }
inline FKind kindOf(const int&) { return FKind::Int; }
inline FKind kindOf(const unsigned int&) { return FKind::UInt; }
inline FKind kindOf(const bool&) { return FKind::Bool; }
inline FKind kindOf(const float&) { return FKind::Float; }
inline FKind kindOf(const double&) { return FKind::Double; }
inline FKind kindOf(const Timestamp&) { return FKind::Timestamp; }
inline FKind kindOf(const Blob&) { return FKind::Blob; }

// The value type a number or flag attribute of type T is kept as.
template <class T>
struct FStoredAs {
    using type = T;
};
template <>
struct FStoredAs<unsigned long> {
    using type = uint32_t;
};
template <>
struct FStoredAs<unsigned int> {
    using type = uint32_t;
};
template <>
struct FStoredAs<long> {
    using type = int32_t;
};
template <>
struct FStoredAs<int> {
    using type = int32_t;
};

}  // namespace Kov

#endif
