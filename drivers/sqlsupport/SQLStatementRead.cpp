// SQLStatementRead.cpp: fetch, typed column reads, row count and closing.
//
// Each read goes through a variable of the exact C type that ODBC writes
// (32-bit integers, one byte for a bit), and only a non-NULL column changes
// the caller's variable.  Long texts and binary data arrive in pieces; a
// driver that cannot tell the total length (SQL_NO_TOTAL) still sends
// every piece.
#include <drivers/sqlsupport/SQLStatement.h>

#include <drivers/sqlsupport/OdbcApi.h>
#include <drivers/sqlsupport/SQLCheck.h>
#include <drivers/sqlsupport/SQLDialect.h>
#include <drivers/sqlsupport/StmtData.h>

#include <sqlext.h>

#include <string>
#include <vector>

namespace {

// A text piece: 4999 characters and the terminating zero.
constexpr SQLLEN textPieceSize = 5000;
constexpr SQLLEN binaryPieceSize = 10000;
// Any whole number as text, sign and terminator included.
constexpr SQLLEN wholeNumberTextSize = 32;
// A column name and its terminator.
constexpr SQLSMALLINT columnNameSize = 256;

}  // namespace

bool SQLStatement::fetch() {
    SQLCheck check(this);
    check = api().fetch(myData->handle);
    switch (check.getCode()) {
    case SQL_NO_DATA_FOUND:
        return false;
    case SQL_SUCCESS_WITH_INFO:
        check.raiseWarning();
        break;
    default:
        check.raiseFailure();
        break;
    }
    myData->position = 0;
    return true;
}

SQLLEN SQLStatement::readNextColumn(SQLSMALLINT aCType, SQLPOINTER aTarget, SQLLEN aTargetSize) {
    ++myData->position;
    SQLLEN length = 0;
    SQLCheck(this).verify(api().getData(myData->handle,
                                        static_cast<SQLUSMALLINT>(myData->position), aCType,
                                        aTarget, aTargetSize, &length));
    myData->isNull = length == SQL_NULL_DATA;
    return length;
}

template <class Cell, class Value>
SQLStatement& SQLStatement::readFixed(SQLSMALLINT aCType, Value& aValue) {
    Cell cell{};
    readNextColumn(aCType, &cell, sizeof cell);
    if (!myData->isNull) {
        aValue = static_cast<Value>(cell);
    }
    return *this;
}

SQLStatement& SQLStatement::get(int& aValue) {
    if (!dialect().readsWholeNumbersAsText()) {
        return readFixed<SQLINTEGER>(SQL_C_SLONG, aValue);
    }
    char text[wholeNumberTextSize] = {};
    readNextColumn(SQL_C_CHAR, text, sizeof text);
    if (!myData->isNull) {
        aValue = Kov::String(text).parseInt();
    }
    return *this;
}

SQLStatement& SQLStatement::get(Kov::Timestamp& aValue) {
    TIMESTAMP_STRUCT stamp = {};
    readNextColumn(SQL_C_TIMESTAMP, &stamp, sizeof stamp);
    if (!myData->isNull) {
        aValue.setTime(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                       stamp.second);
    }
    return *this;
}

SQLStatement& SQLStatement::get(bool& aValue) {
    return readFixed<SQLCHAR>(SQL_C_BIT, aValue);
}

SQLStatement& SQLStatement::get(float& aValue) {
    return readFixed<float>(SQL_C_FLOAT, aValue);
}

SQLStatement& SQLStatement::get(double& aValue) {
    return readFixed<double>(SQL_C_DOUBLE, aValue);
}

SQLStatement& SQLStatement::get(unsigned int& aValue) {
    return readFixed<SQLUINTEGER>(SQL_C_ULONG, aValue);
}

