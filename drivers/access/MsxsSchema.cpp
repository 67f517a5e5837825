// MsxsSchema.cpp: the storage of classes and associations, made during the
// engine's upgrade.  None of these operations commits; the engine commits
// (or rolls back) the whole upgrade.
#include <drivers/access/MsxsDriver.h>

#include <drivers/access/MsxsCreateHandler.h>
#include <drivers/access/MsxsManyToManyAssociationHandler.h>
#include <drivers/access/MsxsTableReplacement.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Index.h>
#include <db/Instance.h>

#include <memory>

namespace Kov {

namespace {

// The texts of aClass, from a fresh instance's report.
std::unique_ptr<MsxsCreateHandler> describe(Class* aClass) {
    auto handler = std::make_unique<MsxsCreateHandler>(aClass);
    std::unique_ptr<Instance> instance(aClass->getDummy());
    instance->handle(handler.get());
    handler->buildStatements();
    return handler;
}

}  // namespace

bool MsxsDriver::createClass(Class* aClass) {
    return guarded([&] {
        std::unique_ptr<MsxsCreateHandler> texts = describe(aClass);
        const String& name = aClass->getName();
        MsxsTableReplacement(*this, name).run(texts->getCreateTable(), texts->getColumns());
        execute(texts->getPrimaryKeyIndex(), false);
        for (const String& index : texts->getIndexStatements()) execute(index, false);
        // The model's indices of the class and of its superclasses, all on
        // this class's table, numbered from 1.
        int number = 0;
        for (Class* owner = aClass; owner != nullptr; owner = owner->getSuperClass()) {
            ValListIterator<Index> indices(owner->getIndices());
            while (indices.next()) {
                const Index& index = indices.value();
                requireSqlFieldList(index.getFields(), "CRECLS", "MsxsDriver::createClass");
                execute(String(index.isUnique() ? "create unique index " : "create index ") +
                            name + String(++number) + " on " + name + "(" + index.getFields() +
                            ")",
                        false);
            }
        }
        return true;
    });
}

bool MsxsDriver::createView(Class* aClass) {
    return guarded([&] {
        std::unique_ptr<MsxsCreateHandler> texts = describe(aClass);
        const String view = aClass->getName() + "_C";
        if (tableExists(view)) {
            drop(view);
        } else {
            // A view that no longer reads (a column it names went with an
            // upgrade of a table under it) still holds its name.  A view
            // that is not there makes this fail, which is what to ignore;
            // any other conflict is the CREATE VIEW's to report.
            execute("DROP VIEW " + view, true);
        }
        execute(texts->getCreateView(), false);
        return true;
    });
}

bool MsxsDriver::createAssociation(Association* anAssociation) {
    return guarded([&] {
        if (anAssociation->getPluralityFor(anAssociation->getOneRole()) == Association::One ||
            anAssociation->getPluralityFor(anAssociation->getOtherRole()) == Association::One) {
            // The link is a column of a class table.
            return true;
        }
        MsxsManyToManyAssociationHandler texts(anAssociation);
        MsxsTableReplacement(*this, anAssociation->getName())
            .run(texts.getCreateTable(), texts.getColumns());
        execute(texts.getPrimaryKeyIndex(), false);
        execute(texts.getCreateOneIndex(), false);
        execute(texts.getCreateOtherIndex(), false);
        return true;
    });
}

// The Access database keeps no stored code.
bool MsxsDriver::dropClassProcedures(Class*) {
    return true;
}

bool MsxsDriver::createClassProcedures(Class*) {
    return true;
}

}  // namespace Kov
