// Class.cpp: the run-time description of a persistent class: its place in
// the inheritance tree, its factory, its associations, indices and
// listeners.  Making new objects and telling of events are in objects/
// (NewInstance.cpp, Events.cpp): they work on the objects themselves.
//
// The schema folder (core/engine/schema/) owns what a model declares:
// classes, associations, indices, the handler interface through which
// objects report them, the association handler that reads declarations from
// an object's handle() (reaching the model's table of associations through
// AssociationRegister.h), and the upgrade pass that brings a store to the
// declared versions.  Of the engine it includes only common/ (errors,
// listener lists) and the public headers of its own classes; the model
// keeps the register of classes and associations by name (model/Model.cpp).
#include <db/Class.h>

#include "core/engine/common/EngineErrors.h"
#include "core/engine/common/ListenerList.h"

namespace Kov {

Class::Class(const String& aName, int aVersion, Model* aModel, Factory aFactory)
    : myName(aName), myVersion(aVersion), myAbstract(false), myModel(aModel), myHome(nullptr),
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

}  // namespace Kov
