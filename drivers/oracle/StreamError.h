// StreamError.h: the one error type of the Oracle statement streams.
//
// Every failure of the stream layer, of a backend (the database's own
// errors with the server's code and text) and of loading the client
// library arrives as a thrown StreamError carrying a code and a message.
// The Oracle driver never lets one escape a DBDriver operation: it keeps
// them as "Ora[<code>]: <message>".
//
// Codes below 32000 are the database's own error numbers.  The layer's own
// codes are listed here; 32005 is the one the driver's callers may meet
// for a text value longer than its declaration allows.  A statement the
// database ran with success but whose package, procedure or other stored
// code it created with compilation errors fails with the database's
// kCompiledWithErrors: that code is there, but cannot be called.  A
// statement naming a table or view that is not there fails with
// kNoSuchTable.
//
// Thread-safety: a value type.
#ifndef KOV_DRIVERS_ORACLE_STREAM_ERROR_H
#define KOV_DRIVERS_ORACLE_STREAM_ERROR_H

#include <exception>
#include <string>

namespace Kov {

// ORA-24344, success with compilation error.
const int kCompiledWithErrors = 24344;
// ORA-00942, table or view does not exist.
const int kNoSuchTable = 942;

enum StreamErrorCode {
    // A text written into a char[N] variable holds N or more characters.
    kStreamTextTooLarge = 32005,
    // The text's bind declarations cannot be read.
    kStreamBadDeclaration = 32101,
    // A value was written or read as a type its variable or column does
    // not convert to.
    kStreamIncompatibleType = 32102,
    // A read past the last column, row or output value.
    kStreamNoMoreValues = 32103,
    // An operation on a stream, connection or LOB that is not open.
    kStreamNotOpen = 32104,
    // A write beyond the variables of a row, or a flush of half a row.
    kStreamRowMismatch = 32105,
    // A number that does not fit the type it is read or written as.
    kStreamValueOutOfRange = 32106,
    // LOB pieces that do not add up to the announced length.
    kStreamLobLength = 32107,
    // The database client library cannot be loaded or lacks a function.
    kStreamNoClient = 32108,
    // A part of the connect values is too long, or the connect text has
    // no "/".
    kStreamConnectValues = 32109,
};

class StreamError : public std::exception {
public:
    StreamError(int aCode, std::string aMessage)
        : myCode(aCode), myMessage(std::move(aMessage)) {}

    int getCode() const { return myCode; }
    const std::string& getMessage() const { return myMessage; }
    const char* what() const noexcept override { return myMessage.c_str(); }

private:
    int myCode;
    std::string myMessage;
};

// The driver's text of an error: "Ora[<code>]: <message>".
inline std::string oraErrorText(const StreamError& anError) {
    return "Ora[" + std::to_string(anError.getCode()) + "]: " + anError.getMessage();
}

}  // namespace Kov

#endif
