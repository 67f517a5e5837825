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
// (MsqlGetHandler, MsxsGetHandler).
//
// Thread-safety: one handler per statement, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_GET_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_GET_HANDLER_H

#include <drivers/sqlsupport/SQLStatement.h>

#include <db/Handler.h>

namespace Kov {

class SqlGetHandler : public Handler {
public:
    // Shares aStatement, the statement whose rows are read; store on.
    explicit SqlGetHandler(SQLStatement& aStatement);
    ~SqlGetHandler() override;

    // Reads from aStatement from now on.
    void setStatement(SQLStatement& aStatement);
    void setStore(bool aStore) { myStore = aStore; }
    bool isStore() const { return myStore; }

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
    // Reads the next column as a T: into aField when storing, otherwise
    // into a scratch value that is dropped.
    template <class T>
    void read(T& aField);

    SQLStatement myStatement;
    bool myStore;
};

}  // namespace Kov

#endif
