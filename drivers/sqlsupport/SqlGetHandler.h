// SqlGetHandler.h: reads the columns of a result row into an object, in
// the order in which the object reports its fields.
//
// The caller fetches the row and reads its first column, the object id,
// itself; then it runs this handler over the object's handle().  Each
// reported field reads the next column (a many-link member none, since it
// has no column; KovObjectID none, since the caller has read it: the skip
// goes by that exact name).  A NULL text column gives "", a NULL binary
// column an empty Blob; a one-link column gives the partner's object id.
//
// While the store flag is off, every column is read into a scratch value
// and dropped: the columns are consumed, the object keeps every value (a
// selection uses this for an object that takes part in the running
// transaction).  The flag is on at construction.
//
// Shared by the ODBC drivers; each names it with its own prefix
// (MsqlGetHandler, MsxsGetHandler, declared below).
//
// Thread-safety: one handler per statement, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_GET_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_GET_HANDLER_H

#include <drivers/sqlsupport/SQLStatement.h>

#include <db/TypedHandler.h>

namespace Kov {

class Instance;

class SqlGetHandler : public TypedHandler<SqlGetHandler> {
public:
    // Shares aStatement, the statement whose rows are read; store on.
    explicit SqlGetHandler(SQLStatement& aStatement);
    ~SqlGetHandler() override;

    // Reads from aStatement from now on.
    void setStatement(SQLStatement& aStatement);
    void setStore(bool aStore) { myStore = aStore; }
    bool isStore() const { return myStore; }
    // Reads the current row into anInstance, its values kept unless aStore;
    // store is on again afterwards, also when the read throws.
    void readInto(Instance* anInstance, bool aStore);

private:
    friend class TypedHandler<SqlGetHandler>;

    // A NULL text column reads as "" and a NULL binary column as an empty
    // Blob: the statement's reads see to both.
    template <class T>
    void onAttribute(const String&, T& aValue) {
        read(aValue);
    }
    void onAttribute(const String& aName, unsigned long& aValue);
    void onAttribute(const String& aName, long& aValue);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance* aMember, Association::ConsistencyRule);

    // Reads the next column as a T: into aField when storing, otherwise
    // into a scratch value that is dropped.
    template <class T>
    void read(T& aField) {
        if (myStore) {
            myStatement.get(aField);
        } else {
            T scratch{};
            myStatement.get(scratch);
        }
    }

    SQLStatement myStatement;
    bool myStore;
};

// The names the SQL Server and Access drivers give it.
using MsqlGetHandler = SqlGetHandler;
using MsxsGetHandler = SqlGetHandler;

}  // namespace Kov

#endif
