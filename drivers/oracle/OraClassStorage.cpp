// OraClassStorage.cpp: the upgrade operations: the check of a class's
// stored values, its table, indices and package, its view, a many-to-many
// association's link table and package.  The upgrade's first change is
// preceded by the record of the upgrade under way.  A failure names the
// class, view or association, and the step that failed; a package that
// the database stores with compilation errors fails its step.
#include <drivers/oracle/OraCreateHandler.h>
#include <drivers/oracle/OraDriver.h>
#include <drivers/oracle/OraManyToManyAssociationHandler.h>
#include <drivers/oracle/OraNames.h>
#include <drivers/oracle/OraReservedWords.h>
#include <drivers/oracle/OraStream.h>
#include <drivers/oracle/OraTableReplacement.h>
#include <drivers/sqlsupport/SqlTableReplacement.h>
#include <drivers/sqlsupport/SqlLinkTable.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Index.h>
#include <db/Instance.h>
#include <db/Model.h>
#include <db/StoreNames.h>

#include <algorithm>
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
    const SqlReservedWords& words = oraReservedWords();
    ValList<String> texts;
    int counter = 0;
    for (Class* each = aClass; each != nullptr; each = each->getSuperClass()) {
        ValListIterator<Index> index(each->getIndices());
        while (index.next()) {
            requireOraFieldList(index.value().getFields());
            ++counter;
            texts.add(String(index.value().isUnique() ? "create unique index " : "create index ") +
                      words.written(StoreNames::declaredIndex(aClass->getName(), counter)) +
                      " on " + words.written(aClass->getName()) + "(" +
                      words.writtenFields(index.value().getFields()) + ")");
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
        if (errors.empty()) errors = oraErrorText(error);
        // The caller names the package (sqlUpgradeStep).
        throw OraRefusal("it does not compile: " + errors);
    }
}

// The layout of a class's table, from its texts.
SqlTableLayout OraDriver::classLayout(Class* aClass, const OraCreateHandler& aHandler) const {
    SqlTableLayout layout{aClass->getName(), aHandler.getCreateTable(), aHandler.getColumns(),
                          {aHandler.getPrimaryKeyIndex()}, sqlClassHead(aClass)};
    ValListIterator<String> oneLinks(aHandler.getIndexStatements());
    while (oneLinks.next()) layout.indices.push_back(oneLinks.value());
    ValList<String> declared = declaredIndices(aClass);
    ValListIterator<String> each(declared);
    while (each.next()) layout.indices.push_back(each.value());
    layout.valuesChecked = myUpgrade.checked.count(static_cast<const char*>(aClass->getName())) > 0;
    layout.model = aClass->getModel();
    return layout;
}

// Before the first change of an upgrade (after its checks), the model's
// declared version is recorded as the upgrade under way and committed:
// Oracle commits every change of its storage as it makes it, so an upgrade
// can stop half-way (a lost connection, a full tablespace), and a program
// of the old declaration must then be refused (the engine reads the
// record) while the new one, finding the model behind, finishes the
// upgrade.  The record goes with the model's new version, in the
// upgrade's last transaction (writeVersion).
void OraDriver::markUpgrade(Model* aModel) {
    if (myUpgrade.marked) return;
    const String& model = aModel->getName();
    const int target = aModel->getVersion();
    const int marked = storedVersion(model, UpgradeKind);
    if (marked != target) writeVersion(model, UpgradeKind, marked, target);
    myConnection->commit();
    myUpgrade.marked = true;
}

void OraDriver::recordRowsAside(Model* aModel, const String& aTable, bool anAside) {
    const int stored = storedVersion(aTable, sqlRowsAsideKind);
    if (anAside) {
        writeVersion(aTable, sqlRowsAsideKind, stored, std::max(1, aModel->getVersion()));
    } else if (stored != 0) {
        execute("DELETE FROM kovmodel WHERE name = " + sqlStringLiteral(aTable) +
                " AND object = " + sqlStringLiteral(sqlRowsAsideKind));
    }
    myConnection->commit();
}

