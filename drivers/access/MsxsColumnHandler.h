// MsxsColumnHandler.h: the column list of a class table, in the order in
// which an instance reports its fields.
//
// Every attribute adds its name, a one-link member role + "_" +
// association, a many-link member nothing; getColumns gives the names
// separated by ", ".  The order is that of the table's columns and of the
// parameter markers and values of the shared handlers, so an INSERT, a
// SELECT and their values always agree.
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H
#define KOV_DRIVERS_ACCESS_MSXS_COLUMN_HANDLER_H

#include <db/Handler.h>
#include <db/String.h>

namespace Kov {

class MsxsColumnHandler : public Handler {
public:
    // aPrefix goes before every name ("t." for a selection's select list).
    explicit MsxsColumnHandler(const char* aPrefix = "");
    ~MsxsColumnHandler() override;

    // The names, separated by ", " (the last separator removed).
    String getColumns() const;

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
    void add(const String& aName);

    String myPrefix;
    String myColumns;
};

}  // namespace Kov

#endif
