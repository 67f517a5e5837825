// SqlCreateHandler.h: the table, index and view texts of one class, built
// from the fields a fresh instance reports; shared by the SQL drivers whose
// classes live in plain tables (each adds what its database needs beyond).
//
// Run over a fresh instance's handle() (Class::getDummy, sqlDescribeClass),
// then buildStatements(); the names the texts write are composed as
// StoreNames.h says and written as the database writes them
// (SqlReservedWords.h: a reserved word quoted, "CREATE TABLE [Order](...",
// any other name as it is):
//   getCreateTable      "CREATE TABLE C(<column><type>,...)", one column per
//                       attribute and per one-link member in report order
//                       (KovObjectID and KovVersion first), typed from the
//                       driver's SqlColumnTypes; a one-link's column is
//                       role + "_" + association, a many-link has none;
//   getDropTable        "DROP TABLE C";
//   getPrimaryKeyIndex  "CREATE UNIQUE INDEX C_pk ON C(KovObjectID)", the
//                       column spelled as the table names it (a database
//                       with a case-sensitive collation takes no other);
//   getIndexStatements  one "CREATE INDEX C_<association> ON C (<column>)"
//                       per one-link member; the second end of an
//                       association held twice (a one-to-one association of
//                       the class with itself) is "C_<association>_<role>",
//                       so that the two indices have different names;
//   getCreateView       for a class with subclasses, "CREATE VIEW C_C AS "
//                       + one "SELECT <C's columns> FROM K" per concrete
//                       class K below C (C itself first when concrete),
//                       joined by " UNION ALL " (object ids are unique across
//                       the tables, so there is nothing to merge, and the
//                       database need not compare long texts and binary
//                       values, which some refuse in a UNION); with no
//                       concrete class below C, a view of C's columns that
//                       holds no row, "SELECT 0 AS KovObjectID, ... FROM
//                       kovmodel WHERE 1 = 0" (each column's value for a row
//                       copied from a layout without it), so that a
//                       condition on C's objects finds none;
//   getDropView         the driver's text that drops that view;
//   getNewColumns       the new layout's columns with the value a row copied
//                       from an older layout gets for a column it lacked,
//                       and the values each holds (SqlAttributeTypes.h).
// Every name is checked to be a plain SQL identifier before it goes into a
// text; another raises the driver's error code.
//
// A driver's handler derives from SqlCreateHandler<ItsClass> (see
// TypedHandler.h for the hooks), gives its column types to the constructor,
// sets the drop-view text, and may add:
//   onColumn(name, type, link)
//                          called after each column, for texts that list the
//                          columns again (stored procedure parameters); link
//                          is true for a one-link member's column;
//   onManyAssociated(...)  the many-link members (none by default).
//
// Thread-safety: one handler per driver operation, on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_CREATE_HANDLER_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_CREATE_HANDLER_H

#include <drivers/sqlsupport/SqlAttributeTypes.h>
#include <drivers/sqlsupport/SqlReservedWords.h>
#include <drivers/sqlsupport/SqlTableCopy.h>

#include <db/Blob.h>
#include <db/Class.h>
#include <db/Instance.h>
#include <db/String.h>
#include <db/Timestamp.h>
#include <db/TypedHandler.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Kov {

// How one kind of value is stored.
struct SqlColumnType {
    // What follows the column's name in CREATE TABLE, closing comma included
    // (" INTEGER NOT NULL,").
    String column;
    // What follows "@name" in a stored procedure's parameter list, closing
    // comma included; empty for a driver without procedures.
    String parameter;
    // The value of a row copied from a layout without the column.
    String emptyValue;
};

// A driver's column types, by kind of value.
struct SqlColumnTypes {
    SqlColumnType whole;     // the four integer types, and one-links
    SqlColumnType flag;      // bool
    SqlColumnType single;    // float
    SqlColumnType real;      // double
    SqlColumnType time;      // Timestamp
    SqlColumnType binary;    // Blob
    SqlColumnType longText;  // a String unbounded or longer than longestVarchar
    int longestVarchar;      // VARCHAR(N) NULL holds Strings of 1..N
    String varcharEmpty;     // a copied row's value of a VARCHAR column
};

// The state and the texts; SqlCreateHandler below adds the hooks.
class SqlCreateTexts : public Handler {
public:
    // aCode and aContext are those of the error a bad name raises;
    // aReserved the database's reserved words, which it writes quoted.
    SqlCreateTexts(Class* aClass, const SqlColumnTypes& aTypes, const SqlReservedWords& aReserved,
                   const char* aCode, const char* aContext);
    ~SqlCreateTexts() override;

    // Closes the table text and writes the view text; once, after the
    // instance's handle() has run.
    void buildStatements();

