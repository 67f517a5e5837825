// Class.h: the run-time description of one persistent class.
//
// A Class has a name, the version the application declares for it, a place
// in a single-inheritance tree, a factory that makes empty objects of the
// application's class, the associations its members take part in (one entry
// per reported member), its indices and its listeners.  Classes are made by
// Model::addClass during the application's defineModel and are owned by the
// model.
//
// newInstance() is how applications make new persistent objects: the object
// comes from the factory, its association members count as fetched, and it
// is handed to the model (object id, cache, insert queued).
//
// Errors (docs/errors.md has them all): subclassOf raises DEFERR for no
// superclass or a cycle, newInstance DEFERR when the factory makes no
// object and what Instance::add raises.
//
// Thread-safety: used on the thread that owns the model.  Not copyable;
// two classes are equal only when they are the same object.
#ifndef KOV_DB_CLASS_H
#define KOV_DB_CLASS_H

#include <db/Export.h>
#include <db/Index.h>
#include <db/Lists.h>
#include <db/String.h>

#include <memory>

namespace Kov {

class Association;
class Instance;
class Listener;
class Model;
class ObjectHome;

class KOV_API Class {
public:
    // Makes a new, empty object of the application's class.
    typedef Instance* (*Factory)(Class* aClass);

    Class(const String& aName, int aVersion, Model* aModel, Factory aFactory);
    virtual ~Class();
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    const String& getName() const;
    int getVersion() const;
    Model* getModel() const;
    // The engine's way to the model that took this class (Model::addClass):
    // its cache, store and transaction; null before.  Applications use
    // getModel().
    ObjectHome* getHome() const { return myHome; }
    Class* getSuperClass() const;
    const PtrList<Class>& getSubClasses() const;
    const PtrList<Association>& getAssociations() const;
    const ValList<Index>& getIndices() const;
    bool isAbstract() const;

    void setAbstract(bool anAbstract = true);
    // Sets the superclass and appends this class to its subclasses.
    void subclassOf(Class* aSuperClass);
    // True when aClass is this class or one of its ancestors.
    bool isA(Class* aClass) const;
    // Every non-abstract class of the subtree rooted here, depth-first
    // pre-order (this class first unless abstract).
    PtrList<Class> getConcreteClasses() const;

    // A fresh object from the factory, owned by the caller.
    Instance* getDummy();
    // A new persistent object, queued for insertion; owned by the cache.
    Instance* newInstance();

    void addAssociation(Association* anAssociation);
    void addIndex(const String& aFields, bool aUnique);

    void addListener(Listener* aListener);
    void removeListener(Listener* aListener);
    // Public so that a driver that refreshes a cached object with newer
    // stored values can announce it: the instance's listeners hear first.
    void fireInstanceChanged(Instance* anInstance);

    bool operator==(const Class& anOther) const { return this == &anOther; }

protected:
    void fireInstanceAdded(Instance* anInstance);
    void fireInstanceRemoved(Instance* anInstance);

private:
    friend class Model;
    friend class ObjectAction;

    String myName;
    int myVersion;
    bool myAbstract;
    Model* myModel;
    ObjectHome* myHome;
    Factory myFactory;
    PtrList<Association> myAssociations;
    Class* mySuperClass;
    PtrList<Class> mySubClasses;
    std::unique_ptr<PtrList<Listener>> myListeners;
    ValList<Index> myIndices;
};

}  // namespace Kov

#endif
