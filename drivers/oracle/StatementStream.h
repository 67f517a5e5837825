// StatementStream.h: a statement with typed values flowing in and out.
//
// A stream is opened with a row-buffer size, a text whose bind variables
// are declared inline (BindDeclarations.h) and a logged-on connection.
//
// Writing: values go into the input variables in the order of the text,
// each as its declared type allows (a number into a number variable within
// its range, a text into char[N] when shorter than N, a LobStream into a
// clob or blob variable).  When the last input of a row is written the
// statement runs.  A text without input variables runs when it is opened;
// rewind() runs it again.
//
// Reading: a query's columns are read row by row, left to right; other
// statements give their output variables in text order after each run.
// eof() is true when no value is left to read.  A query moves to its next
// row (and fetches the next group of rows, bufferRows at a time) only when
// the next value or eof() is asked for, so a LOB read from the current row
// stays readable until then.  isNull() tells whether the last value read
// was NULL (read as 0, an empty text or an empty LOB).
//
// Every failure throws StreamError; the stream stays usable for close()
// and the connection for other statements.  A stream with auto-commit on
// commits its connection after each run (it is off unless switched on).
// The destructor closes without raising.
//
// Thread-safety: used by one thread, with its connection.
#ifndef KOV_DRIVERS_ORACLE_STATEMENT_STREAM_H
#define KOV_DRIVERS_ORACLE_STATEMENT_STREAM_H

#include <drivers/oracle/BindDeclarations.h>
#include <drivers/oracle/StreamBackend.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kov {

class LobStream;
class StreamConnection;

class StatementStream {
public:
    StatementStream();
    StatementStream(std::size_t aBufferRows, const std::string& aText,
                    StreamConnection& aConnection);
    virtual ~StatementStream();
    StatementStream(const StatementStream&) = delete;
    StatementStream& operator=(const StatementStream&) = delete;

    void open(std::size_t aBufferRows, const std::string& aText, StreamConnection& aConnection);
    bool isOpen() const { return myStatement != nullptr; }
    // Drops a half-written row and the statement.
    void close();
    // Refuses a half-written row; whole rows have run already.
    void flush();
    // Runs a statement without inputs again, or starts its row anew.
    void rewind();
    void setAutoCommit(bool anAutoCommit) { myAutoCommit = anAutoCommit; }
    const std::string& getText() const { return myText; }

    StatementStream& operator<<(int aValue);
    StatementStream& operator<<(unsigned int aValue);
    StatementStream& operator<<(long aValue);
    StatementStream& operator<<(unsigned long aValue);
    StatementStream& operator<<(short aValue);
    StatementStream& operator<<(float aValue);
    StatementStream& operator<<(double aValue);
    StatementStream& operator<<(const std::string& aValue);
    StatementStream& operator<<(const char* aValue);
    StatementStream& operator<<(LobStream& aLob);

    bool eof();
    bool isNull() const { return myLastNull; }
    StatementStream& operator>>(int& aValue);
    StatementStream& operator>>(unsigned int& aValue);
    StatementStream& operator>>(long& aValue);
    StatementStream& operator>>(unsigned long& aValue);
    StatementStream& operator>>(short& aValue);
    StatementStream& operator>>(float& aValue);
    StatementStream& operator>>(double& aValue);
    StatementStream& operator>>(std::string& aValue);
    StatementStream& operator>>(LobStream& aLob);

private:
    friend class LobStream;
    void forgetLob(LobStream* aLob);

    const BindVariable& nextInput(const char* aWhat);
    void writeInteger(std::int64_t aValue, bool aNegative, std::uint64_t aMagnitude,
                      const char* aWhat);
    void writeReal(double aValue, const char* aWhat);
    void put(StreamValue aValue);
    void run();
    // The next value to read, with the query moved on as far as needed.
    const StreamValue& take(const char* aWhat);
    bool settle();
    template <class T>
    void readInteger(T& aValue, const char* aWhat);
    template <class T>
    void readReal(T& aValue, const char* aWhat);

    StreamConnection* myConnection;
    std::unique_ptr<StreamStatement> myStatement;
    std::string myText;
    std::vector<BindVariable> myVariables;
    std::vector<std::size_t> myInputs;  // indices of the input variables
    std::size_t myBufferRows;
    bool myAutoCommit;
    bool myLastNull;
    bool myRan;

    StreamRow myRow;
    std::vector<std::pair<std::size_t, LobStream*>> myPendingLobs;

    bool myQuery;
    std::vector<StreamRow> myBatch;
    std::size_t myRowIndex;
    std::size_t myColumn;
    bool myEnd;
    StreamRow myOutputs;
    std::size_t myOutputIndex;
};

}  // namespace Kov

#endif