bool SQLStatement::readInPieces(SQLSMALLINT aCType, SQLLEN aBufferSize, SQLLEN aPieceSize,
                                std::string& aBytes) {
    ++myData->position;
    myData->isNull = false;
    std::vector<char> buffer(static_cast<size_t>(aBufferSize));
    for (;;) {
        SQLLEN length = 0;
        SQLCheck check(this);
        // A piece that did not fit returns SQL_SUCCESS_WITH_INFO: no error.
        check = api().getData(myData->handle, static_cast<SQLUSMALLINT>(myData->position),
                              aCType, buffer.data(), aBufferSize, &length);
        if (check.getCode() == SQL_NO_DATA_FOUND) {
            return true;
        }
        check.raiseFailure();
        if (length == SQL_NULL_DATA) {
            myData->isNull = true;
            return false;
        }
        // The length is what was left before this piece; SQL_NO_TOTAL says
        // the driver does not know it, so the piece was full and more is
        // to come.
        const bool moreToCome = length == SQL_NO_TOTAL || length > aPieceSize;
        aBytes.append(buffer.data(), static_cast<size_t>(moreToCome ? aPieceSize : length));
        if (!moreToCome) {
            return true;
        }
    }
}

SQLStatement& SQLStatement::get(Kov::String& aValue) {
    std::string text;
    // Each text piece ends with a terminating zero.
    readInPieces(SQL_C_CHAR, textPieceSize, textPieceSize - 1, text);
    aValue = text.c_str();
    return *this;
}

SQLStatement& SQLStatement::get(Kov::Blob& aValue) {
    std::string bytes;
    if (readInPieces(SQL_C_BINARY, binaryPieceSize, binaryPieceSize, bytes)) {
        aValue.setData(bytes.data(), static_cast<int>(bytes.size()));
    } else {
        // NULL and zero bytes stay apart: a NULL reads as an empty Blob.
        aValue.setEmpty();
    }
    return *this;
}

long SQLStatement::getRowCount() {
    SQLLEN count = 0;
    SQLCheck(this).verify(api().rowCount(myData->handle, &count));
    return static_cast<long>(count);
}

std::vector<Kov::String> SQLStatement::getColumnNames() {
    SQLSMALLINT count = 0;
    SQLCheck(this).verify(api().numResultCols(myData->handle, &count));
    std::vector<Kov::String> names;
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[columnNameSize] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLCheck(this).verify(api().describeCol(myData->handle, static_cast<SQLUSMALLINT>(column),
                                                name, columnNameSize, &length, &type, &size,
                                                &digits, &nullable));
        names.push_back(Kov::String(reinterpret_cast<const char*>(name)));
    }
    return names;
}

std::vector<SQLStatement::ColumnDescription> SQLStatement::describeColumns() {
    SQLSMALLINT count = 0;
    SQLCheck(this).verify(api().numResultCols(myData->handle, &count));
    std::vector<ColumnDescription> columns;
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        SQLCHAR name[columnNameSize] = {};
        SQLSMALLINT length = 0;
        ColumnDescription description{};
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        const SQLUSMALLINT number = static_cast<SQLUSMALLINT>(column);
        SQLCheck(this).verify(api().describeCol(myData->handle, number, name, columnNameSize,
                                                &length, &description.type, &description.size,
                                                &digits, &nullable));
        description.name = reinterpret_cast<const char*>(name);
        SQLCHAR typeName[columnNameSize] = {};
        SQLLEN unused = 0;
        SQLCheck(this).verify(api().colAttributes(myData->handle, number, SQL_COLUMN_TYPE_NAME,
                                                  typeName, columnNameSize, &length, &unused));
        description.typeName = reinterpret_cast<const char*>(typeName);
        columns.push_back(description);
    }
    return columns;
}

void SQLStatement::close(bool aDrop) {
    if (myData->handle == SQL_NULL_HSTMT) {
        return;
    }
    if (aDrop) {
        SQLCheck(this).verify(api().freeStmt(myData->handle, SQL_DROP));
        myData->handle = SQL_NULL_HSTMT;
    } else {
        SQLCheck(this).verify(api().freeStmt(myData->handle, SQL_CLOSE));
        myData->position = 0;
    }
}
