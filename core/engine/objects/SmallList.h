// SmallList.h: a list of plain values (pointers) that holds its first one
// in place.
//
// A transaction keeps, for every instance it touches, the actions on it;
// nearly always there is one.  A std::vector allocates for that one; this
// list keeps a single value inside itself and takes an array from the heap
// only for a second, doubling it as it fills.  Values keep their order.
//
// Internal to the engine.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SMALL_LIST_H
#define KOV_CORE_ENGINE_SMALL_LIST_H

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Kov {

template <class T>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T>, "a SmallList holds plain values");

public:
    SmallList() {}
    ~SmallList() { release(); }
    SmallList(SmallList&& anOther) noexcept { take(anOther); }
    SmallList& operator=(SmallList&& anOther) noexcept {
        if (this != &anOther) {
            release();
            take(anOther);
        }
        return *this;
    }
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    T* begin() { return data(); }
    T* end() { return data() + mySize; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mySize; }
    std::uint32_t size() const { return mySize; }
    bool empty() const { return mySize == 0; }

    void push_back(T aValue) {
        if (mySize == myCapacity) grow();
        data()[mySize++] = aValue;
    }

    // Takes out the first occurrence of aValue, if any.
    void erase(T aValue) {
        T* first = begin();
        T* found = std::find(first, end(), aValue);
        if (found == end()) return;
        std::move(found + 1, end(), found);
        --mySize;
    }

private:
    T* data() { return myCapacity == 1 ? &myOne : myMany; }
    const T* data() const { return myCapacity == 1 ? &myOne : myMany; }

    void grow() {
        const std::uint32_t capacity = myCapacity * 2;
        T* many = new T[capacity];
        std::copy(begin(), end(), many);
        release();
        myMany = many;
        myCapacity = capacity;
    }

    void release() {
        if (myCapacity > 1) delete[] myMany;
        myCapacity = 1;
    }

    void take(SmallList& anOther) {
        mySize = anOther.mySize;
        myCapacity = anOther.myCapacity;
        if (myCapacity == 1) {
            myOne = anOther.myOne;
        } else {
            myMany = anOther.myMany;
        }
        anOther.myCapacity = 1;
        anOther.mySize = 0;
    }

    union {
        T myOne{};
        T* myMany;
    };
    std::uint32_t mySize = 0;
    // 1 while the value is kept in place.
    std::uint32_t myCapacity = 1;
};

}  // namespace Kov

#endif
