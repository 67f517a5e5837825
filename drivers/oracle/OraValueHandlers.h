// OraValueHandlers.h: the handlers that move an instance's values into and
// out of an OraStream, in the order its handle() reports them, which is the
// order of the variables in the call text (OraCmdHandler) or of the
// columns in a selection.
//
// OraSetHandler writes every member as its variable is declared: numbers
// as themselves, a bool as the short 1 or 0, a Timestamp as its
// "%d-%m-%Y %H:%M:%S" text, a one-link as the partner's id.  A CLOB or BLOB
// member binds a LobStream instead; writeLobs() then writes the kept
// contents into the LOBs the call handed back.
//
// OraGetHandler reads every member but KovObjectID (which the caller has
// read or written itself): a NULL text reads as empty, a NULL number as 0;
// a CLOB or BLOB binds a LobStream to the row's LOB and readLobs() reads
// the contents before the stream moves past the row.  With setAssign(false)
// every value is still read, so the stream stays in step, and the instance
// keeps its own.
//
// Failures throw StreamError (Timestamp texts that do not parse raise the
// foundation's E_TSPARSE).  A handler deletes the LOB parameters it still
// holds.
//
// Thread-safety: lives inside one driver operation or cursor.
#ifndef KOV_DRIVERS_ORACLE_ORA_VALUE_HANDLERS_H
#define KOV_DRIVERS_ORACLE_ORA_VALUE_HANDLERS_H

#include <drivers/oracle/OraLobParam.h>
#include <drivers/oracle/OraStream.h>

#include <db/TypedHandler.h>

#include <memory>
#include <vector>

namespace Kov {

// What both handlers share: the stream and the CLOB and BLOB members bound
// to LOBs, waiting for their contents to move once the call has run or the
// row has been read.  Derived binds a LobStream at the stream's next place
// through bindLobStream (writing it into the call, or reading it from the
// row).
template <class Derived>
class OraLobHandler : public TypedHandler<Derived> {
protected:
    explicit OraLobHandler(OraStream* aStream) : myStream(aStream) {}

    void onAttribute(const String&, Blob& aValue) { bindLob<OraBlobParam>(aValue); }

    // Binds a new LobStream and keeps aValue waiting for its content
    // (P is OraClobParam or OraBlobParam).
    template <class P, class V>
    void bindLob(V& aValue) {
        auto lob = std::make_unique<LobStream>();
        static_cast<Derived*>(this)->bindLobStream(*lob);
        myLobParams.push_back(std::make_unique<P>(std::move(lob), &aValue));
    }

    // Hands every kept parameter to aMove; the list is emptied first, so a
    // parameter that fails is not moved again.
    template <class F>
    void moveLobs(F aMove) {
        std::vector<std::unique_ptr<OraLobParam>> params;
        params.swap(myLobParams);
        for (auto& each : params) aMove(*each);
    }

    OraStream* myStream;

private:
    std::vector<std::unique_ptr<OraLobParam>> myLobParams;
};

class OraSetHandler : public OraLobHandler<OraSetHandler> {
public:
    explicit OraSetHandler(OraStream* aStream);

    void writeLobs();

private:
    friend class TypedHandler<OraSetHandler>;
    friend class OraLobHandler<OraSetHandler>;

    using OraLobHandler::onAttribute;
    // The numbers as themselves.
    template <class T>
    void onAttribute(const String&, T& aValue) {
        *myStream << aValue;
    }
    void onAttribute(const String&, bool& aValue);
    void onAttribute(const String&, Timestamp& aValue);
    void onString(const String&, String& aValue, int aMaxLength);
    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule);
    void bindLobStream(LobStream& aLob) { *myStream << aLob; }
};

class OraGetHandler : public OraLobHandler<OraGetHandler> {
public:
    explicit OraGetHandler(OraStream* aStream);

    void setAssign(bool anAssign) { myAssign = anAssign; }
    void readLobs();

private:
    friend class TypedHandler<OraGetHandler>;
    friend class OraLobHandler<OraGetHandler>;

    using OraLobHandler::onAttribute;
    // The numbers as themselves.
    template <class T>
    void onAttribute(const String&, T& aValue) {
        read(aValue);
    }
    void onAttribute(const String& aName, unsigned long& aValue);
    void onAttribute(const String&, bool& aValue);
    void onAttribute(const String&, Timestamp& aValue);
    void onString(const String&, String& aValue, int aMaxLength);
    void onOneAssociated(const String&, const String&, OneAssociatedInstance* aMember,
                         Association::ConsistencyRule);
    void bindLobStream(LobStream& aLob) { *myStream >> aLob; }

    template <class T>
    void read(T& aValue) {
        T value{};
        *myStream >> value;
        if (myAssign) aValue = value;
    }

    bool myAssign;
};

}  // namespace Kov

#endif
