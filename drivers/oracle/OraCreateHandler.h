// OraCreateHandler.h: every text that stores one class in Oracle.
//
// Run over a fresh instance of the class (its handle() reports each
// attribute and association member, KovObjectID and KovVersion first), it
// collects the pieces of the table, its one-link indices, the view over
// the class's concrete subtree and the package <class>_pkg with the
// subprograms add, change, remove, refresh, reserve and find; then
// buildStatements() closes the lists and writes the texts.  Columns and
// package parameters follow the report order:
//   number, flag, link, id, version   NUMBER(10) / NUMBER(1) / FLOAT(35|75)
//   text of at most 2000 characters   VARCHAR2(n)
//   longer or unlimited text, Blob    CLOB / BLOB, written through a locator
//                                     the package hands back
//   Timestamp                         DATE, passed as 'DD-MM-YYYY HH24:MI:SS'
// change sets every column but the one-link columns, which only link
// operations set (SqlLinkEnds.h).  A many-link adds no column; when its
// partner holds a one-link of a restricted association, remove counts the
// partner's referring rows and refuses with 3.
//
// Names are composed as StoreNames.h says and written as Oracle writes
// them: a reserved word of its SQL or PL/SQL in double quotes and capitals
// ("ORDER"), any other name as it is (OraReservedWords.h).  Names that are
// no SQL identifiers, and a column named ROWID, which Oracle takes under no
// name, not even quoted, are not built into texts: getRefusal() tells the
// first one.
//
// Thread-safety: lives inside one driver operation.
#ifndef KOV_DRIVERS_ORACLE_ORA_CREATE_HANDLER_H
#define KOV_DRIVERS_ORACLE_ORA_CREATE_HANDLER_H

#include <drivers/sqlsupport/SqlAttributeTypes.h>

#include <db/Lists.h>
#include <db/String.h>
#include <db/TypedHandler.h>

#include <string>
#include <vector>

namespace Kov {

class Class;

class OraCreateHandler : public TypedHandler<OraCreateHandler> {
public:
    explicit OraCreateHandler(Class* aClass);
    ~OraCreateHandler() override;

    void buildStatements();

    const String& getCreateTable() const { return myCreateTable; }
    const String& getDropTable() const { return myDropTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const ValList<String>& getIndexStatements() const { return myIndexStatements; }
    const String& getCreateView() const { return myCreateView; }
    const String& getPackageSpec() const { return myPackageSpec; }
    const String& getPackageBody() const { return myPackageBody; }
    // The columns in table order, with what a row copied from an older
    // layout gets for a column it lacked (0, SYSDATE or NULL) and what
    // each holds.
    const std::vector<SqlNewColumn>& getColumns() const { return myColumnList; }
    // The first name that is no identifier, as a message; empty when none.
    const std::string& getRefusal() const { return myRefusal; }

private:
    friend class TypedHandler<OraCreateHandler>;

    // The numbers, flags and links: a number column of the type's width.
    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        // The object id and the version are the driver's own.
        const bool own = aName == "KovObjectID" || aName == "KovVersion";
        addNumber(own ? sqlIdColumn(aName, "0") : sqlAttributeColumn<T>(aName, "0"),
                  columnType(aValue));
    }
    void onAttribute(const String& aName, Timestamp&);
    void onAttribute(const String& aName, Blob&) {
        addLob(sqlAttributeColumn<Blob>(aName, "NULL"), "BLOB", "empty_blob()");
    }
    void onString(const String& aName, String&, int aMaxLength);
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule);
    void onManyAssociated(const String& anAssociation, const String& aRole,
                          ManyAssociatedInstances*);

    // By reference: only the type counts, the value may not be set yet.
    static const char* columnType(const unsigned long&) { return "NUMBER(10)"; }
    static const char* columnType(const unsigned int&) { return "NUMBER(10)"; }
    static const char* columnType(const long&) { return "NUMBER(10)"; }
    static const char* columnType(const int&) { return "NUMBER(10)"; }
    static const char* columnType(const bool&) { return "NUMBER(1)"; }
    static const char* columnType(const float&) { return "FLOAT(35)"; }
    static const char* columnType(const double&) { return "FLOAT(75)"; }

    // The pieces every number-like column adds.
    void addNumber(const SqlNewColumn& aColumn, const char* aType, bool aLink = false);
    // The pieces of a CLOB or BLOB column.
    void addLob(const SqlNewColumn& aColumn, const char* aType, const char* anEmpty);
    void addColumn(const SqlNewColumn& aColumn, const String& aDefinition);
    // A name of the model: an identifier; the first refusal is kept.
    bool checkIdentifier(const String& aName, const char* aWhat);
    // A column's name: no ROWID either.
    void checkColumn(const String& aName);
    // aName as the texts write it.
    static String written(const String& aName);
    void buildPackageSpec();
    void buildPackageBody();
    void buildView();

    String myCreateTable;
    String myDropTable;
    String myPrimaryKeyIndex;
    String myClassName;
    ValList<String> myIndexStatements;
    String myColumns;
    String myAddParameters;
    String myRefreshParameters;
    String myInsertValues;
    String myUpdateAssignments;
    String myRefreshInto;
    String myPackageSpec;
    String myPackageBody;
    String myCreateView;
    Class* myClass;
    bool myHasSubclasses;
    String myLobColumns;
    String myLobParameters;
    String myRefreshColumns;
    String myReferenceCounts;
    std::vector<SqlNewColumn> myColumnList;
    std::vector<std::string> myIndexNames;
    std::string myRefusal;
};

}  // namespace Kov

#endif
