// SQLValue.cpp: where the bytes of a held String or Blob start.
#include <drivers/sqlsupport/SQLValue.h>

namespace {

// Sent for an empty Blob, which has no buffer of its own: a driver may
// read from the pointer even when the length is zero.
unsigned char noBytes = 0;

}  // namespace

SQLValueBase::~SQLValueBase() = default;

namespace odbclib {

SQLPOINTER bytesOf(Kov::String& aCell) {
    return const_cast<char*>(static_cast<const char*>(aCell));
}

SQLPOINTER bytesOf(Kov::Blob& aCell) {
    const void* data = aCell.getData();
    return data ? const_cast<void*>(data) : &noBytes;
}

}  // namespace odbclib
