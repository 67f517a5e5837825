// Vectors.h: growable arrays of values and of pointers, with iterators.
//
// ValVector<T> holds elements by value; T must be default-constructible and
// assignable, and comparable with == for find, remove and contains.  It
// allocates lazily: a new or cleared vector has no storage, and the first
// add or insert allocates `capacity` default-constructed slots.
//
// PtrVector<T> holds pointers it does not own; only clearAndDelete deletes
// the pointed-to objects.  It allocates its slots when it is constructed.
//
// Both grow by a fixed increment (additive, not doubling: the vectors of the
// library are small and memory is kept tight), check no index except in
// PtrVector::at and operator[] (which answer null out of range), and compare
// by identity: operator== is true only for the very same vector, and hash()
// is the vector's address.  A capacity or an increment below 1 still lets a
// vector grow, one slot at a time.
//
// ValVectorIterator and PtrVectorIterator walk a snapshot of a vector: they
// record its storage and size when made, so elements added later are not
// visited.  An iterator must not be used after the vector's storage was
// replaced or freed (growth, setCapacity, ValVector::clear, assignment).
//
// The core library carries ready-made instances of ValVector<String>,
// ValVector<int> and ValVector<bool>; other element types are instantiated
// where they are used.
//
// Thread-safety: none.  A vector and its iterators belong to one thread at a
// time.
#ifndef KOV_DB_VECTORS_H
#define KOV_DB_VECTORS_H

#include <db/Export.h>

namespace Kov {

template <class T> class ValVectorIterator;
template <class T> class PtrVectorIterator;

namespace detail {

// The storage and bookkeeping that ValVector and PtrVector share: capacity,
// increment, slots and size, growing, copying and moving elements, and the
// accessors.  E is T for ValVector and T* for PtrVector.  Each vector decides
// when its storage is allocated and how far it grows.
template <class E>
class VectorSlots {
public:
    VectorSlots(const VectorSlots&) = delete;
    VectorSlots& operator=(const VectorSlots&) = delete;

    int size() const { return mySize; }
    int getCapacity() const { return myCapacity; }
    int getIncrement() const { return myIncrement; }
    // Takes effect at the next growth.
    void setIncrement(int anIncrement) { myIncrement = anIncrement; }
    // Resizes the storage to aCapacity slots, but never below size().
    void setCapacity(int aCapacity) {
        const int target = aCapacity < mySize ? mySize : aCapacity;
        if (target != myCapacity) reallocate(target);
    }

protected:
    VectorSlots(int aCapacity, int anIncrement)
        : myCapacity(aCapacity < 0 ? 0 : aCapacity), myIncrement(anIncrement),
          myData(nullptr), mySize(0) {}
    ~VectorSlots() { delete[] myData; }

    // Takes a copy of the other's elements, capacity and increment in fresh
    // storage of its own (allocated even when the other has none).
    void assign(const VectorSlots& anOther) {
        if (this == &anOther) return;
        E* fresh = resized(anOther.myData, anOther.mySize, anOther.myCapacity);
        delete[] myData;
        myData = fresh;
        myCapacity = anOther.myCapacity;
        myIncrement = anOther.myIncrement;
        mySize = anOther.mySize;
    }

    // New storage of aCapacity slots holding the elements.
    void reallocate(int aCapacity) {
        E* fresh = resized(myData, mySize, aCapacity);
        delete[] myData;
        myData = fresh;
        myCapacity = aCapacity;
    }

    // The capacity after one more growth step: at least one slot more,
    // whatever the increment.
    int grownCapacity() const { return myCapacity + (myIncrement < 1 ? 1 : myIncrement); }

    // Stores aVal at anIndex (0 .. size()), moving the elements from there
    // one slot up; the storage must have a free slot.
    void putAt(const E& aVal, int anIndex) {
        reverseCopy(myData, anIndex + 1, myData, anIndex, mySize - anIndex);
        ++mySize;
        myData[anIndex] = aVal;
    }

    // Moves the elements after anIndex one slot down over it.
    void closeSlot(int anIndex) {
        copy(myData, anIndex, myData, anIndex + 1, mySize - anIndex - 1);
        --mySize;
    }

    // The first index at or after aStart (from 0 when negative) whose
    // element equals aVal, or -1.
    int findFrom(const E& aVal, int aStart) const {
        for (int i = aStart < 0 ? 0 : aStart; i < mySize; ++i) {
            if (myData[i] == aVal) return i;
        }
        return -1;
    }

    // dst[di + k] = src[si + k] for k = 0 .. n-1, front to back.
    static void copy(E* aDst, int aDstIndex, const E* aSrc, int aSrcIndex, int aCount) {
        for (int k = 0; k < aCount; ++k) aDst[aDstIndex + k] = aSrc[aSrcIndex + k];
    }

    // The same from the last element back, so that an overlapping move to
    // higher indices is safe.
    static void reverseCopy(E* aDst, int aDstIndex, const E* aSrc, int aSrcIndex, int aCount) {
        for (int k = aCount - 1; k >= 0; --k) aDst[aDstIndex + k] = aSrc[aSrcIndex + k];
    }

