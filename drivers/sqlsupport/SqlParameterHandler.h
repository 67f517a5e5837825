// SqlParameterHandler.h: the typed parameter markers of a statement that
// takes every field of an object.
//
// Run over an object's handle(), it writes one marker per reported field,
// in report order (KovObjectID and KovVersion first), separated by ", ":
//   unsigned long, unsigned int, a one-link member  "?unsigned?"
//   long, int                                       "?int?"
//   String of maximum length N (0: unbounded)       "?char[N]?"
//   bool "?bool?", float "?float?", double "?double?",
//   Timestamp "?timestamp?", Blob "?void?"
//   a many-link member                              nothing (no column)
// The order is that of the class table's columns and of SqlSetHandler's
// values, so the three always agree.  Which SQL types the markers bind as
// is the ODBC layer's affair (SQLDialect).
//
// Shared by the ODBC drivers; each names it with its own prefix
// (MsqlParameterHandler, MsxsParameterHandler).
//
// Thread-safety: one handler per statement, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_PARAMETER_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_PARAMETER_HANDLER_H

#include <db/Handler.h>
#include <db/String.h>

namespace Kov {

class SqlParameterHandler : public Handler {
public:
    SqlParameterHandler() = default;
    ~SqlParameterHandler() override;

    // The markers, separated by ", " (the last separator removed).
    String getParameters() const;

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
    String myParameters;
};

}  // namespace Kov

#endif
