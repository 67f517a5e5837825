// AccountThroughModel.cpp: what a fresh model reads of a Workplace store.
//
// First every object of every class is selected and its values and
// one-ends taken as the store gave them (the partner's id, before the
// partner is looked up, so that an id the store lacks shows); only then is
// any member asked for, so that no fetch reads an object over before its
// own reading was taken.  Many-ends are what the engine fetches.
#include "StoreAccount.h"
#include "WorkplaceEnds.h"

#include <db/Exception.h>
#include <db/Selection.h>

namespace wholestore {

namespace {

void readObjects(Workplace& aModel, StoreAccount& anAccount,
                 std::vector<Pointer<Instance>>& aHeld) {
    for (const std::string& className : workplaceClasses()) {
        Selection all(classNamed(aModel, className));
        while (all.next()) {
            Instance* object = all.value();
            aHeld.emplace_back(object);
            StoredObject& stored = anAccount.objects[object->getObjectID()];
            stored.className = nameOfClass(object);
            stored.note = noteOf(object);
            stored.score = scoreOf(object);
            for (const End* end : endsOf(stored.className)) {
                if (!end->one) continue;
                std::vector<unsigned long>& ids = stored.ends[end->key()];
                const unsigned long partner = oneMember(object, *end)->getObjectID();
                if (partner != 0) ids.push_back(partner);
            }
        }
    }
}

void readManyEnds(std::vector<Pointer<Instance>>& aHeld, StoreAccount& anAccount) {
    for (Pointer<Instance>& object : aHeld) {
        StoredObject& stored = anAccount.objects[object->getObjectID()];
        for (const End* end : endsOf(stored.className)) {
            if (end->one) continue;
            ManyAssociatedInstances* member = manyMember(object, *end);
            object->get(*member);
            std::vector<unsigned long>& ids = stored.ends[end->key()];
            member->reset();
            while (member->next()) ids.push_back(member->value()->getObjectID());
        }
    }
}

}  // namespace

StoreAccount readThroughModel(const conformance::StoreBackend& aBackend,
                              const std::string& aDatabase) {
    StoreAccount account;
    Workplace model;
    try {
        model.open(aBackend.driver, aBackend.user, aBackend.password, aDatabase.c_str(), "");
        std::vector<Pointer<Instance>> held;
        readObjects(model, account, held);
        readManyEnds(held, account);
    } catch (const Kov::Exception& e) {
        account.problems.push_back(std::string("a fresh program could not read the store: ") +
                                   e.getCode() + " " + e.getMessage());
    }
    if (model.isOpen()) model.close();
    return account;
}

}  // namespace wholestore
