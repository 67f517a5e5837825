// SortHandler.h: how a selection merges the cursors of several concrete
// classes by its sort orders.
//
// A selection over a class with several concrete classes gets one cursor per
// class, each already sorted by the driver.  To deliver the instances in one
// sorted sequence, each merge step lets every live cursor's current instance
// report itself to a SortHandler and keeps the one that sorts first:
//
//     sorter.init(sortOrders);             // once
//     for each live cursor c:              // every step
//         c->value()->handle(&sorter);
//         if (sorter.isBetter()) best = c;
//     sorter.reinit();
//
// The handler records only the attributes whose names are sort orders, as
// SortValue<T> objects (eight sortable types: no bool, no Blob).  The first
// candidate of a step is always taken; a later one replaces it only when it
// sorts strictly before it, so among equal candidates the earliest wins.
// A sort order on a bool attribute raises "SORTFAIL"; when the installed
// handler returns, that value is simply not recorded and the comparison
// counts that sort order and the ones after it as equal.
//
// Internal to the engine; only Selection uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SORT_HANDLER_H
#define KOV_CORE_ENGINE_SORT_HANDLER_H

#include <db/TypedHandler.h>
#include <db/Lists.h>
#include <db/String.h>
#include <db/Timestamp.h>
#include <db/Vectors.h>

#include <memory>
#include <vector>

namespace Kov {

class SortOrder;

// One recorded sort value.
class SortValueBase {
public:
    SortValueBase() = default;
    virtual ~SortValueBase();
    SortValueBase(const SortValueBase&) = delete;
    SortValueBase& operator=(const SortValueBase&) = delete;

    // -1 when this value sorts before anOther, 1 when after, 0 when they are
    // equal.  Values of different types cannot be ordered and count as
    // equal.
    virtual int compare(SortValueBase* anOther) = 0;
};

// A recorded value of one of the eight sortable types: unsigned long, long,
// String, int, unsigned int, float, double and Timestamp.  Numbers order
// numerically (a NaN sorts before every number and equal to another NaN),
// Strings byte by byte and case-sensitively, Timestamps in time.
template <class T>
class SortValue : public SortValueBase {
public:
    explicit SortValue(const T& aValue) : myValue(aValue) {}

    int compare(SortValueBase* anOther) override;
    const T& getValue() const { return myValue; }

private:
    T myValue;
};

extern template class SortValue<unsigned long>;
extern template class SortValue<long>;
extern template class SortValue<String>;
extern template class SortValue<int>;
extern template class SortValue<unsigned int>;
extern template class SortValue<float>;
extern template class SortValue<double>;
extern template class SortValue<Timestamp>;

class SortHandler : public TypedHandler<SortHandler> {
public:
    SortHandler();
    ~SortHandler() override;
    SortHandler(const SortHandler&) = delete;
    SortHandler& operator=(const SortHandler&) = delete;

    // Takes the sort orders' names and directions, in list order, and
    // becomes fresh.
    void init(const PtrList<SortOrder>& anOrders);

    // Whether the candidate just handled becomes the best of this step: true
    // for the first candidate, and for a later one that sorts strictly
    // before the best.  The candidate's values are consumed either way.
    bool isBetter();
    // Forgets every recorded value and becomes fresh for the next step.
    void reinit();

private:
    friend class TypedHandler<SortHandler>;

    // Records the value of a sortable attribute.
    template <class T>
    void onAttribute(const String& aName, T& aValue);
    // Raises "SORTFAIL" when aName is a sort order's.
    void onAttribute(const String& aName, bool& aValue);
    // Blobs are not sortable and never recorded.
    void onAttribute(const String&, Blob&) {}

    // 1 when the candidate sorts before the best, -1 when after, 0 when the
    // sort orders cannot tell them apart (equal, or a value missing).
    int isHandledBetter();

    // Records aValue as the candidate value of the first sort order named
    // aName; does nothing for other names.
    template <class T>
    void record(const String& aName, const T& aValue);

    // One value per sort order; null where none is recorded.
    typedef std::vector<std::unique_ptr<SortValueBase>> Values;

    // Frees the values of every entry of aValues and sets them to null.
    static void deleteValues(Values& aValues);

    ValVector<String> myNames;
    Values myBestValues;
    Values myCandidateValues;
    ValVector<bool> myAscending;
    bool myFresh;
};

}  // namespace Kov

#endif
