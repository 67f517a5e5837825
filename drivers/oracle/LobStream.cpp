// LobStream.cpp: piece bookkeeping over a backend's LOB.
#include <drivers/oracle/LobStream.h>
#include <drivers/oracle/StatementStream.h>
#include <drivers/oracle/StreamError.h>

namespace Kov {

// Starts closed and at its end, so eof() is true and every other call raises kStreamNotOpen until
// a statement stream binds the stream.
LobStream::LobStream()
    : myWaitingIn(nullptr), myOpen(false), myEnd(true), myLengthSet(false),
      myWriteStarted(false), myTotal(0), myWritten(0) {}

LobStream::~LobStream() {
    // The statement stream still holding a pointer to this stream is told to drop it, so it is not
    // left pointing at a destroyed object.
    if (myWaitingIn != nullptr) myWaitingIn->forgetLob(this);
    myOpen = false;
}

void LobStream::waitFor(StatementStream* aStream) {
    // Open but with no LOB yet: eof() is false, while setLength and write still raise
    // kStreamNotOpen until attach supplies the LOB.
    myWaitingIn = aStream;
    myOpen = true;
    myEnd = false;
}

void LobStream::attach(std::shared_ptr<StreamLob> aLob) {
    myWaitingIn = nullptr;
    myLob = std::move(aLob);
    myOpen = true;
    // A missing or NULL LOB is at its end at once, so read() returns 0 without asking the backend.
    myEnd = !myLob || myLob->isNull();
    // The write bookkeeping is reset, so a stream given a new LOB needs a fresh setLength.
    myLengthSet = myWriteStarted = false;
    myTotal = myWritten = 0;
}

void LobStream::setLength(std::size_t aTotal) {
    if (!myOpen || !myLob) throw StreamError(kStreamNotOpen, "The LOB stream is not open");
    myLengthSet = true;
    myTotal = aTotal;
    myWritten = 0;
    myWriteStarted = false;
}

void LobStream::write(const char* aBytes, std::size_t aSize) {
    if (!myOpen || !myLob) throw StreamError(kStreamNotOpen, "The LOB stream is not open");
    if (!myLengthSet) {
        throw StreamError(kStreamLobLength, "A LOB piece was written before the length");
    }
    // Empty pieces return before the length check and before beginWrite, so a total of 0 never
    // reaches the LOB.
    if (aSize == 0) return;
    // With a total of 10, pieces of 4 and 4 leave 8 written; a piece of 3 would make 11 and raises
    // before anything is written.
    if (myWritten + aSize > myTotal) {
        throw StreamError(kStreamLobLength, "The LOB pieces exceed the announced length");
    }
    if (!myWriteStarted) {
        myLob->beginWrite(myTotal);
        myWriteStarted = true;
    }
    myWritten += aSize;
    // The last flag is true exactly when the count reaches the total: with a total of 10, pieces
    // of 4 and then 6 pass false and then true.
    myLob->writePiece(aBytes, aSize, myWritten == myTotal);
}

std::size_t LobStream::read(char* aBuffer, std::size_t aCapacity) {
    if (!myOpen) throw StreamError(kStreamNotOpen, "The LOB stream is not open");
    if (myEnd) return 0;
    std::size_t n = myLob->readPiece(aBuffer, aCapacity);
    // A zero-byte piece marks the end, so later reads return 0 without calling the backend again.
    if (n == 0) myEnd = true;
    return n;
}

bool LobStream::eof() const { return !myOpen || myEnd; }

void LobStream::close() {
    if (!myOpen) return;
    myOpen = false;
    // The shortfall is measured first, and the stream is closed and its LOB released before
    // raising, so a second close() returns quietly.
    const bool shortWrite = myLengthSet && myWritten < myTotal;
    myLob.reset();
    if (shortWrite) {
        throw StreamError(kStreamLobLength, "The LOB was closed short of its announced length");
    }
}

}  // namespace Kov