// A refusal that the checks of the upgrade's first pass found ends the
// first class operation, before anything changed.  Once the class's table,
// its package and the link tables of its many-to-many associations are
// complete, its version is recorded and committed: a store whose upgrade
// stops later does not make the new program rebuild it again.
bool OraDriver::createClass(Class* aClass) {
    return guarded([&] {
        if (!myUpgrade.refusal.empty()) throw OraRefusal(myUpgrade.refusal);
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        refuseLinkTableNames(aClass);
        OraTables tables(*this);
        const String head = sqlClassHead(aClass);
        sqlReplaceTable(tables, classLayout(aClass, handler));
        const String package = StoreNames::package(aClass->getName());
        sqlUpgradeStep(tables, head, "making the package " + package,
                       [&] { createPackage(handler.getPackageSpec(), package, "PACKAGE"); });
        sqlUpgradeStep(tables, head, "making the package body " + package, [&] {
            createPackage(handler.getPackageBody(), package, "PACKAGE BODY");
        });
        PtrListIterator<Association> associations(aClass->getAssociations());
        while (associations.next()) {
            Association* association = associations.value();
            if (!sqlHasLinkTable(association)) continue;
            makeLinkTable(association,
                          head + " (its association " + association->getName() + ")");
        }
        sqlUpgradeStep(tables, head, "recording its version", [&] {
            writeVersion(aClass->getName(), "CLASS", storedVersion(aClass->getName(), "CLASS"),
                         aClass->getVersion());
            myConnection->commit();
        });
        return true;
    });
}

// Views are made in every upgrade; the first change of one that changes
// no class is a view's.
bool OraDriver::createView(Class* aClass) {
    return guarded([&] {
        OraCreateHandler handler(aClass);
        buildTexts(aClass, handler);
        if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
        OraTables tables(*this);
        const String view = StoreNames::view(aClass->getName());
        const String head = sqlViewHead(aClass);
        Model* model = aClass->getModel();
        sqlUpgradeStep(tables, head, sqlMarkStep(model), [&] { markUpgrade(model); });
        // Asked of the dictionary: a view that no longer reads (a column it
        // names went with an upgrade of a table under it) is there all the
        // same, and goes.
        sqlUpgradeStep(tables, head, "dropping the old view", [&] {
            if (hasRow("SELECT view_name FROM user_views WHERE view_name = " +
                       oraDictionaryName(view))) {
                execute("DROP VIEW " + oraReservedWords().written(view));
            }
        });
        sqlUpgradeStep(tables, head, "making it", [&] { execute(handler.getCreateView()); });
        return true;
    });
}

bool OraDriver::createAssociation(Association* anAssociation) {
    if (!sqlHasLinkTable(anAssociation)) return true;
    return guarded([&] {
        makeLinkTable(anAssociation, sqlAssociationHead(anAssociation));
        return true;
    });
}

// Once per upgrade: the class operation of an end may have made it.
void OraDriver::makeLinkTable(Association* anAssociation, const String& aHead) {
    const std::string name = static_cast<const char*>(anAssociation->getName());
    if (myUpgrade.linkTables.count(name) > 0) return;
    OraManyToManyAssociationHandler handler(anAssociation);
    if (!handler.getRefusal().empty()) throw OraRefusal(handler.getRefusal());
    OraTables tables(*this);
    SqlTableLayout layout{anAssociation->getName(), handler.getCreateTable(),
                          handler.getColumns(),
                          {handler.getPrimaryKeyIndex(), handler.getOneIndex(),
                           handler.getOtherIndex()},
                          aHead};
    layout.model = anAssociation->getOneClass()->getModel();
    sqlReplaceTable(tables, layout);
    const String package = StoreNames::package(anAssociation->getName());
    sqlUpgradeStep(tables, aHead, "making the package " + package,
                   [&] { createPackage(handler.getPackageSpec(), package, "PACKAGE"); });
    sqlUpgradeStep(tables, aHead, "making the package body " + package,
                   [&] { createPackage(handler.getPackageBody(), package, "PACKAGE BODY"); });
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
