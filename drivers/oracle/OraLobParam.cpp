// OraLobParam.cpp: the pieces of one large object.
#include <drivers/oracle/OraLobParam.h>

#include <string>
#include <vector>

namespace Kov {

namespace {

void writePieces(LobStream& aLob, const char* aBytes, std::size_t aTotal) {
    aLob.setLength(aTotal);
    std::size_t offset = 0;
    while (aTotal - offset > OraLobParam::kPieceSize) {
        aLob.write(aBytes + offset, OraLobParam::kPieceSize);
        offset += OraLobParam::kPieceSize;
    }
    aLob.write(aBytes + offset, aTotal - offset);
    aLob.close();
}

// Every piece of the LOB, handed to aTake in order.
template <class Take>
void readPieces(LobStream& aLob, Take aTake) {
    std::vector<char> buffer(OraLobParam::kPieceSize + 1);
    while (!aLob.eof()) {
        std::size_t n = aLob.read(buffer.data(), OraLobParam::kPieceSize);
        buffer[n] = '\0';
        aTake(buffer.data(), n);
    }
    aLob.close();
}

}  // namespace

OraClobParam::OraClobParam(std::unique_ptr<LobStream> aLobStream, String* aString)
    : myLobStream(std::move(aLobStream)), myString(aString) {}

void OraClobParam::write() {
    writePieces(*myLobStream, *myString, static_cast<std::size_t>(myString->size()));
}

// The text is gathered first and made a String once, so a large CLOB is
// not copied once per piece.
void OraClobParam::read(bool anAssign) {
    std::string text;
    readPieces(*myLobStream, [&](const char* aPiece, std::size_t aSize) {
        if (anAssign) text.append(aPiece, aSize);
    });
    if (anAssign) *myString = text.c_str();
}

OraBlobParam::OraBlobParam(std::unique_ptr<LobStream> aLobStream, Blob* aBlob)
    : myLobStream(std::move(aLobStream)), myBlob(aBlob) {}

void OraBlobParam::write() {
    writePieces(*myLobStream, static_cast<const char*>(myBlob->getData()),
                static_cast<std::size_t>(myBlob->size()));
}

void OraBlobParam::read(bool anAssign) {
    if (anAssign) myBlob->setData(nullptr, 0);
    readPieces(*myLobStream, [&](const char* aPiece, std::size_t aSize) {
        if (anAssign && aSize > 0) myBlob->addData(aPiece, static_cast<int>(aSize));
    });
}

}  // namespace Kov
