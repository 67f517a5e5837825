// OraLobParam.h: a CLOB or BLOB attribute waiting for its content to move
// through a LobStream, after the call that bound the LOB has run or the
// row that holds it has been read.
//
// write(): announces the value's length and writes it in pieces of 5000
// bytes straight from the attribute's own bytes (an empty value writes no
// piece), then closes the LOB.
// read(assign): reads the pieces through one 5000-byte buffer until the
// end of the LOB (a NULL LOB ends at once) and, when assigning, makes them
// the attribute's value; otherwise the content is read and dropped.
// Failures throw StreamError.  A parameter owns its LobStream.
//
// Thread-safety: lives inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_LOB_PARAM_H
#define KOV_DRIVERS_ORACLE_ORA_LOB_PARAM_H

#include <drivers/oracle/LobStream.h>

#include <db/Blob.h>
#include <db/String.h>

#include <memory>

namespace Kov {

class OraLobParam {
public:
    // The size of every piece but the last.
    static const std::size_t kPieceSize = 5000;

    virtual void write() = 0;
    virtual void read(bool anAssign) = 0;
    virtual ~OraLobParam() = default;
};

// The parameter of an attribute of type V: String for a CLOB, Blob for a
// BLOB (OraLobParam.cpp defines the two).
template <class V>
class OraLobValueParam : public OraLobParam {
public:
    OraLobValueParam(std::unique_ptr<LobStream> aLobStream, V* aValue)
        : myLobStream(std::move(aLobStream)), myValue(aValue) {}
    void write() override;
    void read(bool anAssign) override;

private:
    std::unique_ptr<LobStream> myLobStream;
    V* myValue;
};

using OraClobParam = OraLobValueParam<String>;
using OraBlobParam = OraLobValueParam<Blob>;

template <>
void OraClobParam::write();
template <>
void OraClobParam::read(bool anAssign);
template <>
void OraBlobParam::write();
template <>
void OraBlobParam::read(bool anAssign);

}  // namespace Kov

#endif
