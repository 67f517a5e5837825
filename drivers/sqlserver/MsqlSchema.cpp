// MsqlSchema.cpp: the storage the engine asks for while it upgrades a
// model: class tables with their indices, views, link tables, and the
// stored procedures of each class.
//
// Each operation builds its texts anew, runs them on the main connection
// and commits; a refused statement ends it with the server's message as
// the last error, and the engine rolls back.
#include <drivers/sqlserver/MsqlDriver.h>

#include <drivers/sqlserver/MsqlCreateHandler.h>
#include <drivers/sqlserver/MsqlManyToManyAssociationHandler.h>
#include <drivers/sqlserver/MsqlTableReplacement.h>
#include <drivers/sqlsupport/SqlNames.h>

#include <db/Association.h>
#include <db/Class.h>
#include <db/Exception.h>
#include <db/Index.h>
#include <db/Instance.h>
#include <db/Lists.h>

#include <memory>
#include <vector>

namespace Kov {

namespace {

// The texts of a class, from a fresh object's report.
std::unique_ptr<MsqlCreateHandler> textsOf(Class* aClass) {
    auto handler = std::make_unique<MsqlCreateHandler>(aClass);
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    dummy->handle(handler.get());
    handler->buildStatements();
    return handler;
}

const char* const theProcedureSuffixes[] = {"_insert", "_update", "_delete",
                                            "_refresh", "_lock",  "_check"};

}  // namespace

namespace {


// The declared indices, the class's own first, then each superclass's,
// all on this class's table and numbered on across the chain.  Their
// field lists are checked before any statement runs.
std::vector<String> declaredIndices(Class* aClass) {
    std::vector<String> statements;
    const String& name = aClass->getName();
    int number = 0;
    for (Class* owner = aClass; owner != nullptr; owner = owner->getSuperClass()) {
        ValListIterator<Index> each(owner->getIndices());
        while (each.next()) {
            const Index& index = each.value();
            requireSqlFieldList(index.getFields(), "BADNAME", "MsqlDriver::createClass");
            statements.push_back(String(index.isUnique() ? "create unique index "
                                                         : "create index ") +
                                 name + String(++number) + " on " + name + "(" +
                                 index.getFields() + ")");
        }
    }
    return statements;
}

}  // namespace

bool MsqlDriver::createClass(Class* aClass) {
    return attempt([&] {
        const std::unique_ptr<MsqlCreateHandler> texts = textsOf(aClass);
        const std::vector<String> declared = declaredIndices(aClass);
        MsqlTableReplacement(*this, aClass->getName())
            .run(texts->getCreateTable(), texts->getNewColumns());
        execute(texts->getPrimaryKeyIndex(), false);
        for (const String& index : texts->getIndexStatements()) execute(index, false);
        for (const String& index : declared) execute(index, false);
        commitWork();
    });
}

bool MsqlDriver::createView(Class* aClass) {
    return attempt([&] {
        const std::unique_ptr<MsqlCreateHandler> texts = textsOf(aClass);
        // No probe that reads the view: after an upgrade dropped a column
        // it names, it reads no more but still stands in the way.
        execute(texts->getDropView(), true);
        execute(texts->getCreateView(), false);
        commitWork();
    });
}

bool MsqlDriver::createAssociation(Association* anAssociation) {
    return attempt([&] {
        // An association with a one side keeps its links in the one-link
        // columns of the class tables: no storage of its own.
        if (anAssociation->getPluralityFor(anAssociation->getOneRole()) != Association::Many ||
            anAssociation->getPluralityFor(anAssociation->getOtherRole()) != Association::Many) {
            return;
        }
        const MsqlManyToManyAssociationHandler texts(anAssociation);
        MsqlTableReplacement(*this, texts.getName())
            .run(texts.getCreateTable(), texts.getNewColumns());
        execute(texts.getPrimaryKeyIndex(), false);
        execute(texts.getCreateOneIndex(), false);
        execute(texts.getCreateOtherIndex(), false);
        commitWork();
    });
}

bool MsqlDriver::dropClassProcedures(Class* aClass) {
    return attempt([&] {
        requireSqlIdentifier(aClass->getName(), "BADNAME", "MsqlDriver::dropClassProcedures");
        commitWork();
        for (const char* suffix : theProcedureSuffixes) {
            execute("DROP PROCEDURE " + aClass->getName() + suffix, true);
        }
        commitWork();
    });
}

bool MsqlDriver::createClassProcedures(Class* aClass) {
    return attempt([&] {
        const std::unique_ptr<MsqlCreateHandler> texts = textsOf(aClass);
        execute(texts->getInsertProcedure(), false);
        execute(texts->getUpdateProcedure(), false);
        execute(texts->getDeleteProcedure(), false);
        execute(texts->getRefreshProcedure(), false);
        execute(texts->getLockProcedure(), false);
        execute(texts->getCheckProcedure(), false);
        commitWork();
    });
}

}  // namespace Kov
