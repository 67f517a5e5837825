// MsxsCreateHandler.cpp: column definitions, indices and the view.
#include <drivers/access/MsxsCreateHandler.h>

#include <drivers/sqlsupport/SqlNames.h>

#include <db/Class.h>
#include <db/Timestamp.h>


namespace Kov {

namespace {

constexpr const char* checkCode = "CRECLS";
constexpr const char* checkContext = "MsxsDriver::createClass";
// The longest text a VARCHAR column holds; longer ones are LONGTEXT.
constexpr int longestVarchar = 255;

const String& checked(const String& aName) {
    requireSqlIdentifier(aName, checkCode, checkContext);
    return aName;
}

// The time of the upgrade, as a text literal that reads the same whatever
// the database's language and date settings.
String nowLiteral() {
    return "'" + Timestamp::now().asString("%Y-%m-%d %H:%M:%S") + "'";
}

}  // namespace

MsxsCreateHandler::MsxsCreateHandler(Class* aClass)
    : myClass(aClass),
      myClassName(checked(aClass->getName())),
      myHasSubclasses(aClass->getSubClasses().size() > 0) {
    myCreateTable = "CREATE TABLE " + myClassName + "(";
    myDropTable = "DROP TABLE " + myClassName;
    myPrimaryKeyIndex =
        "CREATE UNIQUE INDEX " + myClassName + "_pk ON " + myClassName + "(kovobjectid)";
    myCreateView = "CREATE VIEW " + myClassName + "_C AS ";
    myDropView = "DROP TABLE " + myClassName + "_C";
}

MsxsCreateHandler::~MsxsCreateHandler() = default;

void MsxsCreateHandler::addColumn(const String& aName, const char* aDefinition,
                                  const String& anEmptyValue) {
    myCreateTable += checked(aName) + aDefinition;
    myColumns += aName + ", ";
    myNewColumns.push_back(SqlNewColumn{aName, anEmptyValue});
}

void MsxsCreateHandler::handleULong(const String& aName, unsigned long&) {
    addColumn(aName, " INTEGER NOT NULL,", "0");
}

void MsxsCreateHandler::handleLong(const String& aName, long&) {
    addColumn(aName, " INTEGER NOT NULL,", "0");
}

void MsxsCreateHandler::handleString(const String& aName, String&, int aMaxLength) {
    if (aMaxLength == 0 || aMaxLength > longestVarchar) {
        addColumn(aName, " LONGTEXT NULL,", "''");
    } else {
        addColumn(aName, " VARCHAR(" + String(aMaxLength) + ") NULL,", "''");
    }
}

void MsxsCreateHandler::handleInt(const String& aName, int&) {
    addColumn(aName, " INTEGER NOT NULL,", "0");
}

void MsxsCreateHandler::handleUInt(const String& aName, unsigned int&) {
    addColumn(aName, " INTEGER NOT NULL,", "0");
}

void MsxsCreateHandler::handleBool(const String& aName, bool&) {
    addColumn(aName, " BIT NOT NULL,", "0");
}

void MsxsCreateHandler::handleFloat(const String& aName, float&) {
    addColumn(aName, " SINGLE NOT NULL,", "0");
}

void MsxsCreateHandler::handleDouble(const String& aName, double&) {
    addColumn(aName, " DOUBLE NOT NULL,", "0");
}

void MsxsCreateHandler::handleTimestamp(const String& aName, Timestamp&) {
    addColumn(aName, " TIMESTAMP NOT NULL,", nowLiteral());
}

void MsxsCreateHandler::handleBlob(const String& aName, Blob&) {
    addColumn(aName, " LONGBINARY NULL,", "NULL");
}

void MsxsCreateHandler::handleOneAssociated(const String& anAssociation, const String& aRole,
                                            OneAssociatedInstance*,
                                            Association::ConsistencyRule) {
    const String column = checked(aRole) + "_" + checked(anAssociation);
    addColumn(column, " INTEGER NOT NULL,", "0");
    String index = myClassName + "_" + anAssociation;
    if (!myIndexedAssociations.insert(static_cast<const char*>(anAssociation)).second) {
        index += "_" + aRole;
    }
    myIndexStatements.push_back("CREATE INDEX " + index + " ON " + myClassName + " (" + column +
                                ")");
}

void MsxsCreateHandler::handleManyAssociated(const String&, const String&,
                                             ManyAssociatedInstances*) {}

void MsxsCreateHandler::buildStatements() {
    myCreateTable = myCreateTable.replaceLast(",", ")");
    if (!myHasSubclasses) return;
    const String select = "SELECT " + myColumns.replaceLast(", ", " FROM ");
    const PtrList<Class> concrete = myClass->getConcreteClasses();
    PtrListIterator<Class> classes(concrete);
    while (classes.next()) {
        myCreateView += select + checked(classes.value()->getName()) + " UNION ALL ";
    }
    myCreateView = myCreateView.replaceLast(" UNION ALL ", "");
}

}  // namespace Kov
