// SQLValue.h: one queued parameter value, held until it is sent.
//
// set() copies the caller's value into a SQLValue, whose cell stays at one
// address until the value has been sent: the driver reads it from there
// during the data-at-execution exchange.  Integers are held as the 32-bit
// types that SQL_C_SLONG and SQL_C_ULONG name, never as a Linux long.
//
// Thread-safety: none; owned by one statement's shared state.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_VALUE_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_VALUE_H

#include <db/Blob.h>
#include <db/String.h>

#include <sql.h>

#include <memory>

class SQLValueBase {
public:
    explicit SQLValueBase(SQLLEN aLength) : myLength(aLength) {}
    SQLValueBase(const SQLValueBase&) = delete;
    SQLValueBase& operator=(const SQLValueBase&) = delete;
    virtual ~SQLValueBase();

    // The bytes to send and their number (SQL_NULL_DATA for NULL).
    virtual SQLPOINTER getData() = 0;
    SQLLEN getLength() const { return myLength; }

private:
    SQLLEN myLength;
};

namespace odbclib {

// Where the bytes of a held value start.
template <class T>
SQLPOINTER bytesOf(T& aCell) {
    return &aCell;
}
SQLPOINTER bytesOf(Kov::String& aCell);
SQLPOINTER bytesOf(Kov::Blob& aCell);

}  // namespace odbclib

template <class T>
class SQLValue : public SQLValueBase {
public:
    SQLValue(const T& aValue, SQLLEN aLength)
        : SQLValueBase(aLength), myCell(std::make_unique<T>(aValue)) {}

    SQLPOINTER getData() override { return odbclib::bytesOf(*myCell); }

private:
    std::unique_ptr<T> myCell;
};

#endif
