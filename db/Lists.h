// Lists.h: singly linked lists of pointers and of values, with iterators.
//
// PtrList<T> holds pointers to objects that it does not own: destruction,
// clear and assignment leave the objects alone, only clearAndDelete deletes
// them.  ValList<T> holds copies of values; T must be default-constructible
// and assignable, and comparable with == for find and remove.
//
// Both lists append and read their last element in constant time through a
// tail pointer; every other position is reached by walking from the head.
// Positions must be in range: 0..size() for insert, 0..size()-1 for removeAt
// and at.  find answers -1 for a start at or past the end (a negative start
// searches from the front).  Lists compare by identity: a list is == only to
// itself, and hash() of a list is its address.
//
// A list iterator is itself a node that stands in front of the first
// element, so the first next() moves onto the first element; once next()
// has answered false it keeps answering false.  The iterator follows the
// nodes, not the list object: elements appended during an iteration are
// visited when it gets there (unless the list was empty when the iterator
// was made), elements removed before it gets there are skipped.  The current
// node, and the head captured before the first next(), must not be removed
// while the iterator is in use; clear, clearAndDelete, assignment and merging
// the list into another remove every node.
//
// Thread-safety: none.  A list and its iterators belong to one thread at a
// time; shared lists are guarded by their owner's mutex.
#ifndef KOV_DB_LISTS_H
#define KOV_DB_LISTS_H

#include <db/Export.h>

namespace Kov {

template <class T> class PtrList;
template <class T> class ValList;
template <class T> class PtrListIterator;
template <class T> class ValListIterator;

namespace detail {
template <class Node> class LinkedChain;
template <class Node> class LinkedChainIterator;
}  // namespace detail

// A node of a PtrList.  It owns nothing: the list deletes its nodes one by
// one and never the objects they point to.
template <class T>
class PtrListNode {
public:
    PtrListNode() : myNext(nullptr), myItem(nullptr) {}
    explicit PtrListNode(T* anItem) : myNext(nullptr), myItem(anItem) {}
    PtrListNode(const PtrListNode&) = delete;
    PtrListNode& operator=(const PtrListNode&) = delete;
    virtual ~PtrListNode() {}

private:
    friend class detail::LinkedChain<PtrListNode>;
    friend class detail::LinkedChainIterator<PtrListNode>;
    friend class PtrList<T>;
    friend class PtrListIterator<T>;

    T* element() const { return myItem; }

    PtrListNode* myNext;
    T* myItem;
};

// A node of a ValList.  It owns its value and the chain behind it: deleting
// a node deletes its successors too, so a list releases all its nodes by
// deleting its head, and detaches a node (next null) before deleting it
// alone.
template <class T>
class ValListNode {
public:
    ValListNode() : myNext(nullptr), myValue() {}
    explicit ValListNode(const T& aValue) : myNext(nullptr), myValue(aValue) {}
    ValListNode(const ValListNode&) = delete;
    ValListNode& operator=(const ValListNode&) = delete;

    // The successors are released one at a time, each detached first, so a
    // chain of any length (a link list can hold an id per linked object) is
    // freed without one call level per node.
    virtual ~ValListNode() {
        ValListNode* rest = myNext;
        while (rest != nullptr) {
            ValListNode* after = rest->myNext;
            rest->myNext = nullptr;
            delete rest;
            rest = after;
        }
    }

private:
    friend class detail::LinkedChain<ValListNode>;
    friend class detail::LinkedChainIterator<ValListNode>;
    friend class ValList<T>;
    friend class ValListIterator<T>;

    const T& element() const { return myValue; }

    ValListNode* myNext;
    T myValue;
};

namespace detail {

// The bookkeeping that PtrList and ValList share: head, tail and size, and
// linking and unlinking nodes by position.  Each list decides how elements
// enter nodes and how released nodes are deleted.
template <class Node>
class LinkedChain {
public:
    LinkedChain(const LinkedChain&) = delete;
    LinkedChain& operator=(const LinkedChain&) = delete;

protected:
    LinkedChain() : myHead(nullptr), myTail(nullptr), mySize(0) {}
    virtual ~LinkedChain() {}

    // The node at index: the tail for the last position, otherwise a walk
    // of index steps from the head.
    Node* pos(int index) const {
        if (index == mySize - 1) return myTail;
        Node* node = myHead;
        for (int step = 0; step < index; ++step) node = node->myNext;
        return node;
    }