    const String& getCreateTable() const { return myCreateTable; }
    const String& getDropTable() const { return myDropTable; }
    const String& getPrimaryKeyIndex() const { return myPrimaryKeyIndex; }
    const std::vector<String>& getIndexStatements() const { return myIndexStatements; }
    const String& getCreateView() const { return myCreateView; }
    const String& getDropView() const { return myDropView; }
    const std::vector<SqlNewColumn>& getNewColumns() const { return myNewColumns; }

protected:
    // aName, checked to be a plain SQL identifier (the driver's error
    // otherwise), as the texts write it.
    String checked(const String& aName) const;
    // aName as the texts write it: a reserved word quoted.
    String written(const String& aName) const;
    // Adds aColumn of aType to the table and the view's column list.
    void addColumn(const SqlNewColumn& aColumn, const SqlColumnType& aType);
    // The one-link's column name, and its index.
    String addLinkIndex(const String& anAssociation, const String& aRole);

    // The type of a value of aValue's kind (whole numbers: the four integer
    // types); by reference, the value may not be set yet.
    template <class T>
    const SqlColumnType& typeOf(const T&) const {
        if constexpr (std::is_same_v<T, bool>) {
            return myTypes.flag;
        } else if constexpr (std::is_same_v<T, float>) {
            return myTypes.single;
        } else if constexpr (std::is_same_v<T, double>) {
            return myTypes.real;
        } else if constexpr (std::is_same_v<T, Timestamp>) {
            return myTypes.time;
        } else if constexpr (std::is_same_v<T, Blob>) {
            return myTypes.binary;
        } else {
            static_assert(std::is_integral_v<T>, "an attribute type of the model");
            return myTypes.whole;
        }
    }
    SqlColumnType textType(int aMaxLength) const;

    Class* myClass;
    const String myClassName;
    String myDropView;

private:
    void buildView();

    SqlColumnTypes myTypes;
    const SqlReservedWords& myReserved;
    const char* myCode;
    const char* myContext;
    bool myHasSubclasses;
    String myCreateTable;
    String myDropTable;
    String myPrimaryKeyIndex;
    String myCreateView;
    String myColumns;
    std::vector<String> myIndexStatements;
    std::set<std::string> myIndexedAssociations;
    std::vector<SqlNewColumn> myNewColumns;
};

template <class Derived>
class SqlCreateHandler : public TypedHandler<Derived, SqlCreateTexts> {
public:
    using TypedHandler<Derived, SqlCreateTexts>::TypedHandler;

    template <class T>
    void onAttribute(const String& aName, T& aValue) {
        const SqlColumnType& type = this->typeOf(aValue);
        // The object id and the version are the driver's own.
        const bool own = aName == "KovObjectID" || aName == "KovVersion";
        column(own ? sqlIdColumn(aName, type.emptyValue)
                   : sqlAttributeColumn<T>(aName, type.emptyValue),
               type, false);
    }
    void onString(const String& aName, String&, int aMaxLength) {
        const SqlColumnType type = this->textType(aMaxLength);
        column(sqlTextColumn(aName, type.emptyValue, aMaxLength), type, false);
    }
    void onOneAssociated(const String& anAssociation, const String& aRole,
                         OneAssociatedInstance*, Association::ConsistencyRule) {
        const unsigned long link = 0;
        const SqlColumnType& type = this->typeOf(link);
        column(sqlIdColumn(this->addLinkIndex(anAssociation, aRole), type.emptyValue), type,
               true);
    }
    // Nothing more by default.
    void onColumn(const String&, const SqlColumnType&, bool) {}

private:
    void column(const SqlNewColumn& aColumn, const SqlColumnType& aType, bool aLink) {
        this->addColumn(aColumn, aType);
        static_cast<Derived&>(*this).onColumn(aColumn.name, aType, aLink);
    }
};

// The texts of aClass, from a fresh instance's report: a Handler of type H
// made from aClass, run and built.
template <class H>
std::unique_ptr<H> sqlDescribeClass(Class* aClass) {
    auto handler = std::make_unique<H>(aClass);
    std::unique_ptr<Instance> instance(aClass->getDummy());
    instance->handle(handler.get());
    handler->buildStatements();
    return handler;
}

// The "create [unique] index" texts of the indices the model declares for
// aClass and its superclasses, all on aClass's table, named after it and
// numbered from 1 along the chain (the class's own first), every name
// written as aReserved says.  Every field list is checked
// (requireSqlFieldList with aCode and aContext) before a text is given.
std::vector<String> sqlDeclaredIndices(Class* aClass, const SqlReservedWords& aReserved,
                                       const char* aCode, const char* aContext);

}  // namespace Kov

#endif
