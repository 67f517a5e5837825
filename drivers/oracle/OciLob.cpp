// OciLob.cpp: a CLOB or BLOB behind an OCI locator, read and written in
// pieces by polling (each call hands over or receives one piece; the
// client answers OCI_NEED_DATA while the LOB goes on).
#include <drivers/oracle/OciHandles.h>
#include <drivers/oracle/StreamError.h>

namespace Kov {

using namespace oci;

namespace {

class OciLob : public StreamLob {
public:
    OciLob(OciSessionRef aSession, std::shared_ptr<void> anOwner, OCILobLocator* aLocator,
           bool aNull)
        : mySession(std::move(aSession)), myOwner(std::move(anOwner)), myLocator(aLocator),
          myNull(aNull || aLocator == nullptr), myReading(false), myReadEnd(false),
          myTotal(0), myWritten(0) {}

    bool isNull() const override { return myNull; }

    std::size_t readPiece(char* aBuffer, std::size_t aCapacity) override {
        if (myNull || myReadEnd || aCapacity == 0) return 0;
        mySession->requireSession();
        const OciFunctions& api = *mySession->api;
        if (!myReading) {
            oraub8 length = 0;
            mySession->check(api.lobGetLength2(mySession->context, mySession->error, myLocator,
                                               &length));
            if (length == 0) {
                myReadEnd = true;
                return 0;
            }
        }
        // Amount 0 with the first piece: read on to the end of the LOB.
        oraub8 bytes = 0;
        oraub8 characters = 0;
        sword result = api.lobRead2(mySession->context, mySession->error, myLocator, &bytes,
                                    &characters, 1, aBuffer, aCapacity,
                                    myReading ? OCI_NEXT_PIECE : OCI_FIRST_PIECE, nullptr,
                                    nullptr, 0, SQLCS_IMPLICIT);
        myReading = true;
        if (result != OCI_NEED_DATA) {
            mySession->check(result);
            myReadEnd = true;
        }
        return static_cast<std::size_t>(bytes);
    }

    void beginWrite(std::size_t aTotal) override {
        if (myNull) throw StreamError(kStreamNotOpen, "A NULL LOB cannot be written");
        myTotal = aTotal;
        myWritten = 0;
    }

    void writePiece(const char* aBytes, std::size_t aSize, bool aLast) override {
        mySession->requireSession();
        const bool first = myWritten == 0;
        ub1 piece = first ? (aLast ? OCI_ONE_PIECE : OCI_FIRST_PIECE)
                          : (aLast ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
        // The first call announces the whole amount; later ones only hand
        // over their piece.
        oraub8 bytes = first ? myTotal : aSize;
        oraub8 characters = 0;
        sword result = mySession->api->lobWrite2(
            mySession->context, mySession->error, myLocator, &bytes, &characters, 1,
            const_cast<char*>(aBytes), aSize, piece, nullptr, nullptr, 0, SQLCS_IMPLICIT);
        myWritten += aSize;
        if (result == OCI_NEED_DATA && !aLast) return;
        mySession->check(result);
    }

private:
    OciSessionRef mySession;
    std::shared_ptr<void> myOwner;  // keeps the locator allocated
    OCILobLocator* myLocator;
    bool myNull;
    bool myReading;
    bool myReadEnd;
    std::size_t myTotal;
    std::size_t myWritten;
};

}  // namespace

std::shared_ptr<StreamLob> makeOciLob(const OciSessionRef& aSession,
                                      std::shared_ptr<void> anOwner, OCILobLocator* aLocator,
                                      bool aNull) {
    return std::make_shared<OciLob>(aSession, std::move(anOwner), aLocator, aNull);
}

}  // namespace Kov
