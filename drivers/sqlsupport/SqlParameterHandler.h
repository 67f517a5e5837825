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
// (MsqlParameterHandler, MsxsParameterHandler, declared below).
//
// Thread-safety: one handler per statement, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_PARAMETER_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_PARAMETER_HANDLER_H

#include <db/String.h>
#include <db/TypedHandler.h>

namespace Kov {

class SqlParameterHandler : public TypedHandler<SqlParameterHandler> {
public:
    SqlParameterHandler() = default;
    ~SqlParameterHandler() override;

    // The markers, separated by ", " (the last separator removed).
    String getParameters() const;

    // The marker of each attribute type but String, whose marker carries
    // the maximum length. Taken by reference: only the type counts,
    // and a new object's value may not be set yet.
    static const char* marker(const unsigned long&) { return "?unsigned?"; }
    static const char* marker(const unsigned int&) { return "?unsigned?"; }
    static const char* marker(const long&) { return "?int?"; }
    static const char* marker(const int&) { return "?int?"; }
    static const char* marker(const bool&) { return "?bool?"; }
    static const char* marker(const float&) { return "?float?"; }
    static const char* marker(const double&) { return "?double?"; }
    static const char* marker(const Timestamp&) { return "?timestamp?"; }
    static const char* marker(const Blob&) { return "?void?"; }

private:
    friend class TypedHandler<SqlParameterHandler>;

    template <class T>
    void onAttribute(const String&, T& aValue) {
        add(marker(aValue));
    }
    void onString(const String&, String&, int aMaxLength);
    void onOneAssociated(const String&, const String&, OneAssociatedInstance*,
                         Association::ConsistencyRule) {
        add("?unsigned?");
    }


    void add(const char* aMarker);

    String myParameters;
};

// The names the SQL Server and Access drivers give it.
using MsqlParameterHandler = SqlParameterHandler;
using MsxsParameterHandler = SqlParameterHandler;

}  // namespace Kov

#endif