    void append(Node* aNode) {
        if (mySize == 0) {
            myHead = aNode;
        } else {
            myTail->myNext = aNode;
        }
        myTail = aNode;
        ++mySize;
    }

    void insertAt(Node* aNode, int index) {
        if (index == mySize) {
            append(aNode);
            return;
        }
        if (index == 0) {
            aNode->myNext = myHead;
            myHead = aNode;
        } else {
            Node* previous = pos(index - 1);
            aNode->myNext = previous->myNext;
            previous->myNext = aNode;
        }
        ++mySize;
    }

    // Takes the node at index out of the chain and hands it back detached
    // (its next is null), for the caller to delete.
    Node* unlinkAt(int index) {
        Node* node;
        if (index == 0) {
            node = myHead;
            myHead = node->myNext;
            if (myTail == node) myTail = myHead;
        } else {
            Node* previous = pos(index - 1);
            node = previous->myNext;
            if (myTail == node) myTail = previous;
            previous->myNext = node->myNext;
        }
        node->myNext = nullptr;
        --mySize;
        return node;
    }

    template <class V>
    int findFrom(const V& aValue, int start) const {
        if (start < 0) start = 0;
        if (start >= mySize) return -1;
        int index = start;
        for (Node* node = pos(start); node != nullptr; node = node->myNext, ++index) {
            if (node->element() == aValue) return index;
        }
        return -1;
    }

    // Appends a copy of each of other's elements.  The count is taken first,
    // so appending a list to itself copies it exactly once.
    void appendCopies(const LinkedChain& other) {
        Node* source = other.myHead;
        for (int left = other.mySize; left > 0; --left) {
            append(new Node(source->element()));
            source = source->myNext;
        }
    }

    // Hands the whole chain to the caller and leaves the list empty.
    Node* detachAll() {
        Node* head = myHead;
        myHead = nullptr;
        myTail = nullptr;
        mySize = 0;
        return head;
    }

    // Moves every node of other to the end of this chain without copying.
    void splice(LinkedChain& other) {
        if (&other == this || other.mySize == 0) return;
        if (mySize == 0) {
            myHead = other.myHead;
        } else {
            myTail->myNext = other.myHead;
        }
        myTail = other.myTail;
        mySize += other.mySize;
        other.detachAll();
    }

    Node* myHead;
    Node* myTail;
    int mySize;
};

// The part that PtrListIterator and ValListIterator share: the iterator is a
// node whose next is the list's head and which starts out as its own
// current node.
template <class Node>
class LinkedChainIterator : public Node {
public:
    // Moves onto the next element; false at the end, and ever after.
    bool next() {
        if (myCurrent == nullptr) return false;
        myCurrent = myCurrent->myNext;
        return myCurrent != nullptr;
    }

protected:
    explicit LinkedChainIterator(Node* aHead) : Node(), myCurrent(this) {
        this->myNext = aHead;
    }

    // A copy continues from the same place.  A copy made before the first
    // next() stands in front of the head itself, never in front of the
    // original iterator.
    LinkedChainIterator(const LinkedChainIterator& other) : Node(), myCurrent(this) {
        *this = other;
    }

    LinkedChainIterator& operator=(const LinkedChainIterator& other) {
        this->myNext = other.myNext;
        myCurrent = other.myCurrent == &other ? this : other.myCurrent;
        return *this;
    }

    // The node part must not release the list's nodes it points at.
    ~LinkedChainIterator() override { this->myNext = nullptr; }

    Node* myCurrent;
};

}  // namespace detail

template <class T>
class PtrList : protected detail::LinkedChain<PtrListNode<T>> {
    using Node = PtrListNode<T>;
    using Chain = detail::LinkedChain<Node>;

public:
    PtrList() {}
    PtrList(const PtrList& other) : PtrList() { *this = other; }
    ~PtrList() override { clear(); }

    // Replaces the contents with other's pointers, in order; both lists then
    // point to the same objects.  Assigning a list to itself changes nothing.
    PtrList& operator=(const PtrList& other) {
        if (&other != this) {
            clear();
            this->appendCopies(other);
        }
        return *this;
    }

    void add(T* anItem) { this->append(new Node(anItem)); }
    void insert(T* anItem, int index) { this->insertAt(new Node(anItem), index); }

    T* removeAt(int index) {
        Node* node = this->unlinkAt(index);
        T* item = node->myItem;
        delete node;
        return item;
    }

