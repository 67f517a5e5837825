// Listener.h: how applications hear of committed changes.
//
// A Listener registered on a Class, an Association or an Instance receives
// an event for every instance added, changed or removed and every link added
// or removed that concerns what it is registered on, after the commit that
// stored the change has succeeded, in the order the changes were queued.  A
// class's listeners hear of instances of that very class, not of its
// subclasses.  Events are plain values valid during the callback only.
// A listener may add or remove listeners (itself included) while it is
// told: who hears an event is settled when its delivery starts, so the
// change takes effect from the next event.  It may also commit a
// transaction of its own, whose events it hears before the delivery of the
// outer one goes on.
//
// The library never deletes a listener; the application owns it and removes
// it before deleting it (or drops the object it is registered on first).
//
// Thread-safety: events are delivered on the thread that commits.
#ifndef KOV_DB_LISTENER_H
#define KOV_DB_LISTENER_H

#include <db/Export.h>

namespace Kov {

class Association;
class Class;
class Instance;
class Model;

class KOV_API InstanceEvent {
public:
    InstanceEvent(Class* aClass, Instance* anInstance)
        : myClass(aClass), myInstance(anInstance) {}
    Class* getClass() const { return myClass; }
    Instance* getInstance() const { return myInstance; }

private:
    Class* myClass;
    Instance* myInstance;
};

class KOV_API AssociationEvent {
public:
    AssociationEvent(Instance* aOne, Instance* anOther, Association* anAssociation)
        : myOneInstance(aOne), myOtherInstance(anOther), myAssociation(anAssociation) {}
    Instance* getOneInstance() const { return myOneInstance; }
    Instance* getOtherInstance() const { return myOtherInstance; }
    Association* getAssociation() const { return myAssociation; }

private:
    Instance* myOneInstance;
    Instance* myOtherInstance;
    Association* myAssociation;
};

// A progress value of the public interface; the engine makes none.
class KOV_API ModelEvent {
public:
    ModelEvent(Model* aModel, int aNrOfClasses, int aNrOfClassesProcessed)
        : myModel(aModel), myNrOfClasses(aNrOfClasses),
          myNrOfClassesProcessed(aNrOfClassesProcessed) {}
    Model* getModel() const { return myModel; }
    int getNrOfClasses() const { return myNrOfClasses; }
    int getNrOfClassesProcessed() const { return myNrOfClassesProcessed; }

private:
    Model* myModel;
    int myNrOfClasses;
    int myNrOfClassesProcessed;
};

class KOV_API Listener {
public:
    Listener() = default;
    Listener(const Listener&) = default;
    Listener& operator=(const Listener&) = default;

    virtual void instanceAdded(const InstanceEvent& anEvent);
    virtual void instanceChanged(const InstanceEvent& anEvent);
    virtual void instanceRemoved(const InstanceEvent& anEvent);
    virtual void associationAdded(const AssociationEvent& anEvent);
    virtual void associationRemoved(const AssociationEvent& anEvent);

protected:
    // The library never deletes a listener; deleting one through this base
    // is not allowed.
    ~Listener() = default;
};

}  // namespace Kov

#endif
