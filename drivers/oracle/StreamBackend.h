// StreamBackend.h: what the statement streams need of a database client.
//
// The streams (StreamConnection, StatementStream, LobStream) keep the
// order of values, the types and the buffering; a backend only talks to
// the database.  Two backends exist: OciBackend over the Oracle Call
// Interface, and the tests' scripted backend, which records every
// statement with its values and answers from a script.
//
// The protocol, per statement:
//   1. StreamSession::prepare gets the server text and the declared
//      variables (BindDeclarations.h) and the number of rows a query
//      fetches per round trip.
//   2. execute runs it once with one value per input variable, in the
//      order of the text (a LOB input carries a null value: the backend
//      binds a locator for it, which the statement hands back).
//   3. A query then delivers its rows with fetch, at most aMaxRows per
//      call, 0 at the end; a LOB column arrives as a StreamLob that stays
//      readable until the next fetch.  Any other statement delivers one
//      value per output variable with outputs(), and boundLob gives the
//      locator of a LOB variable after the run.
// Every failure throws StreamError with the database's code and text.
//
// Thread-safety: a session and its statements are used by one thread; a
// backend's initialise is called under the streams' own lock.
#ifndef KOV_DRIVERS_ORACLE_STREAM_BACKEND_H
#define KOV_DRIVERS_ORACLE_STREAM_BACKEND_H

#include <drivers/oracle/BindDeclarations.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kov {

// The content of a CLOB or BLOB, moved in pieces.  Reading runs once
// from the start to the end; writing announces the total first.
class StreamLob {
public:
    virtual ~StreamLob() = default;
    // Whether the locator is NULL (no LOB at all, read as empty).
    virtual bool isNull() const = 0;
    // Up to aCapacity bytes of the next piece; 0 at the end.
    virtual std::size_t readPiece(char* aBuffer, std::size_t aCapacity) = 0;
    // Starts a write of exactly aTotal bytes, replacing the content.
    virtual void beginWrite(std::size_t aTotal) = 0;
    // The next piece; aLast marks the piece that completes the total.
    virtual void writePiece(const char* aBytes, std::size_t aSize, bool aLast) = 0;
};

struct StreamValue {
    enum Kind { Null, Integer, Real, Text, Lob };
    Kind kind = Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    std::shared_ptr<StreamLob> lob;

    static StreamValue ofInteger(std::int64_t aValue) {
        StreamValue v;
        v.kind = Integer;
        v.integer = aValue;
        return v;
    }
    static StreamValue ofReal(double aValue) {
        StreamValue v;
        v.kind = Real;
        v.real = aValue;
        return v;
    }
    static StreamValue ofText(std::string aValue) {
        StreamValue v;
        v.kind = Text;
        v.text = std::move(aValue);
        return v;
    }
    static StreamValue ofLob(std::shared_ptr<StreamLob> aLob) {
        StreamValue v;
        v.kind = Lob;
        v.lob = std::move(aLob);
        return v;
    }
};

typedef std::vector<StreamValue> StreamRow;

class StreamStatement {
public:
    virtual ~StreamStatement() = default;
    virtual bool isQuery() const = 0;
    virtual void execute(const StreamRow& anInputs) = 0;
    // Appends up to aMaxRows rows to aRows; the number appended, 0 at the
    // end of the result.
    virtual std::size_t fetch(std::vector<StreamRow>& aRows, std::size_t aMaxRows) = 0;
    // One value per output variable of the last run, in text order.
    virtual StreamRow outputs() = 0;
    // The locator bound to the LOB variable at anIndex (an index into the
    // declared variables) by the last run.
    virtual std::shared_ptr<StreamLob> boundLob(std::size_t anIndex) = 0;
};

class StreamSession {
public:
    virtual ~StreamSession() = default;
    virtual std::unique_ptr<StreamStatement> prepare(const BoundText& aText,
                                                     std::size_t aBufferRows) = 0;
    // Runs a text without variables and without a result.
    virtual void executeDirect(const std::string& aText) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Ends the session; the destructor ends it too, never throwing.
    virtual void logOff() = 0;
};

class StreamBackend {
public:
    virtual ~StreamBackend() = default;
    // Makes the client ready for sessions on any thread.  Called through
    // StreamConnection::initialise, once per backend until it succeeds.
    virtual void initialise() = 0;
    bool isInitialised() const { return myInitialised; }
    // A new session; aDatabase empty means the client's default database.
    virtual std::unique_ptr<StreamSession> logOn(const std::string& aUser,
                                                 const std::string& aPassword,
                                                 const std::string& aDatabase) = 0;

private:
    friend class StreamConnection;
    bool myInitialised = false;
};

}  // namespace Kov

#endif
