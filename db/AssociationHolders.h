// AssociationHolders.h: the members through which an application's
// persistent classes hold the ends of their associations.
//
//     OneAssociated<T>     an end of plurality one: at most one partner
//     AssociatedList<T>    an end of plurality many, kept in a linked list
//     AssociatedVector<T>  an end of plurality many, kept in a growable array
//
// T is a persistent class of the application (derived from Instance).  The
// holders only keep the partners in memory: recording links in the store,
// fetching partners lazily and telling listeners are the engine's, which
// reaches a holder through OneAssociatedInstance and ManyAssociatedInstances
// and through Instance's link operations.  A holder never owns its
// partners; they belong to the model's cache.
//
// Generated class headers know their partner classes only by a forward
// declaration (class T;), so the holders compile with T incomplete: they
// convert between T* and Instance* with the C-style cast the generated
// accessors use, which is a static_cast wherever T is complete and, with
// T's single inheritance from Instance, the same address elsewhere.
//
// Iteration: reset() comes before the first next(); while an iteration of
// an AssociatedVector runs, elements must not be added or removed, and
// while one of an AssociatedList runs the current element must not be
// removed.
//
// Thread-safety: used on the thread that owns the model.  Not copyable.
#ifndef KOV_DB_ASSOCIATION_HOLDERS_H
#define KOV_DB_ASSOCIATION_HOLDERS_H

#include <db/AssociationMembers.h>
#include <db/Instance.h>
#include <db/Lists.h>
#include <db/Vectors.h>

namespace Kov {

namespace detail {

template <class T>
T* asPartner(Instance* anInstance) {
    return (T*)anInstance;
}

template <class T>
Instance* asInstance(T* aPartner) {
    return (Instance*)aPartner;
}

}  // namespace detail

template <class T>
class OneAssociated : public OneAssociatedInstance {
public:
    OneAssociated() : myInstance(nullptr) {}
    OneAssociated(const OneAssociated&) = delete;
    OneAssociated& operator=(const OneAssociated&) = delete;
    ~OneAssociated() = default;

    void setInstance(Instance* anInstance) override {
        myInstance = detail::asPartner<T>(anInstance);
        setObjectID(anInstance == nullptr ? 0 : anInstance->getObjectID());
    }
    Instance* getInstance() override { return detail::asInstance<T>(myInstance); }

    // A generated getter returns the holder where a T* is expected.
    operator T*() const { return myInstance; }

private:
    T* myInstance;
};

namespace detail {

// What the list- and the vector-backed holders share: the engine's
// interface over a Storage of T* walked by an Iterator.
template <class T, class Storage, class Iterator>
class ManyHolder : public Storage, public ManyAssociatedInstances {
public:
    ManyHolder(const ManyHolder&) = delete;
    ManyHolder& operator=(const ManyHolder&) = delete;
    ~ManyHolder() override { delete myIterator; }

    // A partner already present is added again.
    void add(Instance* anInstance) override { Storage::add(asPartner<T>(anInstance)); }
    // The first occurrence; nothing when absent.
    void remove(Instance* anInstance) override { Storage::remove(asPartner<T>(anInstance)); }
    void reset() override {
        delete myIterator;
        myIterator = new Iterator(*this);
    }
    bool next() override { return myIterator != nullptr && myIterator->next(); }
    Instance* value() override {
        return myIterator == nullptr ? nullptr : asInstance<T>(myIterator->value());
    }
    bool contains(Instance* anInstance) const override {
        return Storage::contains(asPartner<T>(anInstance));
    }
    // The partners are left alone.
    void clear() override { Storage::clear(); }

protected:
    ManyHolder() : myIterator(nullptr) {}
    ManyHolder(int aCapacity, int anIncrement)
        : Storage(aCapacity, anIncrement), myIterator(nullptr) {}

private:
    Iterator* myIterator;
};

}  // namespace detail

template <class T>
class AssociatedList : public detail::ManyHolder<T, PtrList<T>, PtrListIterator<T>> {
public:
    AssociatedList() = default;
};

// An iteration walks the array and size of the moment of its reset; clear()
// keeps the array.
template <class T>
class AssociatedVector : public detail::ManyHolder<T, PtrVector<T>, PtrVectorIterator<T>> {
public:
    AssociatedVector()
        : detail::ManyHolder<T, PtrVector<T>, PtrVectorIterator<T>>(kSlots, kSlots) {}

private:
    static constexpr int kSlots = 10;
};

}  // namespace Kov

#endif
