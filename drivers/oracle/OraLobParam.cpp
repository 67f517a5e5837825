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

template <>
void OraClobParam::write() {
    writePieces(*myLobStream, *myValue, static_cast<std::size_t>(myValue->size()));
}

// The text is gathered first and made a String once, so a large CLOB is
// not copied once per piece.
template <>
void OraClobParam::read(bool anAssign) {
    std::string text;
    readPieces(*myLobStream, [&](const char* aPiece, std::size_t aSize) {
        if (anAssign) text.append(aPiece, aSize);
    });
    if (anAssign) *myValue = text.c_str();
}

template <>
void OraBlobParam::write() {
    writePieces(*myLobStream, static_cast<const char*>(myValue->getData()),
                static_cast<std::size_t>(myValue->size()));
}

template <>
void OraBlobParam::read(bool anAssign) {
    if (anAssign) myValue->setData(nullptr, 0);
    readPieces(*myLobStream, [&](const char* aPiece, std::size_t aSize) {
        if (anAssign && aSize > 0) myValue->addData(aPiece, static_cast<int>(aSize));
    });
}

}  // namespace Kov
