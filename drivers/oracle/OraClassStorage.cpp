// OraClassStorage.cpp: the upgrade operations: a class's table, indices
// and package, its view, a many-to-many association's link table and
// package, and dropping a class's package.  A package that the database
// stores with compilation errors fails the operation.
#include <drivers/oracle/OraCreateHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableRebuild.h>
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

bool OraDriver::createClass(Class* aClass) {
    return guarded([&] {
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        refuseLinkTableNames(aClass);
        std::vector<String> indices = {handler.getPrimaryKeyIndex()};
        ValListIterator<String> oneLinks(handler.getIndexStatements());
        while (oneLinks.next()) indices.push_back(oneLinks.value());
        ValList<String> declared = declaredIndices(aClass);
        ValListIterator<String> each(declared);
        while (each.next()) indices.push_back(each.value());
        rebuildTable(*this, aClass->getName(), handler.getCreateTable(), handler.getColumns(),
                     indices);
        createPackage(handler.getPackageSpec(), aClass->getName() + "_pkg", "PACKAGE");
        createPackage(handler.getPackageBody(), aClass->getName() + "_pkg", "PACKAGE BODY");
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
        OraManyToManyAssociationHandler handler(anAssociation);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        // A row is kept only where both of its ends are found by name.
        std::vector<OraCreateHandler::Column> columns;
        for (const std::string& each : handler.getColumns()) {
            columns.push_back({each, OraCreateHandler::RequiredColumn});
        }
        rebuildTable(*this, anAssociation->getName(), handler.getCreateTable(), columns,
                     {handler.getPrimaryKeyIndex(), handler.getOneIndex(),
                      handler.getOtherIndex()});
        createPackage(handler.getPackageSpec(), anAssociation->getName() + "_pkg", "PACKAGE");
        createPackage(handler.getPackageBody(), anAssociation->getName() + "_pkg",
                      "PACKAGE BODY");
        return true;
    });
}

// Never fails: a class that had no package yet is the usual case.  A name
// that is no identifier builds no text here; createClass refuses it.
bool OraDriver::dropClassProcedures(Class* aClass) {
    if (!isOraIdentifier(aClass->getName())) return true;
    try {
        execute("DROP PACKAGE " + aClass->getName() + "_pkg");
    } catch (const StreamError&) {
        // The package did not exist, or could not be dropped: createClass
        // replaces it anyway.
    }
    return true;
}

// The package is written by createClass in the pass before.
bool OraDriver::createClassProcedures(Class*) { return true; }

}  // namespace Kov
