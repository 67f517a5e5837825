// SortHandler.h: merges the cursors of a selection over several concrete
// classes by the selection's sort orders.
//
// For each merge step the selection hands every live cursor's current
// instance to the handler (through the instance's handle) and asks after
// each whether that candidate sorts before the best one so far.  The
// handler keeps, per sort order, the value of the best candidate and of the
// candidate being handled; reinit() forgets both for the next step.
// Sorting on a bool attribute is refused with SORTFAIL.
//
// Internal to the engine; only Selection uses it.
//
// Thread-safety: none; used on the thread that owns the model.
#ifndef KOV_CORE_ENGINE_SORT_HANDLER_H
#define KOV_CORE_ENGINE_SORT_HANDLER_H

#include <db/Handler.h>
#include <db/Lists.h>
#include <db/String.h>
#include <db/Vectors.h>

namespace Kov {

class SortOrder;

// One sort value; compares only with a value of its own type.
class SortValueBase {
public:
    virtual ~SortValueBase() {}
    // -1 when this value sorts before anOther, 1 after, 0 equal.
    virtual int compare(const SortValueBase* anOther) const = 0;
};

// Exists for unsigned long, long, String, int, unsigned int, float, double
// and Timestamp.  A float or double that cannot be ordered with the other
// (not a number) counts as less.
template <class T>
class SortValue : public SortValueBase {
public:
    explicit SortValue(const T& aValue) : myValue(aValue) {}
    int compare(const SortValueBase* anOther) const override {
        const T& other = static_cast<const SortValue*>(anOther)->myValue;
        if (myValue < other) return -1;
        if (other < myValue) return 1;
        if (myValue == other) return 0;
        return -1;
    }

private:
    T myValue;
};

class SortHandler : public Handler {
public:
    SortHandler();
    ~SortHandler() override;
    SortHandler(const SortHandler&) = delete;
    SortHandler& operator=(const SortHandler&) = delete;

    void init(const PtrList<SortOrder>& anOrders);
    // Whether the candidate just handled becomes the new best one (the
    // first candidate always does; a tie does not).
    bool isBetter();
    // Forgets every value; the next candidate is the first again.
    void reinit();

    void handleULong(const String& aName, unsigned long& aValue) override;
    void handleLong(const String& aName, long& aValue) override;
    void handleString(const String& aName, String& aValue, int aMaxLength) override;
    void handleInt(const String& aName, int& aValue) override;
    void handleUInt(const String& aName, unsigned int& aValue) override;
    void handleBool(const String& aName, bool& aValue) override;
    void handleFloat(const String& aName, float& aValue) override;
    void handleDouble(const String& aName, double& aValue) override;
    void handleTimestamp(const String& aName, Timestamp& aValue) override;
    void handleBlob(const String& aName, Blob& aValue) override;
    void handleOneAssociated(const String& anAssociation, const String& aRole,
                             OneAssociatedInstance* aMember,
                             Association::ConsistencyRule aRule) override;
    void handleManyAssociated(const String& anAssociation, const String& aRole,
                              ManyAssociatedInstances* aMember) override;

private:
    // 1 when the candidate sorts before the best, -1 after, 0 when it
    // cannot be said (equal, or a value missing).
    int isHandledBetter() const;
    template <class T>
    void keep(const String& aName, const T& aValue);
    void clearValues(PtrVector<SortValueBase>& aValues);

    ValVector<String> myNames;
    PtrVector<SortValueBase> myBestValues;
    PtrVector<SortValueBase> myCandidateValues;
    ValVector<bool> myAscending;
    bool myFresh;
};

}  // namespace Kov

#endif
