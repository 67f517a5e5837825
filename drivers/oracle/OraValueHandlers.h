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

#include <db/Handler.h>

#include <memory>
#include <vector>

namespace Kov {

class OraStream;

class OraSetHandler : public Handler {
public:
    explicit OraSetHandler(OraStream* aStream);

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

    void writeLobs();

private:
    OraStream* myStream;
    std::vector<std::unique_ptr<OraLobParam>> myLobParams;
};

class OraGetHandler : public Handler {
public:
    explicit OraGetHandler(OraStream* aStream);

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

    void setAssign(bool anAssign) { myAssign = anAssign; }
    void readLobs();

private:
    template <class T>
    void read(T& aValue);

    OraStream* myStream;
    std::vector<std::unique_ptr<OraLobParam>> myLobParams;
    bool myAssign;
};

}  // namespace Kov

#endif
