// OraCmdHandler.h: the anonymous PL/SQL block that calls one subprogram of
// a class's package with every reported member passed by name:
//
//   BEGIN :r<int,out> := Item_pkg.change(KovObjectID_p => :KovObjectID_v<unsigned,in>,
//       KovVersion_p => :KovVersion_v<unsigned,in>, title_p => :title_v<char[41],in>); END;
//
// "add" calls a procedure (no :r); the others are functions whose NUMBER
// result arrives in :r.  For "refresh" every member but KovObjectID is an
// output.  A text of at most N characters travels as char[N+1]; a longer
// or unlimited one as clob, a Blob as blob, a Timestamp as char[21]
// ('DD-MM-YYYY HH24:MI:SS'), a bool as short, a one-link as the partner's
// id.  A many-link adds nothing.
//
// Names that are no SQL identifiers are not built into the text:
// getRefusal() tells the first one.
//
// Thread-safety: lives inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_CMD_HANDLER_H
#define KOV_DRIVERS_ORACLE_ORA_CMD_HANDLER_H

#include <db/Handler.h>
#include <db/String.h>

#include <string>

namespace Kov {

class Class;

class OraCmdHandler : public Handler {
public:
    OraCmdHandler(Class* aClass, const String& anOperation);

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

    // The finished text: the first call closes the parameter list.
    String getStatement();
    const std::string& getRefusal() const { return myRefusal; }

private:
    void append(const String& aBase, const char* aType, bool anOutput);

    bool myFinished;
    String myStatement;
    String myOperation;
    bool myRefresh;
    std::string myRefusal;
};

}  // namespace Kov

#endif