    // Removes the first occurrence of anItem and returns it; null when absent.
    T* remove(T* anItem) {
        int index = find(anItem, 0);
        return index == -1 ? nullptr : removeAt(index);
    }

    // Position of the first element at or after start that is anItem, or -1.
    int find(T* anItem, int start) const { return this->findFrom(anItem, start); }
    bool contains(T* anItem) const { return find(anItem, 0) != -1; }

    T* at(int index) const { return this->pos(index)->myItem; }
    T* operator[](int index) const { return at(index); }

    // Appends other's pointers; appending a list to itself doubles it once.
    void operator+=(const PtrList& other) { this->appendCopies(other); }

    // Deletes the nodes; the objects pointed to stay.
    void clear() { deleteNodes(this->detachAll()); }
    // Deletes every non-null object pointed to, front to back, then the nodes.
    // Only this member deletes objects, so a list of a type it may not
    // delete (a protected destructor, or a class only declared) still
    // compiles as long as it is not called.
    void clearAndDelete() {
        Node* head = this->detachAll();
        for (Node* node = head; node != nullptr; node = node->myNext) delete node->myItem;
        deleteNodes(head);
    }

    // Moves all of other's nodes to the end of this list; other ends empty.
    // Merging a list with itself or with null does nothing.
    void merge(PtrList* other) {
        if (other != nullptr) this->splice(*other);
    }

    int size() const { return this->mySize; }

    bool operator==(const PtrList& other) const { return &other == this; }
    static long hash(const PtrList& aList) { return reinterpret_cast<long>(&aList); }

protected:
    using Chain::pos;

private:
    friend class PtrListIterator<T>;

    static void deleteNodes(Node* node) {
        while (node != nullptr) {
            Node* after = node->myNext;
            delete node;
            node = after;
        }
    }
};

template <class T>
class ValList : protected detail::LinkedChain<ValListNode<T>> {
    using Node = ValListNode<T>;
    using Chain = detail::LinkedChain<Node>;

public:
    ValList() {}
    ValList(const ValList& other) : ValList() { *this = other; }
    ~ValList() override { clear(); }

    // Replaces the contents with copies of other's values, in order.
    // Assigning a list to itself changes nothing.
    ValList& operator=(const ValList& other) {
        if (&other != this) {
            clear();
            this->appendCopies(other);
        }
        return *this;
    }

    void add(const T& aValue) { this->append(new Node(aValue)); }
    void insert(const T& aValue, int index) { this->insertAt(new Node(aValue), index); }
    void removeAt(int index) { delete this->unlinkAt(index); }

    // Removes the first element equal to aValue; nothing when there is none.
    void remove(const T& aValue) {
        int index = find(aValue, 0);
        if (index != -1) removeAt(index);
    }

    // Position of the first element at or after start equal to aValue, or -1.
    int find(const T& aValue, int start) const { return this->findFrom(aValue, start); }

    const T& at(int index) const { return this->pos(index)->myValue; }
    const T& operator[](int index) const { return at(index); }

    // Appends copies of other's values; appending a list to itself doubles
    // it once.
    void operator+=(const ValList& other) { this->appendCopies(other); }

    // Deleting the head releases the whole chain (see ValListNode).
    void clear() { delete this->detachAll(); }

    int size() const { return this->mySize; }

    bool operator==(const ValList& other) const { return &other == this; }
    static long hash(const ValList& aList) { return reinterpret_cast<long>(&aList); }

protected:
    using Chain::pos;

private:
    friend class ValListIterator<T>;
};

template <class T>
class PtrListIterator : public detail::LinkedChainIterator<PtrListNode<T>> {
public:
    explicit PtrListIterator(const PtrList<T>& aList)
        : detail::LinkedChainIterator<PtrListNode<T>>(aList.myHead) {}

    // The current element; only after next() answered true.
    T* value() const { return this->myCurrent->myItem; }
};

template <class T>
class ValListIterator : public detail::LinkedChainIterator<ValListNode<T>> {
public:
    explicit ValListIterator(const ValList<T>& aList)
        : detail::LinkedChainIterator<ValListNode<T>>(aList.myHead) {}

    // The current element, writable in place; only after next() answered
    // true.
    T& value() const { return this->myCurrent->myValue; }
};

// Instantiated once in the core library: the object ids that the engine
// collects and the drivers keep in link lists.
extern template class KOV_API ValListNode<unsigned long>;
extern template class KOV_API ValList<unsigned long>;
extern template class KOV_API ValListIterator<unsigned long>;

}  // namespace Kov

#endif
