// SqlCreateHandler.cpp: the table, its indices and the view of a class.
#include <drivers/sqlsupport/SqlCreateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Index.h>
#include <db/Lists.h>
#include <db/StoreNames.h>

namespace Kov {

SqlCreateTexts::SqlCreateTexts(Class* aClass, const SqlColumnTypes& aTypes,
                               const SqlReservedWords& aReserved, const char* aCode,
                               const char* aContext)
    : myClass(aClass),
      myClassName(aClass->getName()),
      myTypes(aTypes),
      myReserved(aReserved),
      myCode(aCode),
      myContext(aContext),
      myHasSubclasses(aClass->getSubClasses().size() > 0) {
    // The class name is checked once here. Every fixed text reuses the written form c.
    const String c = checked(myClassName);
    myCreateTable = "CREATE TABLE " + c + "(";
    myDropTable = "DROP TABLE " + c;
    myPrimaryKeyIndex = "CREATE UNIQUE INDEX " + written(StoreNames::primaryKeyIndex(myClassName)) +
                        " ON " + c + "(KovObjectID)";
    myCreateView = "CREATE VIEW " + written(StoreNames::view(myClassName)) + " AS ";
}

SqlCreateTexts::~SqlCreateTexts() = default;

String SqlCreateTexts::checked(const String& aName) const {
    requireSqlIdentifier(aName, myCode, myContext);
    return written(aName);
}

String SqlCreateTexts::written(const String& aName) const { return myReserved.written(aName); }

SqlColumnType SqlCreateTexts::textType(int aMaxLength) const {
    // With longestVarchar 255, 0 or 300 gives longText. 40 gives " VARCHAR(40) NULL," for the
    // table and " VARCHAR(40)," for a procedure parameter.
    if (aMaxLength == 0 || aMaxLength > myTypes.longestVarchar) return myTypes.longText;
    const String varchar = " VARCHAR(" + String(aMaxLength) + ")";
    return SqlColumnType{varchar + " NULL,", varchar + ",", myTypes.varcharEmpty};
}

void SqlCreateTexts::addColumn(const SqlNewColumn& aColumn, const SqlColumnType& aType) {
    // One checked name feeds three lists: the table text (the type brings its own trailing comma),
    // the view's column list (followed by ", ") and the new-layout columns.
    const String column = checked(aColumn.name);
    myCreateTable += column + aType.column;
    myColumns += column + ", ";
    myNewColumns.push_back(aColumn);
}

String SqlCreateTexts::addLinkIndex(const String& anAssociation, const String& aRole) {
    requireSqlIdentifier(anAssociation, myCode, myContext);
    requireSqlIdentifier(aRole, myCode, myContext);
    const String column = StoreNames::oneLinkColumn(aRole, anAssociation);
    // insert() reports false when the association has already been indexed once. The second end
    // then gets the role-qualified index name, so the two index names differ.
    const bool second =
        !myIndexedAssociations.insert(static_cast<const char*>(anAssociation)).second;
    const String index = second
                             ? StoreNames::secondOneLinkIndex(myClassName, anAssociation, aRole)
                             : StoreNames::oneLinkIndex(myClassName, anAssociation);
    myIndexStatements.push_back("CREATE INDEX " + written(index) + " ON " + written(myClassName) +
                                " (" + written(column) + ")");
    return column;
}

void SqlCreateTexts::buildStatements() {
    // The last column's trailing comma becomes the closing parenthesis: "...KovVersion INTEGER NOT
    // NULL," ends as "...NOT NULL)". Only a class with subclasses gets a view text.
    myCreateTable = myCreateTable.replaceLast(",", ")");
    if (myHasSubclasses) buildView();
}

void SqlCreateTexts::buildView() {
    const PtrList<Class> concrete = myClass->getConcreteClasses();
    if (concrete.size() == 0) {
        // No table holds an object of the class: the view holds no row.
        String values;
        for (const SqlNewColumn& column : myNewColumns) {
            // Each column is selected as its empty value under its own name, so the view has the
            // class's columns but no rows.
            values += column.emptyValue + " AS " + written(column.name) + ", ";
        }
        myCreateView +=
            "SELECT " + values.replaceLast(", ", "") + " FROM kovmodel WHERE 1 = 0";
        return;
    }
    // "a, b, " becomes "a, b FROM ", so select is "SELECT a, b FROM ", which is completed by each
    // table name.
    const String select = "SELECT " + myColumns.replaceLast(", ", " FROM ");
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        // Each concrete class's name is checked before it becomes a table name in the view.
        myCreateView += select + checked(each.value()->getName()) + " UNION ALL ";
    }
    // This drops the separator left after the last SELECT.
    myCreateView = myCreateView.replaceLast(" UNION ALL ", "");
}

std::vector<String> sqlDeclaredIndices(Class* aClass, const SqlReservedWords& aReserved,
                                       const char* aCode, const char* aContext) {
    std::vector<String> statements;
    const String& name = aClass->getName();
    int number = 0;
    // The walk starts at aClass and climbs its superclasses. number keeps counting across the
    // whole chain, so every index name on aClass's table is distinct.
    for (Class* owner = aClass; owner != nullptr; owner = owner->getSuperClass()) {
        ValListIterator<Index> each(owner->getIndices());
        while (each.next()) {
            const Index& index = each.value();
            // The field list is checked before any text for this index is added. A bad list raises
            // aCode and adds nothing for this index.
            requireSqlFieldList(index.getFields(), aCode, aContext);
            statements.push_back(
                String(index.isUnique() ? "create unique index " : "create index ") +
                aReserved.written(StoreNames::declaredIndex(name, ++number)) + " on " +
                aReserved.written(name) + "(" + aReserved.writtenFields(index.getFields()) + ")");
        }
    }
    return statements;
}

}  // namespace Kov