    // A new array of aCapacity slots holding the first aSize elements of
    // aData.
    static E* resized(const E* aData, int aSize, int aCapacity) {
        E* fresh = new E[aCapacity];
        copy(fresh, 0, aData, 0, aSize);
        return fresh;
    }

    int myCapacity;
    int myIncrement;
    E* myData;
    int mySize;
};

}  // namespace detail

template <class T>
class KOV_API ValVector : protected detail::VectorSlots<T> {
    using Slots = detail::VectorSlots<T>;

public:
    explicit ValVector(int aCapacity = 10, int anIncrement = 10);
    ValVector(const ValVector& aVector);
    virtual ~ValVector();

    // Takes a copy of the other's elements, capacity and increment in fresh
    // storage of its own (allocated even when the other has none).
    ValVector& operator=(const ValVector& aVector);

    void add(const T& aVal);
    // Stores aVal at anIndex (0 .. size(); size() appends), moving the
    // elements from there one slot up.
    void insert(const T& aVal, int anIndex);
    // anIndex must lie in 0 .. size()-1.
    void removeAt(int anIndex);
    // Removes the first element equal to aVal; nothing when there is none.
    void remove(const T& aVal);
    // The index of the first element at or after aStart that equals aVal,
    // or -1.  A negative start searches from 0.
    int find(const T& aVal, int aStart = 0) const;
    bool contains(const T& aVal) const;

    // A writable reference to the element; anIndex must lie in 0 .. size()-1.
    T& at(int anIndex) const;
    T& operator[](int anIndex) const;

    // Size 0; frees the storage and keeps the capacity for the next add.
    void clear();

    using Slots::size;
    using Slots::getCapacity;
    using Slots::getIncrement;
    using Slots::setIncrement;
    using Slots::setCapacity;

    bool operator==(const ValVector& aVector) const;
    static long hash(const ValVector& aVector);

protected:
    // Makes room for one more element (storage is null until then).
    void increaseCapacity();

    friend class ValVectorIterator<T>;
};

template <class T>
class KOV_API PtrVector : protected detail::VectorSlots<T*> {
    using Slots = detail::VectorSlots<T*>;

public:
    explicit PtrVector(int aCapacity = 10, int anIncrement = 10);
    PtrVector(const PtrVector& aVector);
    virtual ~PtrVector();

    // Copies the pointers (both vectors then point to the same objects).
    PtrVector& operator=(const PtrVector& aVector);

    void add(T* aVal);
    void insert(T* aVal, int anIndex);
    // Returns the removed pointer; anIndex must lie in 0 .. size()-1.
    T* removeAt(int anIndex);
    // Removes the first occurrence of the pointer and returns it; null when
    // it is absent.
    T* remove(T* aVal);
    int find(T* aVal, int aStart = 0) const;
    bool contains(T* aVal) const;

    // The pointer at anIndex, or null when anIndex is out of range.
    T* at(int anIndex) const;
    T* operator[](int anIndex) const;
    // Stores aVal at anIndex and returns the pointer that was there.  Out of
    // range it stores nothing and returns null.
    T* setAt(T* aVal, int anIndex);

    // Size 0; the pointed-to objects are left alone.
    void clear();
    // Deletes every non-null element in index order, then size 0.
    void clearAndDelete();

    using Slots::size;
    using Slots::getCapacity;
    using Slots::getIncrement;
    using Slots::setIncrement;
    using Slots::setCapacity;

    bool operator==(const PtrVector& aVector) const;
    static long hash(const PtrVector& aVector);

protected:
    // Makes room for one more element (the storage is never null).
    void increaseCapacity();

    friend class PtrVectorIterator<T>;
};

template <class T>
class ValVectorIterator {
public:
    explicit ValVectorIterator(const ValVector<T>& aVector)
        : myData(aVector.myData), myIndex(-1), mySize(aVector.mySize) {}

    // Moves to the next element; false once the recorded size is passed.
    bool next() { return ++myIndex < mySize; }
    // The current element; only after next() returned true.
    T& value() const { return myData[myIndex]; }

private:
    T* myData;
    int myIndex;
    int mySize;
};

template <class T>
class PtrVectorIterator {
public:
    explicit PtrVectorIterator(const PtrVector<T>& aVector)
        : myData(aVector.myData), myIndex(-1), mySize(aVector.mySize) {}

