// SqlSetHandler.h: queues an object's values as the parameters of a
// statement, in the order of SqlParameterHandler's markers.
//
// Run over an object's handle() after the statement's text was executed
// or prepared; each reported field queues one value with
// SQLStatement::set (a many-link member none; a one-link member its
// partner's object id, 0 without one, unless the statement writes no links:
// an update of the object's values, whose links change only through link
// operations, SqlLinkEnds.h).  The caller then sends the values.
// unsigned long and long values travel as 32-bit numbers: a value beyond
// 32 bits is refused with the error "VALRANGE" (raised through
// Exception::handle, and thrown when the handler returns; nothing queued)
// instead of being cut, so no other value than the object's own is ever
// stored.  So is an unsigned value (unsigned long, unsigned int, a
// one-link's partner id, the object id and version) above what the
// dialect's unsigned columns hold (SQLDialect::largestUnsigned: Access
// keeps them in signed INTEGER columns, so 2147483648 and up are refused
// there).
//
// Shared by the ODBC drivers; each names it with its own prefix
// (MsqlSetHandler, MsxsSetHandler, declared below).
//
// Thread-safety: one handler per statement, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_SET_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_SET_HANDLER_H

#include <drivers/sqlsupport/SQLStatement.h>

#include <db/TypedHandler.h>

namespace Kov {

class SqlSetHandler : public TypedHandler<SqlSetHandler> {
public:
    // Whether the one-link members' partner ids are queued.
    enum Links { WithLinks, WithoutLinks };

    // Shares aStatement: the values go into its parameter queue.
    explicit SqlSetHandler(SQLStatement& aStatement, Links aLinks = WithLinks);
    ~SqlSetHandler() override;

private:
    friend class TypedHandler<SqlSetHandler>;

    template <class T>
    void onAttribute(const String&, T& aValue) {
        myStatement.set(aValue);
    }
    void onAttribute(const String& aName, unsigned long& aValue) { setUnsigned(aName, aValue); }
    void onAttribute(const String& aName, unsigned int& aValue) { setUnsigned(aName, aValue); }
    void onAttribute(const String& aName, long& aValue);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule);

    // Queues an unsigned value that fits 32 bits; refuses any other.
    void setUnsigned(const String& aName, unsigned long aValue);

    SQLStatement myStatement;
    Links myLinks;
};

// The names the SQL Server and Access drivers give it.
using MsqlSetHandler = SqlSetHandler;
using MsxsSetHandler = SqlSetHandler;

}  // namespace Kov

#endif
