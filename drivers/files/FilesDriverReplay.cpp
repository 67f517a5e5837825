// FilesDriverReplay.cpp: a transaction put onto the store as another
// program left it.
//
// Each operation reached the driver with the tables as they were read: a
// table read before another program committed its class holds what that
// program changed no more, and an operation may have found the tables
// other than the transaction read them (FilesDriver::keep).  Then the
// commit, under the store's exclusive lock, applies the whole transaction
// again to the classes as the store holds them now:
//   1. what the transaction made of each class it involves (the records it
//      added, changed or removed, as its table's list of changes names
//      them) is taken out of the class's table, which is left as the store
//      holds the class: the records put back as they were before the
//      transaction, or the class read again when its file changed since;
//   2. the objects the transaction added go in again, with the values and
//      versions the transaction left them, and no links (an id any class
//      holds now refuses the commit);
//   3. the operations are applied in the order they came, by the referee
//      (FilesReferee.h), each against the records as the operations before
//      it left them; an update or removal also against the record as the
//      transaction first read it, to tell the values another program
//      changed since.
// The first refused operation fails the commit: the tables of every class
// involved are dropped, to be read again as the store holds them, and the
// transaction is forgotten, as a rollback forgets it.  Otherwise the
// tables hold the store with the transaction on top, and their lists of
// changes what the commit writes.
//
// A class rebuilt by an upgrade is written whole as it was rebuilt (the
// commit refuses it when another program committed the class meanwhile);
// an upgrade's commit carries no operations.
#include <drivers/files/FilesDriver.h>

#include <db/Class.h>
#include <drivers/files/FilesLayoutHandler.h>
#include <drivers/files/FilesText.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Kov {

// What the transaction made of one class: each record it changed, by id,
// as it was before (none: the transaction added it) and as the transaction
// left it (none: removed), in the order of their first change.
struct FilesDriver::SetAside {
    struct Made {
        std::optional<FObject> before;
        std::optional<FObject> after;
    };
    Class* of = nullptr;
    std::vector<uint32_t> order;
    std::unordered_map<uint32_t, Made> made;
    // The records whose new values the replay has given them.
    std::unordered_set<uint32_t> valuesGiven;

    const Made* find(uint32_t anID) const {
        auto found = made.find(anID);
        return found == made.end() ? nullptr : &found->second;
    }
};

std::vector<Class*> FilesDriver::involvedClasses() const {
    std::vector<Class*> classes = myDirtyClasses;
    auto involve = [&classes](Class* aClass) {
        if (aClass != nullptr && std::find(classes.begin(), classes.end(), aClass) == classes.end()) {
            classes.push_back(aClass);
        }
    };
    for (const FilesOperation& op : myOperations) {
        involve(op.a.of);
        involve(op.b.of);
    }
    return classes;
}

bool FilesDriver::mustReplay() {
    if (myLeftToCommit) return true;
    for (Class* each : involvedClasses()) {
        if (!isCurrent(each)) return true;
    }
    return false;
}

bool FilesDriver::setAside(Class* aClass, SetAside& anAside) {
    const std::string name = text(aClass->getName());
    anAside.of = aClass;
    FTable* table = findTable(aClass);
    if (table != nullptr) {
        for (auto& [id, before] : table->takeChanges()) {
            SetAside::Made& made = anAside.made[id];
            made.before = std::move(before);
            made.after = table->extract(id);
            if (made.after) myHolders.leave(id, name);
            anAside.order.push_back(id);
        }
    }
    const FTable::Origin onDisk = originOf(name, myDisk->header());
    if (table != nullptr && onDisk == table->origin()) {
        // Nobody committed the class since it was read: as it was.
        for (uint32_t id : anAside.order) {
            const SetAside::Made& made = anAside.made[id];
            if (!made.before) continue;
            table->insert(FObject(*made.before));
            myHolders.enter(id, name);
        }
        return true;
    }
    StoredClass stored;
    if (!readStoredClass(aClass, stored)) return false;
    std::unique_ptr<FTable> current =
        tableOf(aClass, table != nullptr ? table->layout() : layoutOf(aClass), stored);
    if (!current) return false;
    FIdHolders::Clash clash;
    if (placeTable(name, std::move(current), clash) == nullptr) {
        return fail("FILES DRIVER: " + heldByTwoClasses(clash.id, clash.holder, name) +
                    "; the transaction will be aborted");
    }
    return true;
}