    bool next() { return ++myIndex < mySize; }
    T* value() const { return myData[myIndex]; }

private:
    T** myData;
    int myIndex;
    int mySize;
};

// ---------------------------------------------------------------------------
// ValVector.  The members are defined outside the class so that they are not
// inline: the core's ready-made instances then export them.

template <class T>
ValVector<T>::ValVector(int aCapacity, int anIncrement) : Slots(aCapacity, anIncrement) {}

template <class T>
ValVector<T>::ValVector(const ValVector& aVector) : Slots(0, 0) {
    this->assign(aVector);
}

template <class T>
ValVector<T>::~ValVector() = default;

template <class T>
ValVector<T>& ValVector<T>::operator=(const ValVector& aVector) {
    this->assign(aVector);
    return *this;
}

template <class T>
void ValVector<T>::add(const T& aVal) {
    insert(aVal, this->mySize);
}

template <class T>
void ValVector<T>::insert(const T& aVal, int anIndex) {
    // aVal may be an element of this vector, which growth frees and the
    // move overwrites: take the value first.
    T keep = aVal;
    if (this->myData == nullptr || this->mySize == this->myCapacity) increaseCapacity();
    this->putAt(keep, anIndex);
}

template <class T>
void ValVector<T>::removeAt(int anIndex) {
    this->closeSlot(anIndex);
}

template <class T>
void ValVector<T>::remove(const T& aVal) {
    int index = find(aVal, 0);
    if (index != -1) removeAt(index);
}

template <class T>
int ValVector<T>::find(const T& aVal, int aStart) const {
    return this->findFrom(aVal, aStart);
}

template <class T>
bool ValVector<T>::contains(const T& aVal) const {
    return find(aVal, 0) != -1;
}

template <class T>
T& ValVector<T>::at(int anIndex) const {
    return this->myData[anIndex];
}

template <class T>
T& ValVector<T>::operator[](int anIndex) const {
    return this->myData[anIndex];
}

template <class T>
void ValVector<T>::clear() {
    delete[] this->myData;
    this->myData = nullptr;
    this->mySize = 0;
}

template <class T>
bool ValVector<T>::operator==(const ValVector& aVector) const {
    return this == &aVector;
}

template <class T>
long ValVector<T>::hash(const ValVector& aVector) {
    return reinterpret_cast<long>(&aVector);
}

template <class T>
void ValVector<T>::increaseCapacity() {
    // The first allocation takes the capacity as it stands (but at least
    // one slot); later ones add the increment.
    int capacity = this->myCapacity;
    if (this->myData != nullptr) {
        capacity = this->grownCapacity();
    } else if (capacity <= this->mySize) {
        capacity = this->mySize + 1;
    }
    this->reallocate(capacity);
}

// ---------------------------------------------------------------------------
// PtrVector.

template <class T>
PtrVector<T>::PtrVector(int aCapacity, int anIncrement) : Slots(aCapacity, anIncrement) {
    this->myData = new T*[this->myCapacity];
}

template <class T>
PtrVector<T>::PtrVector(const PtrVector& aVector) : Slots(0, 0) {
    this->assign(aVector);
}

template <class T>
PtrVector<T>::~PtrVector() = default;

template <class T>
PtrVector<T>& PtrVector<T>::operator=(const PtrVector& aVector) {
    this->assign(aVector);
    return *this;
}

template <class T>
void PtrVector<T>::add(T* aVal) {
    insert(aVal, this->mySize);
}

template <class T>
void PtrVector<T>::insert(T* aVal, int anIndex) {
    if (this->mySize == this->myCapacity) increaseCapacity();
    this->putAt(aVal, anIndex);
}

template <class T>
T* PtrVector<T>::removeAt(int anIndex) {
    T* removed = this->myData[anIndex];
    this->closeSlot(anIndex);
    return removed;
}

template <class T>
T* PtrVector<T>::remove(T* aVal) {
    int index = find(aVal, 0);
    return index == -1 ? nullptr : removeAt(index);
}

template <class T>
int PtrVector<T>::find(T* aVal, int aStart) const {
    return this->findFrom(aVal, aStart);
}

template <class T>
bool PtrVector<T>::contains(T* aVal) const {
    return find(aVal, 0) != -1;
}

template <class T>
T* PtrVector<T>::at(int anIndex) const {
    return anIndex < 0 || anIndex >= this->mySize ? nullptr : this->myData[anIndex];
}

template <class T>
T* PtrVector<T>::operator[](int anIndex) const {
    return at(anIndex);
}

template <class T>
T* PtrVector<T>::setAt(T* aVal, int anIndex) {
    if (anIndex < 0 || anIndex >= this->mySize) return nullptr;
    T* old = this->myData[anIndex];
    this->myData[anIndex] = aVal;
    return old;
}

template <class T>
void PtrVector<T>::clear() {
    this->mySize = 0;
}

template <class T>
void PtrVector<T>::clearAndDelete() {
    for (int i = 0; i < this->mySize; ++i) delete this->myData[i];
    this->mySize = 0;
}

template <class T>
bool PtrVector<T>::operator==(const PtrVector& aVector) const {
    return this == &aVector;
}

template <class T>
long PtrVector<T>::hash(const PtrVector& aVector) {
    return reinterpret_cast<long>(&aVector);
}

template <class T>
void PtrVector<T>::increaseCapacity() {
    this->reallocate(this->grownCapacity());
}

// Ready-made in the core library (ValVector<String> is declared in String.h).
extern template class ValVector<int>;
extern template class ValVector<bool>;

}  // namespace Kov

#endif
