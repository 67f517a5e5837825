// MsqlSelectClauseHandler.h: the select list of a class's rows.
//
// Run over a fresh object of the class, it lists "t." + column for every
// reported field in report order (KovObjectID and KovVersion first; a
// one-link member its column role + "_" + association; a many-link member
// nothing), separated by ", ".  The list ends in a blank.  Names must be
// plain SQL identifiers ("BADNAME" otherwise).
//
// Thread-safety: one handler per cursor, on the model's thread.
#ifndef KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H
#define KOV_DRIVERS_SQLSERVER_MSQL_SELECT_CLAUSE_HANDLER_H

#include <db/Handler.h>
#include <db/String.h>

namespace Kov {

class MsqlSelectClauseHandler : public Handler {
public:
    MsqlSelectClauseHandler() = default;
    ~MsqlSelectClauseHandler() override;

    // The list with its last "," removed.
    String getSelectList() const;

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
    void addColumn(const String& aName);

    String mySelectList;
};

}  // namespace Kov

#endif
