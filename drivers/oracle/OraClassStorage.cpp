// OraClassStorage.cpp: the upgrade operations: the check of a class's
// stored values, its table, indices and package, its view, a many-to-many
// association's link table and package.  A package that the database
// stores with compilation errors fails the operation.
#include <drivers/oracle/OraCreateHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableReplacement.h>
#include <drivers/sqlsupport/SqlTableReplacement.h>
#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Index.h>
#include <db/Instance.h>

#include <memory>
#include <string>

namespace Kov {

namespace {

// Runs the class's instance over the handler and builds its texts.
void buildTexts(Class* aClass, OraCreateHandler& aHandler) {
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    dummy->handle(&aHandler);
    aHandler.buildStatements();
}

// The model's declared indices of the class and its superclasses, all
// named after the class, numbered on across the superclasses.
ValList<String> declaredIndices(Class* aClass) {
    ValList<String> texts;
    int counter = 0;
    for (Class* each = aClass; each != nullptr; each = each->getSuperClass()) {
        ValListIterator<Index> index(each->getIndices());
        while (index.next()) {
            requireOraFieldList(index.value().getFields());
            ++counter;
            texts.add(String(index.value().isUnique() ? "create unique index " : "create index ") +
                      aClass->getName() + String(counter) + " on " + aClass->getName() + "(" +
                      index.value().getFields() + ")");
        }
    }
    return texts;
}

// The names of the link tables of aClass's many-to-many associations,
// which createAssociation makes later: one the database cannot take is
// refused with the class.
void refuseLinkTableNames(Class* aClass) {
    PtrListIterator<Association> associations(aClass->getAssociations());
    while (associations.next()) {
        if (!sqlHasLinkTable(associations.value())) continue;
        OraManyToManyAssociationHandler link(associations.value());
        if (!link.getRefusal().empty()) throw OraRefusal(link.getRefusal());
    }
}

// A compiler message on one line: its line ends become blanks, trailing
// ones go.
std::string oneLine(std::string aText) {
    while (!aText.empty() && (aText.back() == '\n' || aText.back() == ' ')) aText.pop_back();
    for (char& c : aText) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return aText;
}

}  // namespace

// The package is stored even when it does not compile, and every call of
// it then fails: such a package fails the operation, naming the compiler's
// errors.
void OraDriver::createPackage(const String& aText, const String& aPackage, const char* aType) {
    try {
        execute(aText);
    } catch (const StreamError& error) {
        if (error.getCode() != kCompiledWithErrors) throw;
        std::string errors;
        try {
            OraStream query(this, 25,
                            "SELECT line, position, text FROM user_errors WHERE name = " +
                                oraDictionaryName(aPackage) + " AND type = " +
                                sqlStringLiteral(aType) +
                                " AND attribute = 'ERROR' ORDER BY sequence",
                            *myConnection);
            while (!query.eof()) {
                int line = 0;
                int position = 0;
                std::string text;
                query >> line >> position >> text;
                errors += (errors.empty() ? "" : "; ") + std::string("line ") +
                          std::to_string(line) + ", column " + std::to_string(position) + ": " +
                          oneLine(text);
            }
        } catch (const StreamError&) {
            // The compiler's own account cannot be read: the database's
            // message stands in for it.
        }
        if (errors.empty()) {
            errors = "Ora[" + std::to_string(error.getCode()) + "]: " + error.getMessage();
        }
        throw OraRefusal("The " + std::string(String(aType).toLower()) + " " +
                         static_cast<const char*>(aPackage) + " does not compile: " + errors);
    }
}

// The layout of a class's table, from its texts.
SqlTableLayout OraDriver::classLayout(Class* aClass, const OraCreateHandler& aHandler) const {
    SqlTableLayout layout{aClass->getName(), aHandler.getCreateTable(), aHandler.getColumns(),
                          {aHandler.getPrimaryKeyIndex()},
                          "the class " + aClass->getName() + " can not be upgraded to version " +
                              String(aClass->getVersion())};
    ValListIterator<String> oneLinks(aHandler.getIndexStatements());
    while (oneLinks.next()) layout.indices.push_back(oneLinks.value());
    ValList<String> declared = declaredIndices(aClass);
    ValListIterator<String> each(declared);
    while (each.next()) layout.indices.push_back(each.value());
    layout.valuesChecked = myUpgrade.checked.count(static_cast<const char*>(aClass->getName())) > 0;
    return layout;
}

// A refusal that the checks of the upgrade's first pass found ends the
// first class operation, before anything changed.  Once the class's table,
// its package and the link tables of its many-to-many associations are
// complete, its version is recorded and committed: Oracle has committed
// every change of its storage already, and a store whose upgrade stops
// later (a version that cannot be recorded, a failure at another class)
// must not hold the new storage under the old version, where a program of
// the old declaration would take it for its own.  Opened by such a program
// the store is refused, as newer than it; opened by the new one the
// upgrade goes on with the classes not yet done.
bool OraDriver::createClass(Class* aClass) {
    return guarded([&] {
        if (!myUpgrade.refusal.empty()) throw OraRefusal(myUpgrade.refusal);
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        refuseLinkTableNames(aClass);
        OraTables tables(*this);
        sqlReplaceTable(tables, classLayout(aClass, handler));
        createPackage(handler.getPackageSpec(), aClass->getName() + "_pkg", "PACKAGE");
        createPackage(handler.getPackageBody(), aClass->getName() + "_pkg", "PACKAGE BODY");
        PtrListIterator<Association> associations(aClass->getAssociations());
        while (associations.next()) {
            if (sqlHasLinkTable(associations.value())) makeLinkTable(associations.value());
        }
        if (!setVersion(aClass->getName(), "CLASS", aClass->getVersion())) return false;
        myConnection->commit();
        return true;
    });
}

bool OraDriver::createView(Class* aClass) {
    return guarded([&] {
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        if (tableExists(aClass->getName() + "_C")) execute("DROP VIEW " + aClass->getName() + "_C");
        execute(handler.getCreateView());
        return true;
    });
}

bool OraDriver::createAssociation(Association* anAssociation) {
    if (!sqlHasLinkTable(anAssociation)) return true;
    return guarded([&] {
        makeLinkTable(anAssociation);
        return true;
    });
}

// Once per upgrade: the class operation of an end may have made it.
void OraDriver::makeLinkTable(Association* anAssociation) {
    const std::string name = static_cast<const char*>(anAssociation->getName());
    if (myUpgrade.linkTables.count(name) > 0) return;
    OraManyToManyAssociationHandler handler(anAssociation);
    if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
    OraTables tables(*this);
    sqlReplaceTable(tables, {anAssociation->getName(), handler.getCreateTable(),
                             handler.getColumns(),
                             {handler.getPrimaryKeyIndex(), handler.getOneIndex(),
                              handler.getOtherIndex()},
                             "the association " + anAssociation->getName() +
                                 " can not be upgraded"});
    createPackage(handler.getPackageSpec(), anAssociation->getName() + "_pkg", "PACKAGE");
    createPackage(handler.getPackageBody(), anAssociation->getName() + "_pkg", "PACKAGE BODY");
    myUpgrade.linkTables.insert(name);
}

// The first pass of an upgrade, before any storage changes: the stored
// values of the class are checked against its new layout, so that a value
// a new type cannot keep refuses the upgrade (at the first class
// operation, CRECLS) while nothing has changed yet.  The package is not
// dropped: Oracle would commit that at once, leaving the old declaration
// without it should the upgrade fail; createClass replaces it.  Never
// fails: a name that is no identifier builds no text here, a check that
// cannot run is run again by createClass, and createClass refuses either.
bool OraDriver::dropClassProcedures(Class* aClass) {
    if (!isOraIdentifier(aClass->getName())) return true;
    try {
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) return true;
        OraTables tables(*this);
        if (sqlCheckValues(tables, classLayout(aClass, handler))) {
            myUpgrade.checked.insert(static_cast<const char*>(aClass->getName()));
        }
    } catch (const OraRefusal& refusal) {
        if (myUpgrade.refusal.empty()) myUpgrade.refusal = refusal.what();
    } catch (const StreamError&) {
    }
    return true;
}

// The package is written by createClass in the pass before.
bool OraDriver::createClassProcedures(Class*) { return true; }

}  // namespace Kov
