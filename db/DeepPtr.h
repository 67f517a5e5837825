// DeepPtr.h: an owning pointer whose copies are deep.
//
// DeepPtr<T> owns one T (or none) as std::unique_ptr does, and a copy of it
// owns a copy of the object: made by the object's getNew() when T has one
// (the conditions, whose copies must keep their dynamic type), by T's copy
// constructor otherwise.  A class whose parts are DeepPtrs gets the deep
// copy and the release of its parts from the defaults, instead of writing
// a copy constructor and a destructor that name every part.
//
// Thread-safety: a value; no shared state.
#ifndef KOV_DB_DEEP_PTR_H
#define KOV_DB_DEEP_PTR_H

#include <memory>
#include <utility>

namespace Kov {

template <class T>
class DeepPtr {
public:
    DeepPtr() = default;
    // Owns anObject from now on.
    explicit DeepPtr(T* anObject) : myObject(anObject) {}
    DeepPtr(const DeepPtr& anOther) : myObject(copyOf(anOther.myObject.get())) {}
    DeepPtr(DeepPtr&&) noexcept = default;
    DeepPtr& operator=(const DeepPtr& anOther) {
        if (this != &anOther) myObject.reset(copyOf(anOther.myObject.get()));
        return *this;
    }
    DeepPtr& operator=(DeepPtr&&) noexcept = default;

    T* get() const { return myObject.get(); }
    T* operator->() const { return myObject.get(); }
    T& operator*() const { return *myObject; }
    explicit operator bool() const { return myObject != nullptr; }

    // Owns anObject from now on, and frees the object owned so far.
    void reset(T* anObject = nullptr) { myObject.reset(anObject); }
    // Hands the object over to the caller, who frees it.
    T* release() { return myObject.release(); }

private:
    static T* copyOf(const T* anObject) {
        if (anObject == nullptr) return nullptr;
        if constexpr (requires { anObject->getNew(); }) {
            return static_cast<T*>(anObject->getNew());
        } else {
            return new T(*anObject);
        }
    }

    std::unique_ptr<T> myObject;
};

}  // namespace Kov

#endif
