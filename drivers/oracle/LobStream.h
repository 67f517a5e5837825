// LobStream.h: the content of one CLOB or BLOB, moved in pieces.
//
// A LobStream is bound to a LOB variable by writing it into a statement
// stream (the statement hands back a locator when it runs: the content is
// then written with setLength and write), or to a LOB variable or column
// by reading it from one (the content is then read with read until eof).
//
// Writing: setLength(total) announces the size, then write() pieces that
// add up to exactly that total; a piece beyond it, and a close() short of
// it, raise StreamError kStreamLobLength.  A total of 0 writes nothing and
// leaves the LOB as the statement made it.
// Reading: read() gives the next piece, 0 bytes at the end, after which
// eof() is true; a NULL LOB is at its end at once.
//
// The destructor closes without raising.  A stream the LOB was written
// into forgets it when the LOB goes first.
//
// Thread-safety: used by the thread of its statement stream.
#ifndef KOV_DRIVERS_ORACLE_LOB_STREAM_H
#define KOV_DRIVERS_ORACLE_LOB_STREAM_H

#include <drivers/oracle/StreamBackend.h>

#include <cstddef>
#include <memory>

namespace Kov {

class StatementStream;

class LobStream {
public:
    LobStream();
    ~LobStream();
    LobStream(const LobStream&) = delete;
    LobStream& operator=(const LobStream&) = delete;

    void setLength(std::size_t aTotal);
    void write(const char* aBytes, std::size_t aSize);
    std::size_t read(char* aBuffer, std::size_t aCapacity);
    bool eof() const;
    void close();
    // Bound to a LOB and not closed.
    bool isOpen() const { return myOpen; }

private:
    friend class StatementStream;
    // Called by the stream that binds the LOB.
    void attach(std::shared_ptr<StreamLob> aLob);
    void waitFor(StatementStream* aStream);

    std::shared_ptr<StreamLob> myLob;
    StatementStream* myWaitingIn;
    bool myOpen;
    bool myEnd;
    bool myLengthSet;
    bool myWriteStarted;
    std::size_t myTotal;
    std::size_t myWritten;
};

}  // namespace Kov

#endif
