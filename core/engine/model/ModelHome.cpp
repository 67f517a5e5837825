// ModelHome.cpp: the model's side of the home its classes carry: each
// operation hands over to the model's own, or for the lazy fetch to the
// query folder with the model's cache.
#include "core/engine/model/ModelHome.h"

#include <db/Model.h>

#include "core/engine/query/InstanceFetch.h"

namespace Kov {

// Lookup and registration go to the model, so a replaced association name ends in the model's
// retired list.
Association* ModelHome::getAssociation(const String& aName) const {
    return myModel.getAssociation(aName);
}

void ModelHome::addAssociation(Association* anAssociation) {
    myModel.addAssociation(anAssociation);
}

const String& ModelHome::getModelName() const { return myModel.getName(); }

// Each object operation is the model's own (change is Model::update), with its thread check and
// errors.
void ModelHome::add(Instance* anInstance) { myModel.add(anInstance); }

void ModelHome::change(Instance* anInstance) { myModel.update(anInstance); }

void ModelHome::remove(Instance* anInstance) { myModel.remove(anInstance); }

// Link and unlink use the model's add and remove forms that take both instances, their roles and
// the association.
void ModelHome::link(Instance* a, const String& aRole, Instance* b, const String& bRole,
                     Association* anAssociation) {
    myModel.add(a, aRole, b, bRole, anAssociation);
}

void ModelHome::unlink(Instance* a, const String& aRole, Instance* b, const String& bRole,
                       Association* anAssociation) {
    myModel.remove(a, aRole, b, bRole, anAssociation);
}

void ModelHome::refresh(Instance* anInstance) { myModel.refresh(anInstance); }

void ModelHome::lock(Instance* anInstance) { myModel.lock(anInstance); }

// Only the single-partner fetch is given the cache this home was made with; the many-partner fetch
// gets none.
void ModelHome::fetchPartner(Instance* anOwner, OneAssociatedInstance& aMember,
                             const Link& aLink) {
    Kov::fetchPartner(getCache(), anOwner, aMember, aLink);
}

void ModelHome::fetchPartners(Instance* anOwner, ManyAssociatedInstances& aMember,
                              const Link& aLink) {
    Kov::fetchPartners(anOwner, aMember, aLink);
}

// Both go through the model, which raises NOTOPEN and returns null when no driver is open.
SelectionDefinition* ModelHome::defineSelection(AssociatedClass* aSnapshot) {
    return myModel.defineSelection(aSnapshot);
}

DBDriverSelection* ModelHome::fetch(Class* aClass, SelectionDefinition* aDefinition) {
    return myModel.fetch(aClass, aDefinition);
}

bool ModelHome::isOpen() const { return myModel.isOpen(); }

// Reads the model's close count directly; Model::close raises it on every call, so a changed value
// shows a close in between.
unsigned long ModelHome::getClosings() const { return myModel.myClosings; }

}  // namespace Kov
