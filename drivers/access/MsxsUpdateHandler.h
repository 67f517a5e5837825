// MsxsUpdateHandler.h: the assignments of an UPDATE of every column of a
// class table, each with the typed parameter marker of its value.
//
// In report order: "<column> = ?unsigned?" for unsigned long, unsigned int
// and one-link members (column role + "_" + association), "<column> =
// ?int?" for long and int, "<column>= ?char[N]?" for a String of maximum
// length N, " = ?bool?", " = ?float?", " = ?double?", " = ?timestamp?",
// " = ?void?" for the others; a many-link member assigns nothing.  The
// list includes KovObjectID and KovVersion, so an update writes the object
// id (unchanged) and the new version.  The values follow in the same order
// (the shared set handler).
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_UPDATE_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_UPDATE_HANDLER_H

#include <db/Handler.h>
#include <db/String.h>

namespace Kov {

class MsxsUpdateHandler : public Handler {
public:
    MsxsUpdateHandler();
    ~MsxsUpdateHandler() override;

    // The assignments, separated by ", " (the last separator removed).
    String getAssignments() const;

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

private:
    void assign(const String& aName, const String& anAssignment);

    String myAssignments;
};

}  // namespace Kov

#endif
