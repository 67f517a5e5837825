// SqlColumnHandler.h: the column list of a class table, in the order in
// which an instance reports its fields.
//
// Every attribute adds its name, a one-link member role + "_" +
// association, a many-link member nothing, each written as the database
// writes it (a reserved word quoted, SqlReservedWords.h) after a prefix
// ("t." for a selection's select list); getColumns gives them separated by
// ", ".  The
// order is that of the table's columns and of the parameter markers and
// values of the shared handlers, so an INSERT, a SELECT and their values
// always agree.  Every name must be a plain SQL identifier; another raises
// the driver's error code.
//
// Thread-safety: one handler per operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_COLUMN_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_COLUMN_HANDLER_H

#include <db/String.h>
#include <db/TypedHandler.h>

namespace Kov {

class SqlReservedWords;

class SqlColumnHandler : public TypedHandler<SqlColumnHandler> {
public:
    // aCode and aContext are those of the error a bad name raises;
    // aReserved the database's reserved words.
    SqlColumnHandler(const char* aPrefix, const SqlReservedWords& aReserved, const char* aCode,
                     const char* aContext);
    ~SqlColumnHandler() override;

    // The names, separated by ", ".
    String getColumns() const;

private:
    friend class TypedHandler<SqlColumnHandler>;

    template <class T>
    void onAttribute(const String& aName, T&) {
        add(aName);
    }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule);

    void add(const String& aName);

    String myPrefix;
    const SqlReservedWords& myReserved;
    const char* myCode;
    const char* myContext;
    String myColumns;
};

}  // namespace Kov

#endif
