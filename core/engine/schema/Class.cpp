// Class.cpp: the run-time description of a persistent class: its place in
// the inheritance tree, its factory, its associations, indices and
// listeners, and the making of new persistent objects.
//
// The schema folder (core/engine/schema/) owns what a model declares:
// classes, associations, roles, indices, the association handler that
// reads declarations from an object's handle(), and the upgrade pass that
// brings a store to the declared versions.  Of the engine's own headers it
// includes only common/ (errors, listener lists); it makes objects and
// looks names up in the model through their public classes in db/.
#include <db/Class.h>

#include <db/Instance.h>
#include <db/Model.h>
#include <db/Pointer.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/common/ListenerList.h"
#include "core/engine/schema/EmptyValuesHandler.h"

namespace Kov {

Class::Class(const String& aName, int aVersion, Model* aModel, Factory aFactory)
    : myName(aName), myVersion(aVersion), myAbstract(false), myModel(aModel),
      myFactory(aFactory), mySuperClass(nullptr) {}

Class::~Class() {}

const String& Class::getName() const { return myName; }
int Class::getVersion() const { return myVersion; }
Model* Class::getModel() const { return myModel; }
Class* Class::getSuperClass() const { return mySuperClass; }
const PtrList<Class>& Class::getSubClasses() const { return mySubClasses; }
const PtrList<Association>& Class::getAssociations() const { return myAssociations; }
const ValList<Index>& Class::getIndices() const { return myIndices; }
bool Class::isAbstract() const { return myAbstract; }

void Class::setAbstract(bool anAbstract) {
    myAbstract = anAbstract;
}

void Class::subclassOf(Class* aSuperClass) {
    // A missing superclass or a cycle would make isA and
    // getConcreteClasses crash or never end.
    if (aSuperClass == nullptr) {
        raiseError("DEFERR", "Class::subclassOf",
                   "Class " + myName + " cannot be a subclass of no class");
        return;
    }
    if (aSuperClass->isA(this)) {
        raiseError("DEFERR", "Class::subclassOf",
                   "Class " + myName + " cannot be a subclass of " + aSuperClass->myName +
                       ": the inheritance would form a cycle");
        return;
    }
    if (mySuperClass == aSuperClass) return;
    if (mySuperClass != nullptr) mySuperClass->mySubClasses.remove(this);
    mySuperClass = aSuperClass;
    aSuperClass->mySubClasses.add(this);
}

bool Class::isA(Class* aClass) const {
    for (const Class* c = this; c != nullptr; c = c->mySuperClass) {
        if (c == aClass) return true;
    }
    return false;
}

namespace {

void collectConcrete(const Class* aClass, PtrList<Class>& aResult) {
    if (!aClass->isAbstract()) aResult.add(const_cast<Class*>(aClass));
    PtrListIterator<Class> subclasses(aClass->getSubClasses());
    while (subclasses.next()) collectConcrete(subclasses.value(), aResult);
}

}  // namespace

PtrList<Class> Class::getConcreteClasses() const {
    PtrList<Class> result;
    collectConcrete(this, result);
    return result;
}

Instance* Class::getDummy() {
    return myFactory(this);
}

Instance* Class::newInstance() {
    // Owned here until the cache takes it over: an object that add() did
    // not hand to the cache would be deleted by nobody else.
    std::unique_ptr<Instance> made(myFactory(this));
    if (made == nullptr) {
        raiseError("DEFERR", "Class::newInstance",
                   "The factory of class " + myName + " made no object");
        return nullptr;
    }
    // Goes before the object does (declared after it).
    Pointer<Instance> hold(made.get());
    // Empty values, association members fetched.
    EmptyValuesHandler prepare;
    made->handle(&prepare);
    try {
        made->add();
    } catch (...) {
        // Cached already: the cache owns it.
        if (myModel->get(made->getObjectID()) == made.get()) (void)made.release();
        throw;
    }
    // Not cached when an installed handler returned from the error that
    // stopped add().
    if (myModel->get(made->getObjectID()) != made.get()) return nullptr;
    return made.release();
}

void Class::addAssociation(Association* anAssociation) {
    myAssociations.add(anAssociation);
}

void Class::addIndex(const String& aFields, bool aUnique) {
    myIndices.add(Index(aFields, aUnique));
}

void Class::addListener(Listener* aListener) {
    ListenerList::add(myListeners, aListener);
}

void Class::removeListener(Listener* aListener) {
    ListenerList::remove(myListeners, aListener);
}

void Class::fireInstanceAdded(Instance* anInstance) {
    ListenerList::fire(myListeners, [&](Listener* aListener) {
        aListener->instanceAdded(InstanceEvent(this, anInstance));
    });
}

void Class::fireInstanceChanged(Instance* anInstance) {
    std::vector<Listener*> listeners = ListenerList::snapshot(myListeners);
    anInstance->fireInstanceChanged();
    ListenerList::deliver(listeners, [&](Listener* aListener) {
        aListener->instanceChanged(InstanceEvent(this, anInstance));
    });
}

void Class::fireInstanceRemoved(Instance* anInstance) {
    std::vector<Listener*> listeners = ListenerList::snapshot(myListeners);
    anInstance->fireInstanceRemoved();
    ListenerList::deliver(listeners, [&](Listener* aListener) {
        aListener->instanceRemoved(InstanceEvent(this, anInstance));
    });
}

}  // namespace Kov