bool FilesDriver::addAgain(SetAside& anAside) {
    const std::string name = text(anAside.of->getName());
    FTable* table = findTable(anAside.of);
    for (uint32_t id : anAside.order) {
        SetAside::Made& made = anAside.made[id];
        if (made.before) continue;
        if (const std::string* holder = myHolders.holderOf(id)) {
            // Only a store handing out an id twice (damaged, or written back
            // from an older copy) gets here.
            return fail(*holder == name
                            ? "FILES DRIVER: another program changed the store meanwhile: " +
                                  name + " " + std::to_string(id) +
                                  " is stored by the other program too"
                            : "FILES DRIVER: " + idTaken(id, name, *holder) +
                                  "; the transaction will be aborted");
        }
        // One the transaction added and removed again goes in empty, and
        // out again with its removal.
        FObject record = made.after ? std::move(*made.after) : FObject(table->layout());
        record.setID(id);
        for (FAssociation& end : record.ends()) end = FAssociation(end.isOneEnd());
        table->addRecord(std::move(record));
        myHolders.enter(id, name);
    }
    return true;
}

bool FilesDriver::replayOperation(const FilesOperation& anOp, std::vector<SetAside>& anAsides,
                                  FilesReferee& aReferee) {
    auto aside = std::find_if(anAsides.begin(), anAsides.end(),
                              [&anOp](const SetAside& anAside) { return anAside.of == anOp.a.of; });
    const SetAside::Made* made = aside == anAsides.end() ? nullptr : aside->find(anOp.a.id);
    // The record as the transaction first read it, when it was stored
    // before.
    const FObject* base = made != nullptr && made->before ? &*made->before : nullptr;
    FTable& table = *findTable(anOp.a.of);
    FilesReferee::Refusal refusal;
    bool applied = false;
    switch (anOp.kind) {
    case FilesOperation::Kind::Update: {
        // The values the transaction left, given once: a second update of
        // one object only counts its version.
        std::optional<std::vector<FValue>> values;
        if (base != nullptr && made->after && aside->valuesGiven.insert(anOp.a.id).second) {
            values = made->after->valueList();
        }
        applied =
            aReferee.update(table, anOp, values ? &*values : nullptr, base, nullptr, refusal);
        break;
    }
    case FilesOperation::Kind::Remove:
        applied = aReferee.remove(table, anOp, base, refusal);
        break;
    case FilesOperation::Kind::Link:
    case FilesOperation::Kind::Unlink:
        applied = aReferee.link(table, *findTable(anOp.b.of), anOp, refusal);
        break;
    }
    return applied || refuseTransaction(refusal);
}

bool FilesDriver::refuseTransaction(const FilesReferee::Refusal& aRefusal) {
    for (Class* each : involvedClasses()) dropTable(text(each->getName()));
    myDirtyClasses.clear();
    forgetOperations();
    myStatus = aRefusal.status;
    return fail(aRefusal.message);
}

bool FilesDriver::replayLocked() {
    const std::vector<Class*> classes = involvedClasses();
    std::vector<SetAside> asides;
    asides.reserve(classes.size());
    for (Class* each : classes) {
        const FTable* table = findTable(each);
        if (table != nullptr && table->rebuilt()) continue;
        asides.emplace_back();
        if (!setAside(each, asides.back())) return refuseTransaction({text(myErrorMessage)});
    }
    for (SetAside& aside : asides) {
        if (!addAgain(aside)) return refuseTransaction({text(myErrorMessage)});
    }
    FilesReferee referee(myHolders, true);
    for (const FilesOperation& op : myOperations) {
        if (!replayOperation(op, asides, referee)) return false;
    }
    FilesReferee::Refusal refusal;
    if (!referee.settle(refusal)) return refuseTransaction(refusal);
    // The classes the commit writes: those whose records changed, and the
    // ones rebuilt.
    myDirtyClasses.clear();
    for (Class* each : classes) {
        const FTable* table = findTable(each);
        if (table->rebuilt() || !table->changes().empty()) myDirtyClasses.push_back(each);
    }
    return true;
}

}  // namespace Kov
