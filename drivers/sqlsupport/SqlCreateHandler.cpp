// SqlCreateHandler.cpp: the table, its indices and the view of a class.
#include <drivers/sqlsupport/SqlCreateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Index.h>
#include <db/Lists.h>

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
    const String& c = checked(myClassName);
    myCreateTable = "CREATE TABLE " + c + "(";
    myDropTable = "DROP TABLE " + c;
    myPrimaryKeyIndex = "CREATE UNIQUE INDEX " + c + "_pk ON " + c + "(KovObjectID)";
    myCreateView = "CREATE VIEW " + c + "_C AS ";
}

SqlCreateTexts::~SqlCreateTexts() = default;

const String& SqlCreateTexts::checked(const String& aName) const {
    requireSqlIdentifier(aName, myCode, myContext);
    requireUnreservedName(myReserved, aName, myCode, myContext);
    return aName;
}

SqlColumnType SqlCreateTexts::textType(int aMaxLength) const {
    if (aMaxLength == 0 || aMaxLength > myTypes.longestVarchar) return myTypes.longText;
    const String varchar = " VARCHAR(" + String(aMaxLength) + ")";
    return SqlColumnType{varchar + " NULL,", varchar + ",", myTypes.varcharEmpty};
}

void SqlCreateTexts::addColumn(const SqlNewColumn& aColumn, const SqlColumnType& aType) {
    myCreateTable += checked(aColumn.name) + aType.column;
    myColumns += aColumn.name + ", ";
    myNewColumns.push_back(aColumn);
}

String SqlCreateTexts::addLinkIndex(const String& anAssociation, const String& aRole) {
    // The association and the role stand in the SQL only as parts of the
    // column's and the index's names, which are the ones checked for
    // reserved words.
    requireSqlIdentifier(anAssociation, myCode, myContext);
    requireSqlIdentifier(aRole, myCode, myContext);
    const String column = aRole + "_" + anAssociation;
    String index = myClassName + "_" + anAssociation;
    if (!myIndexedAssociations.insert(static_cast<const char*>(anAssociation)).second) {
        index += "_" + aRole;
    }
    checked(index);
    myIndexStatements.push_back("CREATE INDEX " + index + " ON " + myClassName + " (" + column +
                                ")");
    return column;
}

void SqlCreateTexts::buildStatements() {
    myCreateTable = myCreateTable.replaceLast(",", ")");
    if (myHasSubclasses) buildView();
}

void SqlCreateTexts::buildView() {
    const String select = "SELECT " + myColumns.replaceLast(", ", " FROM ");
    const PtrList<Class> concrete = myClass->getConcreteClasses();
    PtrListIterator<Class> each(concrete);
    while (each.next()) {
        myCreateView += select + checked(each.value()->getName()) + " UNION ALL ";
    }
    myCreateView = myCreateView.replaceLast(" UNION ALL ", "");
}

std::vector<String> sqlDeclaredIndices(Class* aClass, const char* aCode, const char* aContext) {
    std::vector<String> statements;
    const String& name = aClass->getName();
    int number = 0;
    for (Class* owner = aClass; owner != nullptr; owner = owner->getSuperClass()) {
        ValListIterator<Index> each(owner->getIndices());
        while (each.next()) {
            const Index& index = each.value();
            requireSqlFieldList(index.getFields(), aCode, aContext);
            statements.push_back(String(index.isUnique() ? "create unique index "
                                                         : "create index ") +
                                 name + String(++number) + " on " + name + "(" +
                                 index.getFields() + ")");
        }
    }
    return statements;
}

}  // namespace Kov
