// Pointer.h: registered pointers, the roots of garbage collection.
//
// While a Pointer<T> is not null it is registered with the cache of the
// model its object belongs to; a collection keeps everything reachable from
// registered pointers through loaded association members.  Closing a model
// makes every pointer into it null.  Application code keeps objects across
// calls into the engine through such pointers; so do the engine's
// transactions, conditions, selections and handlers.
//
// PointerBase is what the cache sees; makeNull() must unregister.
//
// Thread-safety: registration changes the model's pointer list without a
// lock; use pointers on the thread that owns the model.
#ifndef KOV_DB_POINTER_H
#define KOV_DB_POINTER_H

#include <db/Export.h>
#include <db/Instance.h>

namespace Kov {

class KOV_API PointerBase {
public:
    PointerBase() = default;
    // A registration belongs to one pointer: a copy starts unregistered,
    // and assignment leaves each side's registration as it was.
    PointerBase(const PointerBase&) : PointerBase() {}
    PointerBase& operator=(const PointerBase&) { return *this; }

    // Unregisters (when not null), then becomes null.
    virtual void makeNull() = 0;
    virtual Instance* getInstance() const = 0;
    virtual ~PointerBase();

private:
    // The cache keeps its registered pointers in a list threaded through
    // them: these are the neighbours there, null while unregistered.
    friend class PointerList;
    PointerBase* myPrevious = nullptr;
    PointerBase* myNext = nullptr;
};

template <class T>
class Pointer : public PointerBase {
public:
    Pointer() : myInstance(nullptr) {}
    Pointer(T* anInstance) : myInstance(nullptr) { *this = anInstance; }
    // The copy registers on its own.
    Pointer(const Pointer& anOther) : PointerBase(), myInstance(nullptr) {
        *this = anOther.myInstance;
    }
    ~Pointer() override { makeNull(); }

    Pointer& operator=(T* anInstance) {
        if (myInstance == nullptr) {
            if (anInstance != nullptr) anInstance->addPointer(this);
        } else if (anInstance == nullptr) {
            myInstance->removePointer(this);
        } else if (!myInstance->inSameModel(anInstance)) {
            // Move the registration to the other model's cache.
            myInstance->removePointer(this);
            anInstance->addPointer(this);
        }
        myInstance = anInstance;
        return *this;
    }
    Pointer& operator=(const Pointer& anOther) { return *this = anOther.myInstance; }

    void makeNull() override {
        if (myInstance != nullptr) {
            T* held = myInstance;
            myInstance = nullptr;
            held->removePointer(this);
        }
    }

    Instance* getInstance() const override { return myInstance; }
    operator T*() const { return myInstance; }
    T* operator->() const { return myInstance; }
    bool operator==(T* anInstance) const { return myInstance == anInstance; }
    bool operator!=(T* anInstance) const { return myInstance != anInstance; }

private:
    T* myInstance;
};

}  // namespace Kov

#endif
